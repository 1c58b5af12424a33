#include "probe/icmp_reply.h"

namespace pelnor::icmp {
namespace {

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Addresses stay in network byte order: the bytes as they stand in memory.
std::uint32_t ReadAddress(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t address = 0;
    auto* out = reinterpret_cast<std::uint8_t*>(&address);
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = bytes[at + i];
    }
    return address;
}

bool IsOurEchoHeader(std::span<const std::uint8_t> header, std::uint8_t type,
                     const EchoRequest& request) {
    return header.size() >= HeaderSize && header[0] == type && header[1] == 0 &&
           Read16(header, 4) == request.identifier && Read16(header, 6) == request.sequence;
}

// The IPv4 header at the start of bytes: its length when it is well formed,
// carries ICMP and fits, else 0.
std::size_t IcmpIpHeaderLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < MinIpHeaderSize || (bytes[0] >> 4) != 4) {
        return 0;
    }
    const std::size_t length = static_cast<std::size_t>(bytes[0] & 0x0f) * 4;
    if (length < MinIpHeaderSize || length > bytes.size() || bytes[9] != 1) {
        return 0;
    }
    return length;
}

}  // namespace

bool CountsAsError(std::uint8_t type, std::uint8_t code) {
    switch (type) {
        case TypeDestinationUnreachable:
            return code <= 15;
        case TypeSourceQuench:
        case TypeParameterProblem:
            return true;
        case TypeTimeExceeded:
            return code == 0;
        default:
            return false;
    }
}

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        sum += Read16(bytes, i);
    }
    if (i < bytes.size()) {
        sum += static_cast<std::uint32_t>(bytes[i]) << 8;
    }
    while (sum > 0xffff) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

void BuildEchoRequest(std::span<std::uint8_t, HeaderSize> header, std::uint16_t identifier,
                      std::uint16_t sequence) {
    header[0] = TypeEchoRequest;
    header[1] = 0;
    header[2] = 0;
    header[3] = 0;
    header[4] = static_cast<std::uint8_t>(identifier >> 8);
    header[5] = static_cast<std::uint8_t>(identifier);
    header[6] = static_cast<std::uint8_t>(sequence >> 8);
    header[7] = static_cast<std::uint8_t>(sequence);
    const std::uint16_t sum = InternetChecksum(header);
    header[2] = static_cast<std::uint8_t>(sum >> 8);
    header[3] = static_cast<std::uint8_t>(sum);
}

Answer ParseRawPacket(std::span<const std::uint8_t> packet, const EchoRequest& request) {
    const std::size_t ipLength = IcmpIpHeaderLength(packet);
    if (ipLength == 0) {
        return Answer::None;
    }
    // The total length bounds the message; anything beyond it is padding, and
    // a packet shorter than it was cut.
    const std::size_t totalLength = Read16(packet, 2);
    if (totalLength < ipLength + HeaderSize || totalLength > packet.size()) {
        return Answer::None;
    }
    const auto message = packet.subspan(ipLength, totalLength - ipLength);
    if (InternetChecksum(message) != 0) {
        return Answer::None;
    }
    const std::uint32_t source = ReadAddress(packet, 12);
    if (message[0] == TypeEchoReply) {
        return source == request.target && IsOurEchoHeader(message, TypeEchoReply, request)
                   ? Answer::Reply
                   : Answer::None;
    }
    if (!CountsAsError(message[0], message[1])) {
        return Answer::None;
    }
    // The error quotes our packet: its IP header and at least its echo header.
    const auto quoted = message.subspan(HeaderSize);
    const std::size_t quotedIpLength = IcmpIpHeaderLength(quoted);
    if (quotedIpLength == 0 || quoted.size() < quotedIpLength + HeaderSize ||
        ReadAddress(quoted, 16) != request.target) {
        return Answer::None;
    }
    return IsOurEchoHeader(quoted.subspan(quotedIpLength), TypeEchoRequest, request) ? Answer::Error
                                                                                     : Answer::None;
}

Answer ParseDatagram(std::span<const std::uint8_t> message, std::uint32_t source,
                     const EchoRequest& request) {
    if (message.size() < HeaderSize || source != request.target || InternetChecksum(message) != 0) {
        return Answer::None;
    }
    return IsOurEchoHeader(message, TypeEchoReply, request) ? Answer::Reply : Answer::None;
}

Answer ParseQueuedError(std::uint8_t icmpType, std::uint8_t icmpCode,
                        std::uint32_t originalDestination, std::span<const std::uint8_t> quoted,
                        const EchoRequest& request) {
    if (!CountsAsError(icmpType, icmpCode) || originalDestination != request.target) {
        return Answer::None;
    }
    return IsOurEchoHeader(quoted, TypeEchoRequest, request) ? Answer::Error : Answer::None;
}

}  // namespace pelnor::icmp
