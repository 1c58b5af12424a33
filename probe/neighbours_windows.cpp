// The neighbour table through GetIpNetTable2, the only neighbour call that
// wine 8 has (GetIpNetEntry2 aborts there). iphlpapi is no KnownDLL, so it is
// loaded from the system folder by name, never from the program's own.
#include "probe/neighbours_windows.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pelnor {
namespace {

using GetIpNetTable2Call = NETIO_STATUS(WINAPI*)(ADDRESS_FAMILY, PMIB_IPNET_TABLE2*);
using FreeMibTableCall = VOID(WINAPI*)(PVOID);
using GetAdaptersAddressesCall = ULONG(WINAPI*)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);

struct OwnAddress {
    std::uint32_t address = 0;
    bool hasMac = false;
    MacAddress mac{};
};

NeighbourState StateOf(NL_NEIGHBOR_STATE state) {
    switch (state) {
        case NlnsPermanent:
            return NeighbourState::Static;
        case NlnsReachable:
            return NeighbourState::Reachable;
        case NlnsStale:
        case NlnsDelay:
        case NlnsProbe:
            return NeighbourState::Stale;
        case NlnsIncomplete:
            return NeighbourState::Incomplete;
        case NlnsUnreachable:
            return NeighbourState::Failed;
        default:
            return NeighbourState::None;
    }
}

bool KnowsMac(NeighbourState state) {
    return state == NeighbourState::Static || state == NeighbourState::Reachable ||
           state == NeighbourState::Stale;
}

// A function of the loaded library, as its type.
template <typename Call>
Call Find(HMODULE library, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

namespace detail {

NeighbourEntry NeighbourFromRows(std::span<const MIB_IPNET_ROW2> rows, std::uint32_t address) {
    const MIB_IPNET_ROW2* chosen = nullptr;
    for (const MIB_IPNET_ROW2& row : rows) {
        if (row.Address.si_family != AF_INET || row.Address.Ipv4.sin_addr.s_addr != address) {
            continue;
        }
        if (chosen == nullptr) {
            chosen = &row;
        }
        if (KnowsMac(StateOf(row.State)) && row.PhysicalAddressLength == sizeof(MacAddress)) {
            chosen = &row;
            break;
        }
    }
    NeighbourEntry entry;
    if (chosen == nullptr) {
        return entry;
    }
    entry.state = StateOf(chosen->State);
    if (KnowsMac(entry.state) && chosen->PhysicalAddressLength == sizeof(MacAddress)) {
        entry.hasMac = true;
        std::copy_n(chosen->PhysicalAddress, entry.mac.size(), entry.mac.begin());
    }
    if (entry.state == NeighbourState::Reachable && chosen->ReachabilityTime.LastReachable != 0) {
        entry.confirmedAgeMs = chosen->ReachabilityTime.LastReachable;
    }
    return entry;
}

}  // namespace detail

struct NeighbourReader::System {
    HMODULE library = nullptr;
    GetIpNetTable2Call getTable = nullptr;
    FreeMibTableCall freeTable = nullptr;
    std::vector<OwnAddress> own;

    std::optional<NeighbourEntry> OwnEntry(std::uint32_t address) const;
    void FindOwnAddresses(GetAdaptersAddressesCall getAdapters) {
        const ULONG flags =
            GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        std::vector<unsigned char> buffer(16 * 1024);
        ULONG size = static_cast<ULONG>(buffer.size());
        ULONG result = ERROR_BUFFER_OVERFLOW;
        for (int tries = 0; tries < 3 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
            buffer.resize(size);
            result = getAdapters(AF_INET, flags, nullptr,
                                 reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
        }
        if (result != NO_ERROR) {
            return;
        }
        for (auto* adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data());
             adapter != nullptr; adapter = adapter->Next) {
            OwnAddress entry;
            entry.hasMac = adapter->IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
                           adapter->PhysicalAddressLength == sizeof(MacAddress);
            if (entry.hasMac) {
                std::copy_n(adapter->PhysicalAddress, entry.mac.size(), entry.mac.begin());
            }
            for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
                 unicast = unicast->Next) {
                const SOCKADDR* socketAddress = unicast->Address.lpSockaddr;
                if (socketAddress != nullptr && socketAddress->sa_family == AF_INET) {
                    entry.address =
                        reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr.s_addr;
                    own.push_back(entry);
                }
            }
        }
    }
};

// The table lists only hosts of directly attached networks, so the first
// address needs no route of its own here.
NeighbourReader::NeighbourReader(std::uint32_t) : system_(new System) {
    System& s = *system_;
    s.library = LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (s.library == nullptr) {
        return;
    }
    s.getTable = Find<GetIpNetTable2Call>(s.library, "GetIpNetTable2");
    s.freeTable = Find<FreeMibTableCall>(s.library, "FreeMibTable");
    if (s.getTable == nullptr || s.freeTable == nullptr) {
        s.getTable = nullptr;
    }
    if (auto getAdapters = Find<GetAdaptersAddressesCall>(s.library, "GetAdaptersAddresses")) {
        s.FindOwnAddresses(getAdapters);
    }
}

NeighbourReader::~NeighbourReader() {
    if (system_->library != nullptr) {
        FreeLibrary(system_->library);
    }
}

// This machine's own address gives its interface's MAC, or none.
std::optional<NeighbourEntry> NeighbourReader::System::OwnEntry(std::uint32_t address) const {
    for (const OwnAddress& mine : own) {
        if (mine.address == address) {
            NeighbourEntry entry;
            entry.state = NeighbourState::Own;
            entry.hasMac = mine.hasMac;
            entry.mac = mine.mac;
            return entry;
        }
    }
    return std::nullopt;
}

NeighbourEntry NeighbourReader::Read(std::uint32_t address) {
    NeighbourEntry entry;
    ReadAll({&address, 1}, {&entry, 1});
    return entry;
}

// Each copy of the table costs a round through the system (under wine a read
// of the kernel's whole table), so a sweep's end takes one for every row.
void NeighbourReader::ReadAll(std::span<const std::uint32_t> addresses,
                              std::span<NeighbourEntry> entries) {
    const System& s = *system_;
    PMIB_IPNET_TABLE2 table = nullptr;
    bool copied = false;
    for (std::size_t i = 0; i < addresses.size() && i < entries.size(); ++i) {
        if (const std::optional<NeighbourEntry> mine = s.OwnEntry(addresses[i])) {
            entries[i] = *mine;
            continue;
        }
        if (!copied) {
            copied = true;
            if (s.getTable == nullptr || s.getTable(AF_INET, &table) != NO_ERROR) {
                table = nullptr;
            }
        }
        entries[i] = table == nullptr ? NeighbourEntry{}
                                      : detail::NeighbourFromRows({table->Table, table->NumEntries},
                                                                  addresses[i]);
    }
    if (table != nullptr) {
        s.freeTable(table);
    }
}

}  // namespace pelnor
