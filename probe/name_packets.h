// The two queries that ask a host itself for its name, and the reading of
// their answers: a multicast-DNS reverse query (PTR for d.c.b.a.in-addr.arpa,
// RFC 6762 §5.1 one-shot, sent by unicast to UDP 5353) and a NetBIOS node
// status query (RFC 1002 §4.2.17, UDP 137). Shared by both platforms; the
// readers take any bytes from the network and never read outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelnor::names {

inline constexpr std::uint16_t MdnsPort = 5353;
inline constexpr std::uint16_t NetbiosNamePort = 137;

// Room for either query: a DNS header, the longest reverse name (29 bytes
// encoded) and its type and class; the NetBIOS query is 50 bytes.
inline constexpr std::size_t MaxQuerySize = 64;
// What a reader looks at: a UDP answer on a LAN without fragments.
inline constexpr std::size_t MaxAnswerSize = 1500;

// "d.c.b.a.in-addr.arpa" for a.b.c.d (address in network byte order).
std::string ReverseName(std::uint32_t address);

// Each writes its query into out and returns its length (0 when out is too
// small).
std::size_t BuildPtrQuery(std::span<std::uint8_t> out, std::uint16_t id, std::uint32_t address);
std::size_t BuildNodeStatusQuery(std::span<std::uint8_t> out, std::uint16_t id);

// The host name of the first PTR record for the address in an answer to our
// query id, without the trailing dot; nothing when the packet is no such
// answer, is malformed, or the name is no printable UTF-8.
std::optional<std::string> ReadPtrAnswer(std::span<const std::uint8_t> packet, std::uint16_t id,
                                         std::uint32_t address);

// The first unique workstation or server name (suffix 0x00 or 0x20) of a node
// status answer to our query id, its padding removed; nothing otherwise.
std::optional<std::string> ReadNodeStatusAnswer(std::span<const std::uint8_t> packet,
                                                std::uint16_t id);

// True for text that a window may show as a name: valid UTF-8 without
// control characters, not empty.
bool IsShowableName(std::string_view text);

}  // namespace pelnor::names
