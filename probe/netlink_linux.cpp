#include "probe/netlink_linux.h"

#include <sys/socket.h>

#include <cerrno>
#include <ctime>

namespace pelnor::netlink {

Socket::Socket()
    : socket_(mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC)),
      sequence_(static_cast<unsigned>(std::time(nullptr))) {
    if (socket_ != nullptr && mnl_socket_bind(socket_, 0, MNL_SOCKET_AUTOPID) == 0) {
        portId_ = mnl_socket_get_portid(socket_);
        open_ = true;
    }
}

Socket::~Socket() {
    if (socket_ != nullptr) {
        mnl_socket_close(socket_);
    }
}

nlmsghdr* Socket::Request(std::uint16_t type, std::uint16_t flags) {
    nlmsghdr* message = mnl_nlmsg_put_header(buffer_);
    message->nlmsg_type = type;
    message->nlmsg_flags = NLM_F_REQUEST | flags;
    message->nlmsg_seq = ++sequence_;
    return message;
}

nlmsghdr* Socket::RouteRequest(std::uint32_t address) {
    nlmsghdr* message = Request(RTM_GETROUTE, 0);
    auto* header = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(rtmsg)));
    header->rtm_family = AF_INET;
    header->rtm_dst_len = 32;
    mnl_attr_put(message, RTA_DST, sizeof address, &address);
    return message;
}

nlmsghdr* Socket::AddressDumpRequest() {
    nlmsghdr* message = Request(RTM_GETADDR, NLM_F_DUMP);
    auto* header = static_cast<ifaddrmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ifaddrmsg)));
    header->ifa_family = AF_INET;
    return message;
}

bool Socket::Exchange(nlmsghdr* message, mnl_cb_t onMessage, void* data) {
    if (!open_) {
        return false;
    }
    const unsigned sent = message->nlmsg_seq;
    const bool dump = (message->nlmsg_flags & NLM_F_DUMP) != 0;
    if (mnl_socket_sendto(socket_, message, message->nlmsg_len) < 0) {
        return false;
    }
    for (;;) {
        const ssize_t got = mnl_socket_recvfrom(socket_, buffer_, sizeof buffer_);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        const int result =
            mnl_cb_run(buffer_, static_cast<std::size_t>(got), sent, portId_, onMessage, data);
        if (result < 0) {
            return false;
        }
        if (!dump || result == MNL_CB_STOP) {
            return true;
        }
    }
}

}  // namespace pelnor::netlink
