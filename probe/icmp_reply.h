// Decides whether a received ICMP packet answers one echo request. Pure: no
// sockets, no clock, no allocation, so that it can be fed arbitrary bytes.
//
// Both socket kinds judge the same packets alike, the ping socket's kernel
// rules being the reference; the raw path applies here what the kernel does
// there before queueing:
// - The ICMP checksum must be right.
// - An echo reply counts when it comes from the target with our identifier
//   and sequence number, whatever its data length, and was addressed to us:
//   one sent to a broadcast or multicast address is not (the raw reader drops
//   those by IP_PKTINFO, as the kernel drops them before any ping socket).
// - An error counts when it quotes our request: destination unreachable with
//   codes 0 to 15, source quench, time exceeded in transit (code 0), parameter
//   problem. Redirects and the rest never count.
// - The quoted request is judged by the fields that identify it: IP version 4,
//   a header length of at least 20 bytes that was quoted in full together with
//   the 8 bytes of our echo header, protocol ICMP, our target as destination,
//   our identifier and sequence. Its total length field is not looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelnor::icmp {

inline constexpr std::uint8_t TypeEchoReply = 0;
inline constexpr std::uint8_t TypeDestinationUnreachable = 3;
inline constexpr std::uint8_t TypeSourceQuench = 4;
inline constexpr std::uint8_t TypeRedirect = 5;
inline constexpr std::uint8_t TypeEchoRequest = 8;
inline constexpr std::uint8_t TypeTimeExceeded = 11;
inline constexpr std::uint8_t TypeParameterProblem = 12;

inline constexpr std::size_t HeaderSize = 8;  // the whole request: no data follows
inline constexpr std::size_t MinIpHeaderSize = 20;

// What was sent. The target is in network byte order (as in in_addr), the
// identifier and sequence number in host order.
struct EchoRequest {
    std::uint32_t target = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

enum class Answer {
    None,   // not an answer to this request
    Reply,  // the target's echo reply
    Error,  // an ICMP error message about this request
};

// True for the errors that end a wait when they quote the request.
bool CountsAsError(std::uint8_t type, std::uint8_t code);

// The one's complement sum of RFC 1071; 0 over a message whose checksum is right.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

// Writes an echo request header with its checksum.
void BuildEchoRequest(std::span<std::uint8_t, HeaderSize> header, std::uint16_t identifier,
                      std::uint16_t sequence);

// A packet read from a raw ICMP socket: the IPv4 header, then the ICMP message.
// The caller has made sure that it was addressed to us, not to a broadcast.
Answer ParseRawPacket(std::span<const std::uint8_t> packet, const EchoRequest& request);

// A message read from an ICMP datagram socket: the ICMP message alone, from
// the given source (network byte order).
Answer ParseDatagram(std::span<const std::uint8_t> message, std::uint32_t source,
                     const EchoRequest& request);

// An entry of a datagram socket's error queue that the kernel took from an ICMP
// message: its type and code, the destination of the packet it is about (network byte
// order) and the part of that packet after its IP header, which is our echo
// header when the error is about our request.
Answer ParseQueuedError(std::uint8_t icmpType, std::uint8_t icmpCode,
                        std::uint32_t originalDestination, std::span<const std::uint8_t> quoted,
                        const EchoRequest& request);

}  // namespace pelnor::icmp
