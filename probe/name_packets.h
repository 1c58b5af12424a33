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
// What a reader looks at: the largest mDNS message (RFC 6762 §17), larger
// than one Ethernet frame.
inline constexpr std::size_t MaxAnswerSize = 9000;

// "d.c.b.a.in-addr.arpa" for a.b.c.d (address in network byte order).
std::string ReverseName(std::uint32_t address);

// Each writes its query into out and returns its length (0 when out is too
// small).
std::size_t BuildPtrQuery(std::span<std::uint8_t> out, std::uint16_t id, std::uint32_t address);
std::size_t BuildNodeStatusQuery(std::span<std::uint8_t> out, std::uint16_t id);

// The host name of the first PTR record for the address in an answer to our
// query id, without the trailing dot, as ShowableName gives it; nothing when
// the packet is no such answer, is malformed, or the name is not showable.
std::optional<std::string> ReadPtrAnswer(std::span<const std::uint8_t> packet, std::uint16_t id,
                                         std::uint32_t address);

// The first unique workstation or server name (suffix 0x00 or 0x20) of a node
// status answer to our query id, its padding removed, as ShowableName gives
// it. NetBIOS names are OEM text: one that is no UTF-8 is read in code page
// 936, the program's own. Nothing otherwise.
std::optional<std::string> ReadNodeStatusAnswer(std::span<const std::uint8_t> packet,
                                                std::uint16_t id);

// A name as a window, a copy and a file may carry it: valid UTF-8 without
// control characters and with at least one visible character (not only
// blanks and invisible format characters); the characters that reorder text
// or break its line (bidi controls, U+2028, U+2029) and U+FEFF written out as
// "<U+202E>", so that the user sees them. Nothing otherwise.
std::optional<std::string> ShowableName(std::string_view text);

}  // namespace pelnor::names
