// Links of a wake test's own in the lab, between the scan and the hosts
// namespaces, one a /24 and one a /16, each with a host that answers; and in
// the hosts namespace a UDP socket on port 9 that takes the magic packets with
// the address each was sent to, beside a packet socket on each link that sees
// every frame that came in.
//
//   scan  n0 10.79.0.2/24 ── n1 10.79.0.1/24  hosts (00:00:0c:79:00:01)
//         w0 10.80.3.2/16 ── w1 10.80.3.1/16        (00:00:0c:80:00:01)
#pragma once

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "probe/wake_on_lan.h"
#include "testbed/lab.h"

namespace pelnor::wake_lab {

struct Link {
    const char* scanSide;
    const char* hostSide;
    const char* scanAddress;
    const char* host;
    int prefix;
    MacAddress mac;
    const char* macText;  // as the window shows it
    const char* broadcast;
};

inline constexpr Link Links[] = {
    {"n0",
     "n1",
     "10.79.0.2",
     "10.79.0.1",
     24,
     {0x00, 0x00, 0x0c, 0x79, 0x00, 0x01},
     "00:00:0C:79:00:01",
     "10.79.0.255"},
    {"w0",
     "w1",
     "10.80.3.2",
     "10.80.3.1",
     16,
     {0x00, 0x00, 0x0c, 0x80, 0x00, 0x01},
     "00:00:0C:80:00:01",
     "10.80.255.255"},
};

// Makes the links; the reason when it could not.
inline std::string AddLinks(const lab::Lab& lab) {
    std::string error;
    for (const Link& link : Links) {
        const std::string prefix = "/" + std::to_string(link.prefix);
        lab::RunResult made =
            lab.ExecIn(lab::Ns::Scan, {"ip", "-batch", "-"},
                       std::string("link add name ") + link.scanSide + " type veth peer name " +
                           link.hostSide + " netns " + lab.NetnsPath(lab::Ns::Hosts) +
                           "\naddr add " + link.scanAddress + prefix + " dev " + link.scanSide +
                           "\nlink set " + link.scanSide + " up\n");
        if (made.exitCode != 0) {
            return made.output;
        }
        made = lab.ExecIn(lab::Ns::Hosts, {"ip", "-batch", "-"},
                          std::string("link set ") + link.hostSide + " address " + link.macText +
                              "\naddr add " + link.host + prefix + " dev " + link.hostSide +
                              "\nlink set " + link.hostSide + " up\n");
        if (made.exitCode != 0) {
            return made.output;
        }
        if (!lab.WaitForLink(lab::Ns::Scan, link.scanSide, &error)) {
            return error;
        }
    }
    return {};
}

struct Datagram {
    std::vector<std::uint8_t> bytes;
    std::string to;  // the address it was sent to
};

// One datagram of a UDP socket that has IP_PKTINFO on; none when nothing
// came (at once with MSG_DONTWAIT, else by the socket's time-out).
inline std::optional<Datagram> ReceiveDatagram(int udp, int flags) {
    std::array<std::uint8_t, 512> bytes{};
    iovec part{bytes.data(), bytes.size()};
    alignas(cmsghdr) std::array<char, 256> control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t got = recvmsg(udp, &message, flags);
    if (got < 0) {
        return std::nullopt;
    }
    Datagram datagram{{bytes.begin(), bytes.begin() + got}, {}};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
            datagram.to = text;
        }
    }
    return datagram;
}

// What came in on a link from the scan's side, by kind.
struct Frames {
    int udpToPort9 = 0;
    int otherUdp = 0;
    int otherIpv4 = 0;  // the sweep's echo requests among them
    int ipv6 = 0;
};

class Listener {
  public:
    // In the hosts namespace; Ready() says whether every socket opened.
    explicit Listener(const lab::Lab& lab) {
        const lab::Lab::Entered inHosts = lab.Enter(lab::Ns::Hosts);
        udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in place{};
        place.sin_family = AF_INET;
        place.sin_port = htons(wake::Port);
        ready_ = udp_ >= 0 && setsockopt(udp_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0 &&
                 bind(udp_, reinterpret_cast<sockaddr*>(&place), sizeof place) == 0;
        for (std::size_t i = 0; i < std::size(Links); ++i) {
            captures_[i] =
                socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
            sockaddr_ll link{};
            link.sll_family = AF_PACKET;
            link.sll_protocol = htons(ETH_P_ALL);
            link.sll_ifindex = static_cast<int>(if_nametoindex(Links[i].hostSide));
            ready_ = ready_ && captures_[i] >= 0 && link.sll_ifindex != 0 &&
                     bind(captures_[i], reinterpret_cast<sockaddr*>(&link), sizeof link) == 0;
        }
    }
    ~Listener() {
        for (const int fd : captures_) {
            if (fd >= 0) {
                close(fd);
            }
        }
        if (udp_ >= 0) {
            close(udp_);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Ready() const { return ready_; }

    // The datagrams that came since the last call.
    std::vector<Datagram> Received() const {
        std::vector<Datagram> received;
        while (std::optional<Datagram> datagram = ReceiveDatagram(udp_, MSG_DONTWAIT)) {
            received.push_back(std::move(*datagram));
        }
        return received;
    }

    // The frames that came in on the link since the last call.
    Frames Captured(std::size_t link) const {
        Frames frames;
        std::array<std::uint8_t, 2048> frame{};
        for (;;) {
            sockaddr_ll from{};
            socklen_t size = sizeof from;
            const ssize_t got = recvfrom(captures_[link], frame.data(), frame.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            if (got < 0) {
                return frames;
            }
            if (from.sll_pkttype == PACKET_OUTGOING || got < 14) {
                continue;
            }
            const unsigned type = frame[12] << 8 | frame[13];
            if (type == ETH_P_IPV6) {
                ++frames.ipv6;
            } else if (type == ETH_P_IP && got >= 14 + 20) {
                const std::size_t header = 14 + (frame[14] & 0x0Fu) * 4;
                if (frame[14 + 9] != IPPROTO_UDP || got < static_cast<ssize_t>(header + 8)) {
                    ++frames.otherIpv4;
                } else if ((frame[header + 2] << 8 | frame[header + 3]) == wake::Port) {
                    ++frames.udpToPort9;
                } else {
                    ++frames.otherUdp;
                }
            }
        }
    }

  private:
    int udp_ = -1;
    std::array<int, std::size(Links)> captures_{-1, -1};
    bool ready_ = false;
};

}  // namespace pelnor::wake_lab
