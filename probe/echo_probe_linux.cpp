// Linux: an ICMP datagram ("ping") socket where net.ipv4.ping_group_range
// admits us, else a raw ICMP socket. Everything lives on the stack: the probe
// runs once per address of a sweep.
#include <arpa/inet.h>
#include <linux/capability.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include "probe/echo_platform.h"
#include "probe/icmp_reply.h"
#include "probe/ipv4_lookup.h"

namespace pelnor::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Longer texts name no host; a stack buffer keeps the call free of allocation.
constexpr std::size_t HostTextBufferSize = 1025;
// An ICMP error quotes at most 576 bytes; anything larger is not for us.
constexpr std::size_t PacketBufferSize = 4096;

enum class SocketKind { Datagram, Raw };

class Socket {
  public:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int fd = -1;
    SocketKind kind = SocketKind::Datagram;
};

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

bool IsUnsupported(int error) {
    return error == EPROTONOSUPPORT || error == ESOCKTNOSUPPORT || error == EAFNOSUPPORT;
}

// With CAP_NET_RAW only permitted (a file capability, as for iputils ping),
// make it effective for the one socket() call and drop it again right after.
// Capabilities are per thread, so no other thread gains anything meanwhile.
class NetRawRaise {
  public:
    NetRawRaise() {
        if (syscall(SYS_capget, &header_, data_) != 0) {
            return;
        }
        constexpr std::uint32_t bit = 1u << CAP_NET_RAW;
        if ((data_[0].permitted & bit) == 0 || (data_[0].effective & bit) != 0) {
            return;
        }
        data_[0].effective |= bit;
        raised_ = syscall(SYS_capset, &header_, data_) == 0;
    }
    NetRawRaise(const NetRawRaise&) = delete;
    NetRawRaise& operator=(const NetRawRaise&) = delete;
    ~NetRawRaise() {
        if (raised_) {
            data_[0].effective &= ~(1u << CAP_NET_RAW);
            syscall(SYS_capset, &header_, data_);
        }
    }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[_LINUX_CAPABILITY_U32S_3]{};
    bool raised_ = false;
};

// Opens the socket; noPermission tells whether both kinds were refused for
// want of permission.
void OpenSocket(Socket& socket, bool& noPermission) {
    noPermission = false;
    socket.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket.fd >= 0) {
        socket.kind = SocketKind::Datagram;
        const int on = 1;
        setsockopt(socket.fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        return;
    }
    const int datagramError = errno;
    int rawError = 0;
    {
        NetRawRaise raise;
        socket.fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        rawError = errno;
    }
    if (socket.fd < 0) {
        noPermission = IsPermissionError(rawError) &&
                       (IsPermissionError(datagramError) || IsUnsupported(datagramError));
        return;
    }
    socket.kind = SocketKind::Raw;
    // A raw socket sees every ICMP packet of the host; let only the types that
    // can answer a request through.
    icmp_filter filter{};
    filter.data = ~((1u << icmp::TypeEchoReply) | (1u << icmp::TypeDestinationUnreachable) |
                    (1u << icmp::TypeTimeExceeded) | (1u << icmp::TypeParameterProblem));
    setsockopt(socket.fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
}

using PacketBuffer = std::uint8_t[PacketBufferSize];

msghdr MessageInto(sockaddr_in& address, iovec& io) {
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    return message;
}

// One read that does not wait; -1 once nothing more is waiting.
ssize_t ReceiveNow(int fd, msghdr& message, int flags) {
    ssize_t length = 0;
    do {
        length = recvmsg(fd, &message, flags | MSG_DONTWAIT);
    } while (length < 0 && errno == EINTR);
    return length;
}

// Reads the packets waiting on the socket; true once an answer was among them.
bool ReadPackets(const Socket& socket, const icmp::EchoRequest& request, PacketBuffer& buffer) {
    for (;;) {
        sockaddr_in source{};
        iovec io{buffer, sizeof buffer};
        msghdr message = MessageInto(source, io);
        const ssize_t length = ReceiveNow(socket.fd, message, 0);
        if (length < 0) {
            return false;
        }
        if ((message.msg_flags & MSG_TRUNC) != 0) {
            continue;
        }
        const std::span<const std::uint8_t> packet(buffer, static_cast<std::size_t>(length));
        const icmp::Answer answer =
            socket.kind == SocketKind::Raw
                ? icmp::ParseRawPacket(packet, request)
                : icmp::ParseDatagram(packet, source.sin_addr.s_addr, request);
        if (answer != icmp::Answer::None) {
            return true;
        }
    }
}

// A datagram socket hands ICMP errors about our requests to the error queue;
// true once one of them answers this request.
bool ReadQueuedErrors(const Socket& socket, const icmp::EchoRequest& request,
                      PacketBuffer& buffer) {
    for (;;) {
        sockaddr_in destination{};
        iovec io{buffer, sizeof buffer};
        alignas(cmsghdr) std::uint8_t control[512];
        msghdr message = MessageInto(destination, io);
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = ReceiveNow(socket.fd, message, MSG_ERRQUEUE);
        if (length < 0) {
            return false;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR ||
                c->cmsg_len < CMSG_LEN(sizeof(sock_extended_err))) {
                continue;
            }
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            if (error.ee_origin != SO_EE_ORIGIN_ICMP) {
                continue;
            }
            const std::span<const std::uint8_t> quoted(buffer, static_cast<std::size_t>(length));
            if (icmp::ParseQueuedError(error.ee_type, destination.sin_addr.s_addr, quoted,
                                       request) != icmp::Answer::None) {
                return true;
            }
        }
    }
}

// Reads all that is waiting; true once an answer was among it.
bool DrainForAnswer(const Socket& socket, const icmp::EchoRequest& request) {
    PacketBuffer buffer;
    return ReadPackets(socket, request, buffer) ||
           (socket.kind == SocketKind::Datagram && ReadQueuedErrors(socket, request, buffer));
}

std::int32_t ElapsedMs(Clock::time_point start, Clock::time_point end) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
    return ms > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(ms);
}

}  // namespace

bool ResolveTarget(std::string_view hostText, std::uint32_t& address) {
    char name[HostTextBufferSize];
    if (hostText.size() >= sizeof name || hostText.find('\0') != std::string_view::npos) {
        return false;
    }
    std::memcpy(name, hostText.data(), hostText.size());
    name[hostText.size()] = '\0';

    in_addr dotted{};
    if (inet_aton(name, &dotted) != 0) {
        address = dotted.s_addr;
        return true;
    }

    Ipv4Lookup lookup;
    char** const addresses = lookup.Addresses(name);
    if (addresses == nullptr || addresses[0] == nullptr) {
        return false;
    }
    std::memcpy(&address, addresses[0], 4);
    return true;
}

EchoOutcome SendEcho(std::uint32_t address, std::int32_t timeoutMs, std::uint16_t sequence) {
    Socket socket;
    bool noPermission = false;
    OpenSocket(socket, noPermission);
    if (socket.fd < 0) {
        return {-1, noPermission ? ProbeFailure::NoPermission : ProbeFailure::None};
    }

    // A datagram socket puts its own port in the identifier field.
    icmp::EchoRequest request{address, 0, sequence};
    if (socket.kind == SocketKind::Raw) {
        request.identifier = static_cast<std::uint16_t>(getpid() & 0xffff);
    }
    std::uint8_t header[icmp::HeaderSize];
    icmp::BuildEchoRequest(header, request.identifier, request.sequence);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;

    const Clock::time_point start = Clock::now();
    ssize_t sent = 0;
    do {
        sent = sendto(socket.fd, header, sizeof header, 0, reinterpret_cast<sockaddr*>(&target),
                      sizeof target);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof header)) {
        return {};
    }
    if (socket.kind == SocketKind::Datagram) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(socket.fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            return {};
        }
        request.identifier = ntohs(local.sin_port);
    }

    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (DrainForAnswer(socket, request)) {
            return {ElapsedMs(start, Clock::now()), ProbeFailure::None};
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return {};
        }
        // Stray packets wake us early: wait only for what is left.
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
        wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
        pollfd poller{socket.fd, POLLIN, 0};
        ppoll(&poller, 1, &wait, nullptr);
    }
}

}  // namespace pelnor::detail
