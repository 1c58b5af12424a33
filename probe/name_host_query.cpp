// Asks the host itself for its name: a multicast-DNS reverse query sent by
// unicast to its UDP 5353 (an RFC 6762 one-shot query: from an ephemeral
// port, so the answer comes back by unicast to it) and a NetBIOS node status
// query to its UDP 137, both at once. Each socket is connected to the host,
// so only the host's answers arrive, and a closed port (ICMP port
// unreachable) ends that query at once. The socket calls are the same in
// Windows Sockets but for a few names.
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <optional>
#include <random>

#include "probe/name_lookup.h"
#include "probe/name_packets.h"

namespace pelnor::detail {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket NoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) {
    closesocket(s);
}
int Poll(pollfd* fds, unsigned count, int timeoutMs) {
    return WSAPoll(fds, count, timeoutMs);
}
// Windows fails the read of a datagram longer than the buffer (and drops
// it); Linux gives its first bytes.
bool WasTooLong() {
    return WSAGetLastError() == WSAEMSGSIZE;
}
#else
using Socket = int;
constexpr Socket NoSocket = -1;
void CloseSocket(Socket s) {
    close(s);
}
int Poll(pollfd* fds, unsigned count, int timeoutMs) {
    return poll(fds, count, timeoutMs);
}
bool WasTooLong() {
    return false;
}
#endif

using Clock = std::chrono::steady_clock;

// One query on its own connected socket, open until it fails.
class Query {
  public:
    Query(std::uint32_t address, std::uint16_t port, std::span<const std::uint8_t> request) {
        socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (socket_ == NoSocket) {
            return;
        }
        sockaddr_in host{};
        host.sin_family = AF_INET;
        host.sin_port = htons(port);
        host.sin_addr.s_addr = address;
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&host), sizeof host) != 0 ||
            send(socket_, reinterpret_cast<const char*>(request.data()),
                 static_cast<int>(request.size()), 0) != static_cast<int>(request.size())) {
            End();
        }
    }
    ~Query() { End(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool Open() const { return socket_ != NoSocket; }
    Socket Handle() const { return socket_; }

    // After poll: reads what came. A failed read (port unreachable) ends the
    // query; an answer that is no name for us, or too long to be one, is
    // dropped and the wait goes on.
    std::optional<std::string> Read(auto reader) {
        std::array<std::uint8_t, names::MaxAnswerSize> packet;
        const auto size = recv(socket_, reinterpret_cast<char*>(packet.data()),
                               static_cast<int>(packet.size()), 0);
        if (size < 0) {
            if (!WasTooLong()) {
                End();
            }
            return std::nullopt;
        }
        return reader(std::span<const std::uint8_t>(packet.data(), static_cast<std::size_t>(size)));
    }
    void End() {
        if (socket_ != NoSocket) {
            CloseSocket(socket_);
            socket_ = NoSocket;
        }
    }

  private:
    Socket socket_ = NoSocket;
};

std::uint16_t NewQueryId() {
    thread_local std::minstd_rand ids(std::random_device{}());
    return static_cast<std::uint16_t>(ids());
}

}  // namespace

std::string AskHost(std::uint32_t address, int timeoutMs) {
    const std::uint16_t mdnsId = NewQueryId();
    const std::uint16_t netbiosId = NewQueryId();
    std::array<std::uint8_t, names::MaxQuerySize> mdnsQuery;
    std::array<std::uint8_t, names::MaxQuerySize> netbiosQuery;
    const std::size_t mdnsSize = names::BuildPtrQuery(mdnsQuery, mdnsId, address);
    const std::size_t netbiosSize = names::BuildNodeStatusQuery(netbiosQuery, netbiosId);
    // Both queries wait the same time, each on its own socket.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Query queries[] = {
        {address, names::MdnsPort, std::span(mdnsQuery).first(mdnsSize)},
        {address, names::NetbiosNamePort, std::span(netbiosQuery).first(netbiosSize)},
    };
    const auto readName = [&](int query, std::span<const std::uint8_t> packet) {
        return query == 0 ? names::ReadPtrAnswer(packet, mdnsId, address)
                          : names::ReadNodeStatusAnswer(packet, netbiosId);
    };
    for (;;) {
        pollfd waits[2];
        int queryOf[2];
        unsigned count = 0;
        for (int i = 0; i < 2; ++i) {
            if (queries[i].Open()) {
                waits[count] = {queries[i].Handle(), POLLIN, 0};
                queryOf[count++] = i;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (count == 0 || left <= 0 || Poll(waits, count, static_cast<int>(left)) < 0) {
            return {};
        }
        for (unsigned k = 0; k < count; ++k) {
            if (waits[k].revents == 0) {
                continue;
            }
            const int i = queryOf[k];
            if (auto name = queries[i].Read([&](auto packet) { return readName(i, packet); })) {
                return *name;
            }
        }
    }
}

}  // namespace pelnor::detail
