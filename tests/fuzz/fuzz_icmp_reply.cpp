// The reply parser against arbitrary packets. Input: the request (target 4
// bytes, identifier 2, sequence 2, big-endian), then the received bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "probe/icmp_reply.h"

namespace {

using pelnor::icmp::Answer;
using pelnor::icmp::EchoRequest;

constexpr std::size_t RequestSize = 8;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::uint16_t Read16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

bool IsOurHeader(std::span<const std::uint8_t> header, std::uint8_t type,
                 const EchoRequest& request) {
    return header.size() >= 8 && header[0] == type && Read16(&header[4]) == request.identifier &&
           Read16(&header[6]) == request.sequence;
}

// A well-formed reply from the target must be taken, and the same reply with
// another sequence number must not.
void CheckBuiltReply(const EchoRequest& request) {
    std::vector<std::uint8_t> packet(20 + 8, 0);
    packet[0] = 0x45;
    packet[3] = static_cast<std::uint8_t>(packet.size());
    packet[8] = 64;
    packet[9] = 1;
    std::memcpy(&packet[12], &request.target, 4);
    packet[16] = 10;
    std::span<std::uint8_t, 8> icmp(&packet[20], 8);
    pelnor::icmp::BuildEchoRequest(icmp, request.identifier, request.sequence);
    // An echo reply differs from the request in its type only: mend the sum.
    icmp[0] = pelnor::icmp::TypeEchoReply;
    icmp[2] = 0;
    icmp[3] = 0;
    const std::uint16_t sum = pelnor::icmp::InternetChecksum(icmp);
    icmp[2] = static_cast<std::uint8_t>(sum >> 8);
    icmp[3] = static_cast<std::uint8_t>(sum);
    Check(pelnor::icmp::ParseRawPacket(packet, request) == Answer::Reply);
    Check(pelnor::icmp::ParseDatagram(std::span(packet).subspan(20), request.target, request) ==
          Answer::Reply);
    EchoRequest next = request;
    ++next.sequence;
    Check(pelnor::icmp::ParseRawPacket(packet, next) == Answer::None);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < RequestSize) {
        return 0;
    }
    EchoRequest request;
    std::memcpy(&request.target, data, 4);
    request.identifier = Read16(data + 4);
    request.sequence = Read16(data + 6);
    // A copy of exactly the received bytes, so that ASan sees any read past them.
    const std::vector<std::uint8_t> packet(data + RequestSize, data + size);
    const std::span<const std::uint8_t> bytes(packet);

    const Answer raw = pelnor::icmp::ParseRawPacket(bytes, request);
    if (raw != Answer::None) {
        Check(bytes.size() >= 28);
        const std::size_t ipLength = static_cast<std::size_t>(bytes[0] & 0x0f) * 4;
        const auto message = bytes.subspan(ipLength);
        if (raw == Answer::Reply) {
            Check(std::memcmp(&bytes[12], &request.target, 4) == 0);
            Check(IsOurHeader(message, pelnor::icmp::TypeEchoReply, request));
        } else {
            Check(pelnor::icmp::CountsAsError(message[0], message[1]));
            const auto quoted = message.subspan(8);
            const std::size_t quotedIpLength = static_cast<std::size_t>(quoted[0] & 0x0f) * 4;
            Check(quoted.size() >= quotedIpLength + 8);
            Check(IsOurHeader(quoted.subspan(quotedIpLength), pelnor::icmp::TypeEchoRequest,
                              request));
        }
    }

    // The same bytes as a datagram socket would give them: from the target,
    // and from elsewhere.
    const Answer fromTarget = pelnor::icmp::ParseDatagram(bytes, request.target, request);
    Check(fromTarget != Answer::Error);
    if (fromTarget == Answer::Reply) {
        Check(IsOurHeader(bytes, pelnor::icmp::TypeEchoReply, request));
    }
    Check(pelnor::icmp::ParseDatagram(bytes, ~request.target, request) == Answer::None);

    // And as an error queue entry, its type and code taken from the first bytes.
    if (bytes.size() >= 2) {
        const Answer queued = pelnor::icmp::ParseQueuedError(bytes[0], bytes[1], request.target,
                                                             bytes.subspan(2), request);
        if (queued != Answer::None) {
            Check(queued == Answer::Error && pelnor::icmp::CountsAsError(bytes[0], bytes[1]));
        }
    }

    CheckBuiltReply(request);
    return 0;
}
