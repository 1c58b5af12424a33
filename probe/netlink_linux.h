// One rtnetlink socket through libmnl, as the neighbour table and the wake
// sender use it: requests, their answers, and a message's attributes.
#pragma once

#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelnor::netlink {

// A message's attributes by type (those above the table's size left out).
template <std::size_t Size>
std::array<const nlattr*, Size> Attributes(const nlmsghdr* message, std::size_t headerSize) {
    std::array<const nlattr*, Size> table{};
    mnl_attr_parse(
        message, static_cast<unsigned>(headerSize),
        [](const nlattr* attribute, void* data) {
            auto& found = *static_cast<std::array<const nlattr*, Size>*>(data);
            if (const std::uint16_t type = mnl_attr_get_type(attribute); type < Size) {
                found[type] = attribute;
            }
            return int{MNL_CB_OK};
        },
        &table);
    return table;
}

class Socket {
  public:
    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // False with errno when the socket could not be opened.
    bool Open() const { return open_; }

    nlmsghdr* Request(std::uint16_t type, std::uint16_t flags);
    // The route to an address (network byte order), and every IPv4 address.
    nlmsghdr* RouteRequest(std::uint32_t address);
    nlmsghdr* AddressDumpRequest();

    // Sends the request and feeds each answer to onMessage until the
    // kernel's last one: false with errno on an error, the kernel's own
    // (ENETUNREACH for no route, ENOENT for no entry) included.
    bool Exchange(nlmsghdr* message, mnl_cb_t onMessage, void* data);

  private:
    mnl_socket* socket_;
    unsigned portId_ = 0;
    unsigned sequence_;
    bool open_ = false;
    // Requests and answers: one page of the kernel's messages.
    alignas(nlmsghdr) char buffer_[8192];
};

}  // namespace pelnor::netlink
