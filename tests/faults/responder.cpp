// A hostile echo responder for the fault tests. It runs inside a lab host
// namespace whose kernel does not answer echo requests itself
// (net.ipv4.icmp_echo_ignore_all=1), reads the requests on a raw ICMP socket
// and answers them the wrong way on purpose, through a raw IP socket that
// writes whole packets (IP_HDRINCL).
//
//   responder --mode MODE [--delay-ms N] [--source ADDR] [--flood-us N]
//             [--count N] [--time-ms N]
//
// It prints "ready" on stdout once its sockets are open, and ends after
// answering --count requests (plus any delay) or after --time-ms, whichever
// comes first; the test kills it on teardown as well.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifndef ICMP_FILTER
#define ICMP_FILTER 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t EchoReply = 0;
constexpr std::uint8_t Unreachable = 3;
constexpr std::uint8_t EchoRequest = 8;
constexpr std::size_t IpHeaderSize = 20;
constexpr std::size_t IcmpHeaderSize = 8;
// Keeps a runaway test from piling up packets without end.
constexpr std::size_t MaxPending = 4096;

enum class Mode {
    Reply,               // a correct reply (after the delay)
    Twice,               // two correct replies, the second half a delay later
    OtherId,             // reply with another identifier
    OtherSeq,            // reply with another sequence number
    OtherSource,         // reply from --source instead of the target
    BadChecksum,         // reply with a wrong ICMP checksum
    Short,               // reply cut to 4 bytes of ICMP
    ReplyOptions,        // correct reply whose IP header carries options
    Unreachable,         // host unreachable quoting the request
    UnreachableOther,    // host unreachable quoting another sequence number
    UnreachableLong,     // quoted IP header claims 60 bytes, carries 20
    UnreachableCut,      // quotes only 4 bytes of the request's ICMP header
    UnreachableOptions,  // host unreachable quoting the request, outer IP options
    Silent,              // never answers (with --flood: strays only)
};

struct ModeName {
    std::string_view name;
    Mode mode;
};

constexpr std::array<ModeName, 14> ModeNames{{
    {"reply", Mode::Reply},
    {"twice", Mode::Twice},
    {"other-id", Mode::OtherId},
    {"other-seq", Mode::OtherSeq},
    {"other-source", Mode::OtherSource},
    {"bad-checksum", Mode::BadChecksum},
    {"short", Mode::Short},
    {"reply-options", Mode::ReplyOptions},
    {"unreachable", Mode::Unreachable},
    {"unreachable-other", Mode::UnreachableOther},
    {"unreachable-long", Mode::UnreachableLong},
    {"unreachable-cut", Mode::UnreachableCut},
    {"unreachable-options", Mode::UnreachableOptions},
    {"silent", Mode::Silent},
}};

struct Options {
    Mode mode = Mode::Reply;
    int delayMs = 0;
    in_addr source{};  // for other-source
    bool haveSource = false;
    int floodUs = 0;  // 0: no flood
    long count = -1;  // requests to answer; -1: no limit
    int timeMs = 30000;
};

struct Pending {
    Clock::time_point at;
    Bytes packet;
    in_addr to;
};

// What we keep of one echo request.
struct Request {
    in_addr from;
    in_addr to;
    std::uint16_t id;
    std::uint16_t seq;
    Bytes quoted;  // its IP header and the first 8 bytes of its ICMP message
    Bytes data;    // what follows its ICMP header; a correct reply carries it back
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "responder: %s\n", why);
    std::fprintf(stderr,
                 "usage: responder --mode MODE [--delay-ms N] [--source ADDR] [--flood-us N] "
                 "[--count N] [--time-ms N]\n");
    std::exit(2);
}

long Number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) {
        Usage("bad number");
    }
    return value;
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            Usage("missing value");
        }
        const char* value = argv[++i];
        if (arg == "--mode") {
            const auto it = std::find_if(ModeNames.begin(), ModeNames.end(),
                                         [&](const ModeName& m) { return m.name == value; });
            if (it == ModeNames.end()) {
                Usage("unknown mode");
            }
            options.mode = it->mode;
        } else if (arg == "--delay-ms") {
            options.delayMs = static_cast<int>(Number(value));
        } else if (arg == "--source") {
            if (inet_pton(AF_INET, value, &options.source) != 1) {
                Usage("bad source address");
            }
            options.haveSource = true;
        } else if (arg == "--flood-us") {
            options.floodUs = static_cast<int>(Number(value));
        } else if (arg == "--count") {
            options.count = Number(value);
        } else if (arg == "--time-ms") {
            options.timeMs = static_cast<int>(Number(value));
        } else {
            Usage("unknown option");
        }
    }
    if (options.mode == Mode::OtherSource && !options.haveSource) {
        Usage("other-source needs --source");
    }
    return options;
}

std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<std::uint32_t>((data[i] << 8) | data[i + 1]);
    }
    if (size % 2 != 0) {
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

std::uint16_t Get16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// A whole IPv4 packet around an ICMP message; options are padded to 4 bytes.
// The kernel fills in the IP checksum and the packet id.
Bytes IpPacket(in_addr from, in_addr to, const Bytes& icmp, const Bytes& options = {}) {
    const std::size_t optionSize = (options.size() + 3) / 4 * 4;
    const std::size_t headerSize = IpHeaderSize + optionSize;
    Bytes packet(headerSize + icmp.size(), 0);
    packet[0] = static_cast<std::uint8_t>(0x40 | (headerSize / 4));
    Put16(packet, 2, static_cast<std::uint16_t>(packet.size()));
    packet[8] = 64;  // time to live
    packet[9] = IPPROTO_ICMP;
    std::memcpy(&packet[12], &from, 4);
    std::memcpy(&packet[16], &to, 4);
    std::copy(options.begin(), options.end(), packet.begin() + IpHeaderSize);
    std::copy(icmp.begin(), icmp.end(), packet.begin() + static_cast<long>(headerSize));
    return packet;
}

Bytes EchoReplyMessage(std::uint16_t id, std::uint16_t seq, const Bytes& data = {}) {
    Bytes icmp(IcmpHeaderSize + data.size(), 0);
    std::copy(data.begin(), data.end(), icmp.begin() + IcmpHeaderSize);
    icmp[0] = EchoReply;
    Put16(icmp, 4, id);
    Put16(icmp, 6, seq);
    Put16(icmp, 2, Checksum(icmp.data(), icmp.size()));
    return icmp;
}

Bytes UnreachableMessage(const Bytes& quoted) {
    Bytes icmp(IcmpHeaderSize + quoted.size(), 0);
    icmp[0] = Unreachable;
    icmp[1] = 1;  // host unreachable
    std::copy(quoted.begin(), quoted.end(), icmp.begin() + IcmpHeaderSize);
    Put16(icmp, 2, Checksum(icmp.data(), icmp.size()));
    return icmp;
}

// Options that any receiver accepts: three no-operations and the end mark.
const Bytes HarmlessOptions{1, 1, 1, 0};

// The packets that answer one request in the chosen mode.
std::vector<Bytes> Answers(const Options& options, const Request& request) {
    const in_addr target = request.to;
    const in_addr scanner = request.from;
    switch (options.mode) {
        case Mode::Reply:
            return {
                IpPacket(target, scanner, EchoReplyMessage(request.id, request.seq, request.data))};
        case Mode::Twice: {
            Bytes reply = IpPacket(target, scanner, EchoReplyMessage(request.id, request.seq));
            return {reply, reply};
        }
        case Mode::OtherId:
            return {IpPacket(
                target, scanner,
                EchoReplyMessage(static_cast<std::uint16_t>(request.id ^ 0x5a5a), request.seq))};
        case Mode::OtherSeq:
            return {IpPacket(
                target, scanner,
                EchoReplyMessage(request.id, static_cast<std::uint16_t>(request.seq + 1)))};
        case Mode::OtherSource:
            return {IpPacket(options.source, scanner, EchoReplyMessage(request.id, request.seq))};
        case Mode::BadChecksum: {
            Bytes icmp = EchoReplyMessage(request.id, request.seq);
            icmp[2] ^= 0x5a;
            return {IpPacket(target, scanner, icmp)};
        }
        case Mode::Short: {
            Bytes icmp = EchoReplyMessage(request.id, request.seq);
            icmp.resize(4);
            return {IpPacket(target, scanner, icmp)};
        }
        case Mode::ReplyOptions:
            return {IpPacket(target, scanner, EchoReplyMessage(request.id, request.seq),
                             HarmlessOptions)};
        case Mode::Unreachable:
            return {IpPacket(target, scanner, UnreachableMessage(request.quoted))};
        case Mode::UnreachableOther: {
            Bytes quoted = request.quoted;
            const std::size_t seqAt = quoted.size() - 2;
            Put16(quoted, seqAt, static_cast<std::uint16_t>(request.seq + 1));
            return {IpPacket(target, scanner, UnreachableMessage(quoted))};
        }
        case Mode::UnreachableLong: {
            Bytes quoted = request.quoted;
            quoted[0] = 0x4f;  // a 60-byte header, of which only 20 follow
            return {IpPacket(target, scanner, UnreachableMessage(quoted))};
        }
        case Mode::UnreachableCut: {
            Bytes quoted = request.quoted;
            quoted.resize(quoted.size() - 4);
            return {IpPacket(target, scanner, UnreachableMessage(quoted))};
        }
        case Mode::UnreachableOptions:
            return {IpPacket(target, scanner, UnreachableMessage(request.quoted), HarmlessOptions)};
        case Mode::Silent:
            return {};
    }
    return {};
}

// An echo request from the packet read on the raw socket, if it is one.
bool ReadRequest(const std::uint8_t* data, std::size_t size, Request& request) {
    if (size < IpHeaderSize || (data[0] >> 4) != 4) {
        return false;
    }
    const std::size_t headerSize = static_cast<std::size_t>(data[0] & 0x0f) * 4;
    if (headerSize < IpHeaderSize || size < headerSize + IcmpHeaderSize) {
        return false;
    }
    const std::uint8_t* icmp = data + headerSize;
    if (icmp[0] != EchoRequest || icmp[1] != 0) {
        return false;
    }
    std::memcpy(&request.from, data + 12, 4);
    std::memcpy(&request.to, data + 16, 4);
    request.id = Get16(icmp + 4);
    request.seq = Get16(icmp + 6);
    // The quoted header is the plain 20-byte form, as the kernel would quote it
    // for a request without options.
    request.quoted.assign(data, data + IpHeaderSize);
    request.quoted[0] = 0x45;
    request.quoted.insert(request.quoted.end(), icmp, icmp + IcmpHeaderSize);
    // iputils ping reads its send time back from the data.
    request.data.assign(icmp + IcmpHeaderSize, data + size);
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "responder: %s: %s\n", what, std::strerror(errno));
    return 1;
}

void Send(int sendSocket, const Bytes& packet, in_addr to) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = to;
    if (sendto(sendSocket, packet.data(), packet.size(), 0,
               reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        std::fprintf(stderr, "responder: sendto: %s\n", std::strerror(errno));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);

    const int receiveSocket = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (receiveSocket < 0) {
        return Fail("raw ICMP socket");
    }
    // Only echo requests wake us: our own replies and errors stay out.
    std::uint32_t filter = ~(1u << EchoRequest);
    if (setsockopt(receiveSocket, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) < 0) {
        return Fail("ICMP_FILTER");
    }
    const int sendSocket = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
    if (sendSocket < 0) {
        return Fail("raw IP socket");
    }
    std::printf("ready\n");
    std::fflush(stdout);

    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(options.timeMs);
    const auto delay = std::chrono::milliseconds(options.delayMs);
    const auto floodStep = std::chrono::microseconds(options.floodUs);
    std::vector<Pending> pending;
    long answered = 0;
    bool haveScanner = false;
    Request last{};
    Clock::time_point nextFlood = end;
    std::uint16_t strayCount = 0;

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            break;
        }
        // Send what is due, oldest first.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending& a, const Pending& b) { return a.at < b.at; });
        std::size_t due = 0;
        while (due < pending.size() && pending[due].at <= now) {
            Send(sendSocket, pending[due].packet, pending[due].to);
            ++due;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(due));
        if (options.count >= 0 && answered >= options.count && pending.empty() &&
            options.floodUs == 0) {
            break;
        }
        if (haveScanner && options.floodUs > 0 && now >= nextFlood) {
            // Strays alternate between another identifier and another
            // sequence number of the last request.
            ++strayCount;
            const bool otherId = strayCount % 2 == 0;
            const std::uint16_t id =
                otherId ? static_cast<std::uint16_t>(last.id ^ 0x0101) : last.id;
            const std::uint16_t seq =
                otherId ? last.seq : static_cast<std::uint16_t>(last.seq + 100 + strayCount % 50);
            Send(sendSocket, IpPacket(last.to, last.from, EchoReplyMessage(id, seq)), last.from);
            nextFlood = now + floodStep;
        }

        Clock::time_point wake = end;
        if (!pending.empty()) {
            wake = std::min(wake, pending.front().at);
        }
        if (haveScanner && options.floodUs > 0) {
            wake = std::min(wake, nextFlood);
        }
        const auto waitMs =
            std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
        pollfd entry{receiveSocket, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::max<long>(0, waitMs)));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail("poll");
        }
        if (ready == 0) {
            continue;
        }
        std::array<std::uint8_t, 2048> buffer{};
        const ssize_t size = recv(receiveSocket, buffer.data(), buffer.size(), 0);
        if (size < 0) {
            continue;
        }
        Request request{};
        if (!ReadRequest(buffer.data(), static_cast<std::size_t>(size), request)) {
            continue;
        }
        if (options.count >= 0 && answered >= options.count) {
            continue;
        }
        ++answered;
        last = request;
        if (!haveScanner) {
            haveScanner = true;
            nextFlood = Clock::now();
        }
        // The second copy of "twice" comes half a delay later, so that it
        // lands while the next probe waits.
        auto at = Clock::now() + delay;
        for (Bytes& packet : Answers(options, request)) {
            if (pending.size() < MaxPending) {
                pending.push_back({at, std::move(packet), request.from});
            }
            at += delay / 2;
        }
    }
    close(sendSocket);
    close(receiveSocket);
    return 0;
}
