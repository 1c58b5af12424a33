#include "probe/name_packets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/text_codec.h"

namespace pelnor::names {
namespace {

constexpr std::size_t HeaderSize = 12;
constexpr std::uint16_t FlagResponse = 0x8000;
constexpr std::uint16_t TypePtr = 12;
constexpr std::uint16_t TypeNodeStatus = 0x21;
constexpr std::uint16_t ClassInternet = 1;
// mDNS answers may set the top bit of the class ("cache flush").
constexpr std::uint16_t ClassMask = 0x7fff;
constexpr std::size_t MaxNameSize = 255;
constexpr std::size_t NetbiosNameSize = 15;
constexpr std::size_t NetbiosEntrySize = 18;
constexpr std::uint16_t NetbiosGroup = 0x8000;
// Being released, or in conflict with another host: not this host's name.
constexpr std::uint16_t NetbiosDeregistering = 0x1000;
constexpr std::uint16_t NetbiosConflict = 0x0800;

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void Write16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void WriteHeader(std::uint8_t* out, std::uint16_t id) {
    std::memset(out, 0, HeaderSize);
    Write16(out, id);
    Write16(out + 4, 1);  // one question, nothing else; no recursion wanted
}

// A header that answers our query without error.
bool IsAnswerTo(std::span<const std::uint8_t> packet, std::uint16_t id) {
    if (packet.size() < HeaderSize || Read16(packet, 0) != id) {
        return false;
    }
    const std::uint16_t flags = Read16(packet, 2);
    const unsigned opcode = (flags >> 11) & 0x0f;
    const unsigned rcode = flags & 0x0f;
    return (flags & FlagResponse) != 0 && opcode == 0 && rcode == 0;
}

// Reads the (possibly compressed) name at offset: its labels joined by ".",
// and where the record goes on. A pointer must lead to an earlier offset, so
// that no packet can make the walk loop. Labels holding a "." are refused:
// the joined text would name another host.
bool ReadName(std::span<const std::uint8_t> packet, std::size_t offset, std::string* name,
              std::size_t* next) {
    name->clear();
    std::size_t at = offset;
    std::size_t wireSize = 0;
    bool jumped = false;
    for (;;) {
        if (at >= packet.size()) {
            return false;
        }
        const std::uint8_t length = packet[at];
        if ((length & 0xc0) == 0xc0) {
            if (at + 1 >= packet.size()) {
                return false;
            }
            const std::size_t target = static_cast<std::size_t>(Read16(packet, at) & 0x3fff);
            if (target >= at) {
                return false;
            }
            if (!jumped) {
                *next = at + 2;
                jumped = true;
            }
            at = target;
            continue;
        }
        if ((length & 0xc0) != 0) {
            return false;  // the extended label types of RFC 2671, never used
        }
        wireSize += 1u + length;
        if (wireSize > MaxNameSize || at + 1 + length > packet.size()) {
            return false;
        }
        if (length == 0) {
            if (!jumped) {
                *next = at + 1;
            }
            return true;
        }
        const auto* label = reinterpret_cast<const char*>(&packet[at + 1]);
        if (std::memchr(label, '.', length) != nullptr) {
            return false;
        }
        if (!name->empty()) {
            name->push_back('.');
        }
        name->append(label, length);
        at += 1u + length;
    }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// Skips the question section; the offset of the first answer.
bool SkipQuestions(std::span<const std::uint8_t> packet, std::size_t* at) {
    std::string ignored;
    for (unsigned count = Read16(packet, 4); count > 0; --count) {
        if (!ReadName(packet, *at, &ignored, at) || *at + 4 > packet.size()) {
            return false;
        }
        *at += 4;
    }
    return true;
}

struct Record {
    std::string owner;
    std::uint16_t type = 0;
    std::uint16_t rrClass = 0;
    std::size_t data = 0;  // offset of its data
    std::size_t dataSize = 0;
};

bool ReadRecord(std::span<const std::uint8_t> packet, std::size_t* at, Record* record) {
    if (!ReadName(packet, *at, &record->owner, at) || *at + 10 > packet.size()) {
        return false;
    }
    record->type = Read16(packet, *at);
    record->rrClass = Read16(packet, *at + 2) & ClassMask;
    record->dataSize = Read16(packet, *at + 8);
    record->data = *at + 10;
    if (record->dataSize > packet.size() - record->data) {
        return false;
    }
    *at = record->data + record->dataSize;
    return true;
}

// The code point that starts at text[at] and its length in bytes; 0 for no
// well-formed UTF-8 (stray, overlong, surrogate, beyond U+10FFFF, cut off).
std::size_t NextCode(std::string_view text, std::size_t at, char32_t* code) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    if (lead < 0x80) {
        length = 1;
        *code = lead;
    } else if (lead >= 0xc2 && lead < 0xe0) {
        length = 2;
        *code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3;
        *code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead < 0xf5) {
        length = 4;
        *code = lead & 0x07u;
    } else {
        return 0;
    }
    if (length > text.size() - at) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        *code = (*code << 6) | (next & 0x3fu);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (*code < Smallest[length] || *code > 0x10ffff || (*code >= 0xd800 && *code < 0xe000)) {
        return 0;
    }
    return length;
}

bool IsUtf8(std::string_view text) {
    char32_t code = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        length = NextCode(text, at, &code);
        if (length == 0) {
            return false;
        }
    }
    return true;
}

// Characters that reorder the text around them or break its line, and the
// byte-order mark, which a spreadsheet may take for the start of a file.
bool IsMadeVisible(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 || c == 0xfeff;
}

// Blanks and characters drawn as nothing: Unicode's default-ignorable code
// points, the spaces, and the fillers that fonts draw blank.
bool IsInvisible(char32_t c) {
    return c == 0x20 || c == 0xa0 || c == 0xad || c == 0x034f || c == 0x061c || c == 0x115f ||
           c == 0x1160 || c == 0x1680 || c == 0x17b4 || c == 0x17b5 ||
           (c >= 0x180b && c <= 0x180f) || (c >= 0x2000 && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x206f) || c == 0x2800 ||
           c == 0x3000 || c == 0x3164 || (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff ||
           c == 0xffa0 || (c >= 0xfff9 && c <= 0xfffb) || (c >= 0x1d173 && c <= 0x1d17a) ||
           (c >= 0xe0000 && c <= 0xe0fff);
}

// A NetBIOS name is in its sender's OEM code page: UTF-8 where it reads as
// UTF-8 (a GBK name that is valid UTF-8 as well is taken as UTF-8), otherwise
// code page 936 when the code page gives those very bytes back, so that no
// byte was lost or replaced on the way.
std::optional<std::string> NetbiosName(const std::string& oem) {
    if (IsUtf8(oem)) {
        return ShowableName(oem);
    }
    const std::string utf8 = TextToUtf8(oem);
    if (Utf8ToText(utf8) != oem) {
        return std::nullopt;
    }
    return ShowableName(utf8);
}

}  // namespace

std::string ReverseName(std::uint32_t address) {
    std::array<std::uint8_t, 4> octets;
    std::memcpy(octets.data(), &address, 4);
    std::string name;
    for (auto octet = octets.rbegin(); octet != octets.rend(); ++octet) {
        name += std::to_string(*octet);
        name += '.';
    }
    return name + "in-addr.arpa";
}

std::size_t BuildPtrQuery(std::span<std::uint8_t> out, std::uint16_t id, std::uint32_t address) {
    const std::string name = ReverseName(address);
    // Each "." becomes a length byte, plus one before the first label and the root.
    const std::size_t size = HeaderSize + name.size() + 2 + 4;
    if (out.size() < size) {
        return 0;
    }
    WriteHeader(out.data(), id);
    std::uint8_t* at = out.data() + HeaderSize;
    for (std::string_view rest = name; !rest.empty();) {
        const std::size_t dot = std::min(rest.find('.'), rest.size());
        *at++ = static_cast<std::uint8_t>(dot);
        std::memcpy(at, rest.data(), dot);
        at += dot;
        rest.remove_prefix(std::min(dot + 1, rest.size()));
    }
    *at++ = 0;
    Write16(at, TypePtr);
    Write16(at + 2, ClassInternet);
    return size;
}

std::size_t BuildNodeStatusQuery(std::span<std::uint8_t> out, std::uint16_t id) {
    // The name "*" padded with zeros to 16 bytes, each byte as two letters
    // 'A' + nibble (RFC 1001 §14.1), under a label of 32.
    constexpr std::size_t EncodedSize = 32;
    constexpr std::size_t Size = HeaderSize + 1 + EncodedSize + 1 + 4;
    if (out.size() < Size) {
        return 0;
    }
    WriteHeader(out.data(), id);
    std::uint8_t* at = out.data() + HeaderSize;
    *at++ = EncodedSize;
    for (std::size_t i = 0; i < EncodedSize / 2; ++i) {
        const std::uint8_t byte = i == 0 ? '*' : 0;
        *at++ = static_cast<std::uint8_t>('A' + (byte >> 4));
        *at++ = static_cast<std::uint8_t>('A' + (byte & 0x0f));
    }
    *at++ = 0;
    Write16(at, TypeNodeStatus);
    Write16(at + 2, ClassInternet);
    return Size;
}

std::optional<std::string> ReadPtrAnswer(std::span<const std::uint8_t> packet, std::uint16_t id,
                                         std::uint32_t address) {
    std::size_t at = HeaderSize;
    if (!IsAnswerTo(packet, id) || !SkipQuestions(packet, &at)) {
        return std::nullopt;
    }
    const std::string reverse = ReverseName(address);
    Record record;
    for (unsigned count = Read16(packet, 6); count > 0; --count) {
        if (!ReadRecord(packet, &at, &record)) {
            return std::nullopt;
        }
        if (record.type != TypePtr || record.rrClass != ClassInternet ||
            !EqualsIgnoringCase(record.owner, reverse)) {
            continue;
        }
        // The target may point back into the packet, but must end within
        // the record.
        std::string name;
        std::size_t end = 0;
        if (ReadName(packet, record.data, &name, &end) && end <= record.data + record.dataSize) {
            if (auto shown = ShowableName(name)) {
                return shown;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadNodeStatusAnswer(std::span<const std::uint8_t> packet,
                                                std::uint16_t id) {
    std::size_t at = HeaderSize;
    if (!IsAnswerTo(packet, id) || !SkipQuestions(packet, &at)) {
        return std::nullopt;
    }
    Record record;
    for (unsigned count = Read16(packet, 6); count > 0; --count) {
        if (!ReadRecord(packet, &at, &record)) {
            return std::nullopt;
        }
        if (record.type != TypeNodeStatus || record.rrClass != ClassInternet ||
            record.dataSize == 0) {
            continue;
        }
        const auto data = packet.subspan(record.data, record.dataSize);
        const std::size_t names =
            std::min<std::size_t>(data[0], (data.size() - 1) / NetbiosEntrySize);
        for (std::size_t i = 0; i < names; ++i) {
            const auto entry = data.subspan(1 + i * NetbiosEntrySize, NetbiosEntrySize);
            const std::uint8_t suffix = entry[NetbiosNameSize];
            const std::uint16_t flags = Read16(entry, NetbiosNameSize + 1);
            if ((suffix != 0x00 && suffix != 0x20) ||
                (flags & (NetbiosGroup | NetbiosDeregistering | NetbiosConflict)) != 0) {
                continue;
            }
            std::string name(reinterpret_cast<const char*>(entry.data()), NetbiosNameSize);
            name.erase(name.find_last_not_of(std::string_view(" \0", 2)) + 1);
            if (auto shown = NetbiosName(name)) {
                return shown;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ShowableName(std::string_view text) {
    std::string shown;
    bool visible = false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = NextCode(text, at, &code);
        if (length == 0 || code < 0x20 || (code >= 0x7f && code < 0xa0)) {
            return std::nullopt;
        }
        if (IsMadeVisible(code)) {
            constexpr std::string_view Digits = "0123456789ABCDEF";
            shown += "<U+";
            for (int shift = 12; shift >= 0; shift -= 4) {
                shown += Digits[(code >> shift) & 0x0f];
            }
            shown += '>';
        } else {
            shown.append(text.substr(at, length));
        }
        visible = visible || !IsInvisible(code);
        at += length;
    }
    if (!visible) {
        return std::nullopt;
    }
    return shown;
}

}  // namespace pelnor::names
