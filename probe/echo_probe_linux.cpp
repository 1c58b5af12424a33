// Linux: an ICMP datagram ("ping") socket where net.ipv4.ping_group_range
// admits us, else a raw ICMP socket. Everything lives on the stack: the probe
// runs once per address of a sweep. Both sockets judge packets by the same
// rules (icmp_reply.h) and by the time the kernel received them.
#include <arpa/inet.h>
#include <idn2.h>
#include <linux/capability.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "core/text_codec.h"
#include "probe/echo_platform.h"
#include "probe/icmp_reply.h"
#include "probe/ipv4_lookup_posix.h"

namespace pelnor::detail {
namespace {

// Longer texts name no host; a stack buffer keeps the call free of allocation.
constexpr std::size_t HostTextBufferSize = 1025;
// The largest IPv4 packet, so that no reply is ever cut, whatever its data.
constexpr std::size_t PacketBufferSize = 65536;
// Reads per queue between two looks at the clock: a flood of strays cannot
// hold the probe past its deadline.
constexpr int ReadsPerLook = 64;
// After the deadline, packets that arrived in time may still wait in the
// queue behind strays; they are looked for this much longer at most.
constexpr std::int64_t LateReadNs = 10'000'000;

std::int64_t NowNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Drawn once per process: the raw socket's identifier and the offset of the
// sequence numbers. Two copies of the program (say, both pid 1 in their own
// PID namespaces) thus never send the same request.
struct RandomStart {
    std::uint16_t identifier;
    std::uint16_t sequenceOffset;
};

RandomStart DrawRandomStart() {
    std::uint32_t bits = 0;
    ssize_t got = 0;
    do {
        got = getrandom(&bits, sizeof bits, 0);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof bits)) {
        // No random source: still unlikely to match another process.
        bits = static_cast<std::uint32_t>(NowNs(CLOCK_REALTIME)) ^
               (static_cast<std::uint32_t>(getpid()) << 16);
    }
    return {static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(bits >> 16)};
}

const RandomStart& Start() {
    static const RandomStart start = DrawRandomStart();
    return start;
}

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

constexpr std::uint32_t NetRawBit = 1u << CAP_NET_RAW;

class Capabilities {
  public:
    bool Read() { return syscall(SYS_capget, &header_, data_) == 0; }
    bool Write() { return syscall(SYS_capset, &header_, data_) == 0; }
    bool Permitted() const { return (data_[0].permitted & NetRawBit) != 0; }
    bool Effective() const { return (data_[0].effective & NetRawBit) != 0; }
    void SetEffective(bool on) {
        data_[0].effective = on ? data_[0].effective | NetRawBit : data_[0].effective & ~NetRawBit;
    }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[_LINUX_CAPABILITY_U32S_3]{};
};

// With CAP_NET_RAW permitted (a file capability, or root), make it effective
// for the one socket() call and clear it again right after. Capabilities are
// per thread, so no other thread gains anything meanwhile.
class NetRawRaise {
  public:
    NetRawRaise() {
        if (!caps_.Read() || !caps_.Permitted() || caps_.Effective()) {
            return;
        }
        caps_.SetEffective(true);
        raised_ = caps_.Write();
    }
    NetRawRaise(const NetRawRaise&) = delete;
    NetRawRaise& operator=(const NetRawRaise&) = delete;
    ~NetRawRaise() {
        if (raised_) {
            caps_.SetEffective(false);
            caps_.Write();
        }
    }

  private:
    Capabilities caps_;
    bool raised_ = false;
};

bool SetOption(int fd, int level, int name, const void* value, socklen_t size) {
    return setsockopt(fd, level, name, value, size) == 0;
}

// Opens the socket and sets what the probe relies on; noPermission tells
// whether both kinds were refused for want of permission. fd stays -1 when
// the socket cannot keep the contract: without IP_RECVERR errors would stop
// counting, without ICMP_FILTER or IP_PKTINFO strays and broadcasts would.
void OpenSocket(Socket& socket, bool& noPermission) {
    noPermission = false;
    const int on = 1;
    socket.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket.fd >= 0) {
        socket.kind = SocketKind::Datagram;
        if (!SetOption(socket.fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on)) {
            close(socket.fd);
            socket.fd = -1;
            return;
        }
    } else {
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
        // A raw socket sees every ICMP packet of the host; let only the types
        // that can answer a request through.
        icmp_filter filter{};
        filter.data = ~((1u << icmp::TypeEchoReply) | (1u << icmp::TypeDestinationUnreachable) |
                        (1u << icmp::TypeSourceQuench) | (1u << icmp::TypeTimeExceeded) |
                        (1u << icmp::TypeParameterProblem));
        if (!SetOption(socket.fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) ||
            !SetOption(socket.fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on)) {
            close(socket.fd);
            socket.fd = -1;
            return;
        }
    }
    // Without stamps a packet is timed by its read, which is only later.
    SetOption(socket.fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // Room for the strays that arrive while the probe waits for the CPU, so
    // that the answer behind them is not dropped; the kernel caps it at
    // net.core.rmem_max, and the default room serves where it cannot grow.
    const int room = 1 << 20;
    SetOption(socket.fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
}

// The send, on both clocks: the deadline is monotonic, the kernel's receive
// stamps are realtime.
struct SendTime {
    std::int64_t monotonicNs;
    std::int64_t realtimeNs;
};

// When a packet arrived, in nanoseconds after the send: its kernel stamp where
// that lies between the send and now, else (no stamp, or the clock was set
// meanwhile) the time of its read.
std::int64_t ArrivalNs(msghdr& message, const SendTime& sent) {
    const std::int64_t readNs = NowNs(CLOCK_MONOTONIC) - sent.monotonicNs;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS ||
            c->cmsg_len < CMSG_LEN(sizeof(timespec))) {
            continue;
        }
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        const std::int64_t stampNs =
            static_cast<std::int64_t>(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
        const std::int64_t nowNs = NowNs(CLOCK_REALTIME);
        if (stampNs >= sent.realtimeNs && stampNs <= nowNs) {
            return stampNs - sent.realtimeNs;
        }
    }
    return readNs;
}

// True when a raw packet was addressed to this host itself: the kernel names
// as local destination the header's own address only for unicast to us.
bool AddressedToUs(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO &&
            c->cmsg_len >= CMSG_LEN(sizeof(in_pktinfo))) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            return info.ipi_addr.s_addr == info.ipi_spec_dst.s_addr;
        }
    }
    return false;
}

using PacketBuffer = std::uint8_t[PacketBufferSize];
using ControlBuffer = std::uint8_t[512];

msghdr MessageInto(sockaddr_in& address, iovec& io, ControlBuffer& control) {
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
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

// What one look at a queue found.
struct Look {
    std::int64_t answerNs = -1;  // when the answer arrived, or -1
    bool more = false;           // the queue may hold more than was read
};

// A packet that answers the request counts when it arrived within the
// timeout, in whole milliseconds as the result is given. True once the
// queue's later packets cannot count either.
bool Judge(Look& look, icmp::Answer answer, std::int64_t arrivalNs, std::int32_t timeoutMs) {
    if (arrivalNs / 1'000'000 > timeoutMs) {
        return true;
    }
    if (answer != icmp::Answer::None) {
        look.answerNs = arrivalNs;
        return true;
    }
    return false;
}

struct Probe {
    const Socket& socket;
    icmp::EchoRequest request;
    SendTime sent;
    std::int32_t timeoutMs;
    PacketBuffer& buffer;
};

// Reads up to ReadsPerLook packets of the normal queue.
Look ReadPackets(const Probe& probe) {
    Look look;
    for (int reads = 0; reads < ReadsPerLook; ++reads) {
        sockaddr_in source{};
        iovec io{probe.buffer, sizeof probe.buffer};
        alignas(cmsghdr) ControlBuffer control;
        msghdr message = MessageInto(source, io, control);
        const ssize_t length = ReceiveNow(probe.socket.fd, message, 0);
        if (length < 0) {
            return look;
        }
        const std::int64_t arrivalNs = ArrivalNs(message, probe.sent);
        const std::span<const std::uint8_t> packet(probe.buffer, static_cast<std::size_t>(length));
        icmp::Answer answer = icmp::Answer::None;
        if (probe.socket.kind == SocketKind::Raw) {
            if (AddressedToUs(message)) {
                answer = icmp::ParseRawPacket(packet, probe.request);
            }
        } else {
            answer = icmp::ParseDatagram(packet, source.sin_addr.s_addr, probe.request);
        }
        if (Judge(look, answer, arrivalNs, probe.timeoutMs)) {
            return look;
        }
    }
    look.more = true;
    return look;
}

// A datagram socket hands ICMP errors about our requests to the error queue;
// up to ReadsPerLook of them are read.
Look ReadQueuedErrors(const Probe& probe) {
    Look look;
    for (int reads = 0; reads < ReadsPerLook; ++reads) {
        sockaddr_in destination{};
        iovec io{probe.buffer, sizeof probe.buffer};
        alignas(cmsghdr) ControlBuffer control;
        msghdr message = MessageInto(destination, io, control);
        const ssize_t length = ReceiveNow(probe.socket.fd, message, MSG_ERRQUEUE);
        if (length < 0) {
            return look;
        }
        const std::int64_t arrivalNs = ArrivalNs(message, probe.sent);
        icmp::Answer answer = icmp::Answer::None;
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
            const std::span<const std::uint8_t> quoted(probe.buffer,
                                                       static_cast<std::size_t>(length));
            answer = icmp::ParseQueuedError(error.ee_type, error.ee_code,
                                            destination.sin_addr.s_addr, quoted, probe.request);
        }
        if (Judge(look, answer, arrivalNs, probe.timeoutMs)) {
            return look;
        }
    }
    look.more = true;
    return look;
}

// One bounded look at both queues.
Look LookForAnswer(const Probe& probe) {
    Look look = ReadPackets(probe);
    if (look.answerNs >= 0 || probe.socket.kind == SocketKind::Raw) {
        return look;
    }
    const Look errors = ReadQueuedErrors(probe);
    return {errors.answerNs, look.more || errors.more};
}

std::int32_t WholeMs(std::int64_t ns) {
    const std::int64_t ms = ns / 1'000'000;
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

    // A name beyond ASCII is looked up in its international form, made from
    // UTF-8 by libidn2 whatever the process's locale; other names go as
    // they are.
    std::unique_ptr<char, decltype(&idn2_free)> international(nullptr, &idn2_free);
    if (std::any_of(hostText.begin(), hostText.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        const std::string utf8 = TextToUtf8(hostText);
        char* ascii = nullptr;
        int status = idn2_to_ascii_8z(utf8.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
        if (status == IDN2_DISALLOWED) {
            status = idn2_to_ascii_8z(utf8.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_TRANSITIONAL);
        }
        international.reset(ascii);
        if (status != IDN2_OK) {
            return false;
        }
    }

    Ipv4Lookup lookup;
    char** const addresses = lookup.Addresses(international ? international.get() : name);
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
    const RandomStart& start = Start();
    icmp::EchoRequest request{address, 0,
                              static_cast<std::uint16_t>(sequence + start.sequenceOffset)};
    if (socket.kind == SocketKind::Raw) {
        request.identifier = start.identifier;
    }
    std::uint8_t header[icmp::HeaderSize];
    icmp::BuildEchoRequest(header, request.identifier, request.sequence);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;

    const SendTime sent{NowNs(CLOCK_MONOTONIC), NowNs(CLOCK_REALTIME)};
    ssize_t written = 0;
    do {
        written = sendto(socket.fd, header, sizeof header, 0, reinterpret_cast<sockaddr*>(&target),
                         sizeof target);
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(sizeof header)) {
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

    PacketBuffer buffer;
    const Probe probe{socket, request, sent, timeoutMs, buffer};
    const std::int64_t deadlineNs = sent.monotonicNs + std::int64_t{timeoutMs} * 1'000'000;
    for (;;) {
        const Look look = LookForAnswer(probe);
        if (look.answerNs >= 0) {
            return {WholeMs(look.answerNs), ProbeFailure::None};
        }
        const std::int64_t nowNs = NowNs(CLOCK_MONOTONIC);
        if (nowNs >= deadlineNs) {
            // What is still queued may have come in time, behind strays.
            if (look.more && nowNs < deadlineNs + LateReadNs) {
                continue;
            }
            return {};
        }
        if (look.more) {
            continue;
        }
        // Stray packets wake us early: wait only for what is left.
        const std::int64_t leftNs = deadlineNs - nowNs;
        const timespec wait{static_cast<time_t>(leftNs / 1'000'000'000),
                            static_cast<long>(leftNs % 1'000'000'000)};
        pollfd poller{socket.fd, POLLIN, 0};
        if (ppoll(&poller, 1, &wait, nullptr) < 0 && errno != EINTR) {
            return {};
        }
    }
}

}  // namespace pelnor::detail

namespace pelnor {

void DropEffectiveNetRaw() {
    detail::Capabilities caps;
    if (caps.Read() && caps.Effective()) {
        caps.SetEffective(false);
        caps.Write();
    }
}

}  // namespace pelnor
