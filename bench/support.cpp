#include "bench/support.h"

#include <arpa/inet.h>
#include <linux/capability.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>

#include "probe/icmp_reply.h"

namespace pelnor::bench {

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(q * static_cast<double>(values.size()));
    const auto index = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
    return values[std::min(index, values.size() - 1)];
}

double Median(const std::vector<double>& values) {
    if (values.empty()) {
        return 0;
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

std::string Address(const std::string& prefix, int lastPart) {
    return prefix + "." + std::to_string(lastPart);
}

int OpenRawIcmpSocket() {
    // The benchmark dropped CAP_NET_RAW from its effective set at start,
    // as every program that links the probe does; raise it for this one.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
    syscall(SYS_capget, &header, caps);
    const std::uint32_t before = caps[0].effective;
    caps[0].effective |= caps[0].permitted & (1u << CAP_NET_RAW);
    syscall(SYS_capset, &header, caps);
    const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    caps[0].effective = before;
    syscall(SYS_capset, &header, caps);
    return fd;
}

std::int64_t ReferenceSweepNs(const std::vector<std::string>& addresses, int timeoutMs,
                              int* silent) {
    *silent = 0;
    // Where ping sockets are refused, root takes a raw one, as the probe does.
    bool raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        fd = OpenRawIcmpSocket();
        raw = true;
        if (fd < 0) {
            *silent = static_cast<int>(addresses.size());
            return 0;
        }
        icmp_filter filter{};
        filter.data = ~(1u << icmp::TypeEchoReply);
        setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    const auto identifier = static_cast<std::uint16_t>((getpid() ^ 0x5b5b) & 0xffff);
    std::int64_t total = 0;
    std::uint16_t sequence = 0;
    for (const std::string& text : addresses) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        if (inet_pton(AF_INET, text.c_str(), &target.sin_addr) != 1) {
            ++*silent;
            continue;
        }
        ++sequence;
        std::uint8_t header[icmp::HeaderSize];
        icmp::BuildEchoRequest(header, raw ? identifier : 0, sequence);
        const std::int64_t start = NowNs();
        if (sendto(fd, header, sizeof header, 0, reinterpret_cast<sockaddr*>(&target),
                   sizeof target) != static_cast<ssize_t>(sizeof header)) {
            ++*silent;
            continue;
        }
        const std::int64_t deadline = start + std::int64_t{timeoutMs} * 1'000'000;
        bool answered = false;
        while (!answered) {
            const std::int64_t left = deadline - NowNs();
            if (left <= 0) {
                break;
            }
            pollfd poller{fd, POLLIN, 0};
            const timespec wait{static_cast<time_t>(left / 1'000'000'000),
                                static_cast<long>(left % 1'000'000'000)};
            if (ppoll(&poller, 1, &wait, nullptr) <= 0) {
                continue;
            }
            std::uint8_t reply[512];
            sockaddr_in source{};
            socklen_t length = sizeof source;
            const ssize_t size = recvfrom(fd, reply, sizeof reply, MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&source), &length);
            if (size <= 0) {
                continue;
            }
            const std::span<const std::uint8_t> packet(reply, static_cast<std::size_t>(size));
            // The kernel owns the identifier of a datagram socket; the
            // sequence number tells this request's reply from a late one.
            answered = raw ? icmp::ParseRawPacket(packet, {target.sin_addr.s_addr, identifier,
                                                           sequence}) == icmp::Answer::Reply
                           : size >= static_cast<ssize_t>(icmp::HeaderSize) &&
                                 reply[0] == icmp::TypeEchoReply &&
                                 source.sin_addr.s_addr == target.sin_addr.s_addr &&
                                 ((reply[6] << 8) | reply[7]) == sequence;
            if (answered) {
                total += NowNs() - start;
            }
        }
        if (!answered) {
            ++*silent;
        }
    }
    close(fd);
    return total;
}

namespace {

long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

}  // namespace

long PeakResidentKiB() {
    return StatusKiB("VmHWM");
}

long ResidentKiB() {
    return StatusKiB("VmRSS");
}

}  // namespace pelnor::bench
