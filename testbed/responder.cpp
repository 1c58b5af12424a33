// A hostile echo responder for the fault tests. It runs inside a lab host
// namespace whose kernel does not answer echo requests itself
// (net.ipv4.icmp_echo_ignore_all=1), reads the requests on a raw ICMP socket
// and answers them the wrong way on purpose, through a raw IP socket that
// writes whole packets (IP_HDRINCL).
//
//   responder --mode MODE [--delay-ms N] [--source ADDR] [--flood-us N]
//             [--count N] [--time-ms N] [--flood-threads N [--flood-pps N]
//             [--flood-kind replies|errors] --flood-ms N] [--data-bytes N]
//             [--device NAME] [--log PATH]
//
// --flood-threads sends replies with a wrong sequence number (or, with
// --flood-kind errors, host unreachable errors quoting one) from that many
// threads, as fast as they can or --flood-pps in all, for --flood-ms from the
// first request on. --data-bytes pads a correct reply with that much data.
// --device sends through that link only (for the broadcast modes). --log
// appends "answered ID SEQ" for every request answered and, after a threaded
// flood, "flood PACKETS MS".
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
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef ICMP_FILTER
#define ICMP_FILTER 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t EchoReply = 0;
constexpr std::uint8_t Unreachable = 3;
constexpr std::uint8_t SourceQuench = 4;
constexpr std::uint8_t Redirect = 5;
constexpr std::uint8_t EchoRequest = 8;
constexpr std::uint8_t TimeExceeded = 11;
constexpr std::uint8_t ParameterProblem = 12;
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
    FirstCopy,           // a correct reply to the first copy of each (id, seq) only
    SourceQuenchMode,    // source quench quoting the request
    Unreachable15,       // destination unreachable, code 15, quoting the request
    Unreachable16,       // destination unreachable, code 16, quoting the request
    TimeExceededMode,    // time exceeded in transit quoting the request
    Reassembly,          // time exceeded, code 1 (reassembly), quoting the request
    ParameterMode,       // parameter problem quoting the request
    RedirectMode,        // redirect quoting the request
    UnreachableSmall,    // unreachable whose quoted total length is only 20
    ReplyBroadcast,      // correct reply sent to 255.255.255.255
    ReplySubnet,         // correct reply sent to the scanner's subnet broadcast (/24)
    ReplyMulticast,      // correct reply sent to 224.0.0.1
};

struct ModeName {
    std::string_view name;
    Mode mode;
};

constexpr std::array<ModeName, 26> ModeNames{{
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
    {"first-copy", Mode::FirstCopy},
    {"source-quench", Mode::SourceQuenchMode},
    {"unreachable-15", Mode::Unreachable15},
    {"unreachable-16", Mode::Unreachable16},
    {"time-exceeded", Mode::TimeExceededMode},
    {"reassembly", Mode::Reassembly},
    {"parameter-problem", Mode::ParameterMode},
    {"redirect", Mode::RedirectMode},
    {"unreachable-small-total", Mode::UnreachableSmall},
    {"reply-broadcast", Mode::ReplyBroadcast},
    {"reply-subnet-broadcast", Mode::ReplySubnet},
    {"reply-multicast", Mode::ReplyMulticast},
}};

struct Options {
    Mode mode = Mode::Reply;
    int delayMs = 0;
    in_addr source{};  // for other-source
    bool haveSource = false;
    int floodUs = 0;  // 0: no flood
    long count = -1;  // requests to answer; -1: no limit
    int timeMs = 30000;
    int floodThreads = 0;
    long floodPps = 0;  // 0: as fast as they can
    int floodMs = 0;
    bool floodErrors = false;
    long dataBytes = 0;
    std::string device;
    std::string log;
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
        } else if (arg == "--flood-threads") {
            options.floodThreads = static_cast<int>(Number(value));
        } else if (arg == "--flood-pps") {
            options.floodPps = Number(value);
        } else if (arg == "--flood-ms") {
            options.floodMs = static_cast<int>(Number(value));
        } else if (arg == "--flood-kind") {
            const std::string_view kind = value;
            if (kind != "replies" && kind != "errors") {
                Usage("unknown flood kind");
            }
            options.floodErrors = kind == "errors";
        } else if (arg == "--data-bytes") {
            options.dataBytes = std::min(Number(value), 65507L);
        } else if (arg == "--device") {
            options.device = value;
        } else if (arg == "--log") {
            options.log = value;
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

Bytes UnreachableMessage(const Bytes& quoted, std::uint8_t type = Unreachable,
                         std::uint8_t code = 1) {
    Bytes icmp(IcmpHeaderSize + quoted.size(), 0);
    icmp[0] = type;
    icmp[1] = code;  // host unreachable by default
    std::copy(quoted.begin(), quoted.end(), icmp.begin() + IcmpHeaderSize);
    Put16(icmp, 2, Checksum(icmp.data(), icmp.size()));
    return icmp;
}

// Options that any receiver accepts: three no-operations and the end mark.
const Bytes HarmlessOptions{1, 1, 1, 0};

in_addr Address(const char* text) {
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address;
}

// The packets of the older modes, all to the scanner.
std::vector<Bytes> OtherAnswers(const Options& options, const Request& request) {
    const in_addr target = request.to;
    const in_addr scanner = request.from;
    switch (options.mode) {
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
        default:
            return {};
    }
}

// A packet and where it goes.
struct Answer {
    Bytes packet;
    in_addr to;
};

// The packets that answer one request in the chosen mode, each sent to the
// scanner unless it says otherwise.
std::vector<Answer> Answers(const Options& options, const Request& request) {
    const in_addr target = request.to;
    const in_addr scanner = request.from;
    const auto toScanner = [&](std::vector<Bytes> packets) {
        std::vector<Answer> answers;
        for (Bytes& packet : packets) {
            answers.push_back({std::move(packet), scanner});
        }
        return answers;
    };
    const auto quoting = [&](std::uint8_t type, std::uint8_t code) {
        return toScanner(
            {IpPacket(target, scanner, UnreachableMessage(request.quoted, type, code))});
    };
    const auto replyTo = [&](in_addr to) {
        return std::vector<Answer>{
            {IpPacket(target, to, EchoReplyMessage(request.id, request.seq)), to}};
    };
    switch (options.mode) {
        case Mode::FirstCopy:
        case Mode::Reply: {
            Bytes data = request.data;
            data.resize(data.size() + static_cast<std::size_t>(options.dataBytes), 0x5a);
            return toScanner(
                {IpPacket(target, scanner, EchoReplyMessage(request.id, request.seq, data))});
        }
        case Mode::SourceQuenchMode:
            return quoting(SourceQuench, 0);
        case Mode::Unreachable15:
            return quoting(Unreachable, 15);
        case Mode::Unreachable16:
            return quoting(Unreachable, 16);
        case Mode::TimeExceededMode:
            return quoting(TimeExceeded, 0);
        case Mode::Reassembly:
            return quoting(TimeExceeded, 1);
        case Mode::ParameterMode:
            return quoting(ParameterProblem, 0);
        case Mode::RedirectMode:
            return quoting(Redirect, 1);
        case Mode::UnreachableSmall: {
            Bytes quoted = request.quoted;
            Put16(quoted, 2, IpHeaderSize);
            return toScanner({IpPacket(target, scanner, UnreachableMessage(quoted))});
        }
        case Mode::ReplyBroadcast:
            return replyTo(Address("255.255.255.255"));
        case Mode::ReplySubnet: {
            in_addr broadcast = scanner;
            reinterpret_cast<std::uint8_t*>(&broadcast)[3] = 255;
            return replyTo(broadcast);
        }
        case Mode::ReplyMulticast:
            return replyTo(Address("224.0.0.1"));
        default:
            return toScanner(OtherAnswers(options, request));
    }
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
    request.quoted.resize(IpHeaderSize + IcmpHeaderSize);
    std::memcpy(request.quoted.data(), data, IpHeaderSize);
    std::memcpy(request.quoted.data() + IpHeaderSize, icmp, IcmpHeaderSize);
    request.quoted[0] = 0x45;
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

void Log(FILE* log, const char* format, long a, long b) {
    if (log != nullptr) {
        std::fprintf(log, format, a, b);
        std::fflush(log);
    }
}

// Replies with a wrong sequence number to the latest request, from many
// threads, each through a socket of its own.
class ThreadedFlood {
  public:
    ThreadedFlood(const Options& options, FILE* log) : options_(options), log_(log) {}
    ~ThreadedFlood() {
        if (controller_.joinable()) {
            controller_.join();
        }
    }
    ThreadedFlood(const ThreadedFlood&) = delete;
    ThreadedFlood& operator=(const ThreadedFlood&) = delete;

    void Aim(const Request& request) {
        latest_.store((static_cast<std::uint32_t>(request.id) << 16) | request.seq);
        if (!controller_.joinable()) {
            from_ = request.to;
            to_ = request.from;
            controller_ = std::thread([this] { Run(); });
        }
    }

  private:
    void Run() {
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::milliseconds(options_.floodMs);
        std::atomic<long> sent = 0;
        std::vector<std::thread> workers;
        for (int i = 0; i < options_.floodThreads; ++i) {
            workers.emplace_back([&] { sent += Work(start, end); });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        Log(log_, "flood %ld %ld\n", sent.load(), static_cast<long>(ms));
    }

    long Work(Clock::time_point start, Clock::time_point end) {
        const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_RAW);
        if (fd < 0) {
            return 0;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr = to_;
        const double perThreadPps =
            static_cast<double>(options_.floodPps) / std::max(options_.floodThreads, 1);
        std::uint32_t aimed = ~0u;
        Bytes packet;
        long sent = 0;
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            if (options_.floodPps > 0) {
                const double due =
                    std::chrono::duration<double>(now - start).count() * perThreadPps;
                if (static_cast<double>(sent) >= due) {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                    continue;
                }
            }
            if (const std::uint32_t key = latest_.load(); key != aimed) {
                aimed = key;
                const auto id = static_cast<std::uint16_t>(key >> 16);
                const auto seq = static_cast<std::uint16_t>(key + 1000);
                packet = options_.floodErrors
                             ? IpPacket(from_, to_, UnreachableMessage(Quoted(id, seq)))
                             : IpPacket(from_, to_, EchoReplyMessage(id, seq));
            }
            if (sendto(fd, packet.data(), packet.size(), 0,
                       reinterpret_cast<const sockaddr*>(&address), sizeof address) > 0) {
                ++sent;
            }
        }
        close(fd);
        return sent;
    }

    // A request of the scanner's as an error would quote it.
    Bytes Quoted(std::uint16_t id, std::uint16_t seq) const {
        Bytes request = EchoReplyMessage(id, seq);
        request[0] = EchoRequest;
        Put16(request, 2, 0);
        Put16(request, 2, Checksum(request.data(), request.size()));
        Bytes quoted = IpPacket(to_, from_, request);
        return quoted;
    }

    const Options& options_;
    FILE* log_;
    std::atomic<std::uint32_t> latest_{0};
    in_addr from_{};
    in_addr to_{};
    std::thread controller_;
};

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
    const int on = 1;
    if (setsockopt(sendSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
        return Fail("SO_BROADCAST");
    }
    if (!options.device.empty() &&
        setsockopt(sendSocket, SOL_SOCKET, SO_BINDTODEVICE, options.device.c_str(),
                   static_cast<socklen_t>(options.device.size())) < 0) {
        return Fail("SO_BINDTODEVICE");
    }
    FILE* log = options.log.empty() ? nullptr : std::fopen(options.log.c_str(), "a");
    if (!options.log.empty() && log == nullptr) {
        return Fail("log");
    }
    ThreadedFlood threadedFlood(options, log);
    std::vector<std::uint32_t> answeredKeys;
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
        const std::uint32_t key = (static_cast<std::uint32_t>(request.id) << 16) | request.seq;
        if (options.mode == Mode::FirstCopy &&
            std::find(answeredKeys.begin(), answeredKeys.end(), key) != answeredKeys.end()) {
            continue;
        }
        answeredKeys.push_back(key);
        Log(log, "answered %ld %ld\n", request.id, request.seq);
        ++answered;
        last = request;
        if (options.floodThreads > 0) {
            threadedFlood.Aim(request);
        }
        if (!haveScanner) {
            haveScanner = true;
            nextFlood = Clock::now();
        }
        // The second copy of "twice" comes half a delay later, so that it
        // lands while the next probe waits.
        auto at = Clock::now() + delay;
        for (Answer& answer : Answers(options, request)) {
            if (pending.size() < MaxPending) {
                pending.push_back({at, std::move(answer.packet), answer.to});
            }
            at += delay / 2;
        }
    }
    close(sendSocket);
    close(receiveSocket);
    return 0;  // the flood's threads are joined on the way out
}
