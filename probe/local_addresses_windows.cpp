#include <winsock2.h>

#include "probe/local_addresses.h"
#include "probe/sockets_windows.h"

namespace pelnor {
namespace {

constexpr unsigned short ProgramSocketsVersion = 0x0001;

// Windows Sockets for the program as a whole, started before main. A failed
// start needs no report: gethostname then fails and the list comes back empty.
class ProgramSockets {
  public:
    ProgramSockets() : started_(detail::SocketsStartup(ProgramSocketsVersion) == 0) {}
    ~ProgramSockets() {
        if (started_) {
            detail::SocketsCleanup();
        }
    }
    ProgramSockets(const ProgramSockets&) = delete;
    ProgramSockets& operator=(const ProgramSockets&) = delete;

  private:
    bool started_;
};

const ProgramSockets programSockets;

}  // namespace

std::vector<std::string> LocalAddressList() {
    std::vector<std::string> addresses;
    char name[HostNameBufferSize];
    if (gethostname(name, sizeof name) < 0) {
        return addresses;
    }
    const hostent* const found = gethostbyname(name);
    if (found == nullptr || found->h_addrtype != AF_INET) {
        return addresses;
    }
    for (char** item = found->h_addr_list;
         *item != nullptr && addresses.size() < static_cast<std::size_t>(MaxLocalAddresses);
         ++item) {
        addresses.emplace_back(inet_ntoa(*reinterpret_cast<const in_addr*>(*item)));
    }
    return addresses;
}

}  // namespace pelnor
