// The Windows neighbour rows read as entries, with rows that the test gives:
// wine's own table has no ages, so the verdict is tested here.
#include "probe/neighbours_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "probe/neighbours.h"

namespace pelnor {
namespace {

constexpr MacAddress HostMac = {0x00, 0x00, 0x0c, 0x12, 0x34, 0x56};

std::uint32_t Address(const char* dotted) {
    return inet_addr(dotted);
}

MIB_IPNET_ROW2 Row(const char* address, NL_NEIGHBOR_STATE state, ULONG lastReachableMs,
                   ULONG macLength = 6, NET_IFINDEX link = 3) {
    MIB_IPNET_ROW2 row{};
    row.Address.si_family = AF_INET;
    row.Address.Ipv4.sin_family = AF_INET;
    row.Address.Ipv4.sin_addr.s_addr = Address(address);
    row.InterfaceIndex = link;
    std::copy(HostMac.begin(), HostMac.end(), row.PhysicalAddress);
    row.PhysicalAddressLength = macLength;
    row.State = state;
    row.ReachabilityTime.LastReachable = lastReachableMs;
    return row;
}

struct RowCase {
    const char* why;
    MIB_IPNET_ROW2 row;
    NeighbourState state;
    bool hasMac;
    std::int64_t ageMs;
    bool answeredWithin150Ms;
};

TEST(NeighbourRows, EachStateAsAnEntry) {
    const RowCase cases[] = {
        {"confirmed 120 ms ago", Row("10.0.0.5", NlnsReachable, 120), NeighbourState::Reachable,
         true, 120, true},
        {"confirmed before the probe", Row("10.0.0.5", NlnsReachable, 400),
         NeighbourState::Reachable, true, 400, false},
        {"wine: reachable without an age", Row("10.0.0.5", NlnsReachable, 0),
         NeighbourState::Reachable, true, -1, false},
        {"permanent", Row("10.0.0.5", NlnsPermanent, 5), NeighbourState::Static, true, -1, false},
        {"stale", Row("10.0.0.5", NlnsStale, 5), NeighbourState::Stale, true, -1, false},
        {"delay", Row("10.0.0.5", NlnsDelay, 5), NeighbourState::Stale, true, -1, false},
        {"incomplete", Row("10.0.0.5", NlnsIncomplete, 5), NeighbourState::Incomplete, false, -1,
         false},
        {"unreachable", Row("10.0.0.5", NlnsUnreachable, 5), NeighbourState::Failed, false, -1,
         false},
        {"reachable without a MAC", Row("10.0.0.5", NlnsReachable, 20, 0),
         NeighbourState::Reachable, false, 20, true},
        {"another address only", Row("10.0.0.6", NlnsReachable, 20), NeighbourState::None, false,
         -1, false},
    };
    for (const RowCase& c : cases) {
        const std::vector<MIB_IPNET_ROW2> rows = {c.row};
        const NeighbourEntry entry = detail::NeighbourFromRows(rows, Address("10.0.0.5"));
        EXPECT_EQ(entry.state, c.state) << c.why;
        EXPECT_EQ(entry.hasMac, c.hasMac) << c.why;
        if (c.hasMac) {
            EXPECT_EQ(entry.mac, HostMac) << c.why;
        }
        EXPECT_EQ(entry.confirmedAgeMs, c.ageMs) << c.why;
        EXPECT_EQ(AnsweredDuringProbe(entry, 150), c.answeredWithin150Ms) << c.why;
    }
}

TEST(NeighbourRows, RowThatKnowsTheMacWinsOverAnEarlierOne) {
    MIB_IPNET_ROW2 v6{};
    v6.Address.si_family = AF_INET6;
    const std::vector<MIB_IPNET_ROW2> rows = {
        v6,
        Row("10.0.0.5", NlnsIncomplete, 0, 0, 2),
        Row("10.0.0.5", NlnsReachable, 30, 6, 3),
    };
    const NeighbourEntry entry = detail::NeighbourFromRows(rows, Address("10.0.0.5"));
    EXPECT_EQ(entry.state, NeighbourState::Reachable);
    EXPECT_TRUE(entry.hasMac);
    EXPECT_EQ(entry.confirmedAgeMs, 30);
    EXPECT_EQ(detail::NeighbourFromRows({}, Address("10.0.0.5")).state, NeighbourState::None);
}

// iphlpapi loads from the system folder, and loopback is this machine's own
// address, without a MAC. (Outside a namespace the table is the machine's
// real one: nothing here depends on its rows.)
TEST(NeighbourReader, OwnLoopbackAddressUnderWine) {
    NeighbourReader reader(Address("127.0.0.1"));
    const NeighbourEntry own = reader.Read(Address("127.0.0.1"));
    EXPECT_EQ(own.state, NeighbourState::Own);
    EXPECT_FALSE(own.hasMac);
}

}  // namespace
}  // namespace pelnor
