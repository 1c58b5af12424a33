// The reply parser on crafted packets: no sockets, no network.
#include "probe/icmp_reply.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pelnor::icmp {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t Id = 0x1234;
constexpr std::uint16_t Seq = 7;

std::uint32_t Addr(const char* text) {
    return inet_addr(text);
}

const EchoRequest Request{Addr("10.77.0.5"), Id, Seq};

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

void FixChecksum(Bytes& message) {
    Put16(message, 2, 0);
    Put16(message, 2, InternetChecksum(message));
}

Bytes Echo(std::uint8_t type, std::uint16_t id = Id, std::uint16_t seq = Seq) {
    Bytes header(HeaderSize);
    BuildEchoRequest(std::span<std::uint8_t, HeaderSize>(header.data(), HeaderSize), id, seq);
    header[0] = type;
    FixChecksum(header);
    return header;
}

// An IPv4 header with optionWords * 4 bytes of options, then the payload.
Bytes Ip(const char* source, const char* destination, const Bytes& payload, int optionWords = 0) {
    const std::size_t headerLength = 20 + 4 * static_cast<std::size_t>(optionWords);
    Bytes packet(headerLength, 0);
    packet[0] = static_cast<std::uint8_t>(0x40 | (headerLength / 4));
    Put16(packet, 2, static_cast<std::uint16_t>(headerLength + payload.size()));
    packet[8] = 64;
    packet[9] = 1;
    const std::uint32_t s = Addr(source);
    const std::uint32_t d = Addr(destination);
    std::memcpy(&packet[12], &s, 4);
    std::memcpy(&packet[16], &d, 4);
    for (std::size_t i = 20; i < headerLength; ++i) {
        packet[i] = 1;  // NOP options
    }
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

Bytes IcmpError(std::uint8_t type, const Bytes& quoted, std::uint8_t code = 1) {
    Bytes message(HeaderSize, 0);
    message[0] = type;
    message[1] = code;
    message.insert(message.end(), quoted.begin(), quoted.end());
    FixChecksum(message);
    return message;
}

// Our request as it left: from us to the target.
Bytes Sent(std::uint16_t seq = Seq, const char* target = "10.77.0.5", int optionWords = 0) {
    return Ip("10.76.0.2", target, Echo(TypeEchoRequest, Id, seq), optionWords);
}

Bytes FromRouter(const Bytes& icmp) {
    return Ip("10.76.0.1", "10.76.0.2", icmp);
}

struct RawCase {
    std::string name;
    std::function<Bytes()> packet;
    Answer expected;
};

void PrintTo(const RawCase& c, std::ostream* os) {
    *os << c.name;
}

class RawPacket : public testing::TestWithParam<RawCase> {};

TEST_P(RawPacket, Classifies) {
    const Bytes packet = GetParam().packet();
    EXPECT_EQ(ParseRawPacket(packet, Request), GetParam().expected);
}

const RawCase RawCases[] = {
    {"MatchingReply", [] { return Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply)); },
     Answer::Reply},
    {"OtherIdentifier", [] { return Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply, Id + 1)); },
     Answer::None},
    {"OtherSequence", [] { return Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply, Id, Seq + 1)); },
     Answer::None},
    {"OtherSource", [] { return Ip("10.77.0.6", "10.76.0.2", Echo(TypeEchoReply)); }, Answer::None},
    // On loopback a raw socket also reads the request it sent.
    {"OwnRequest", [] { return Ip("10.77.0.5", "10.77.0.5", Echo(TypeEchoRequest)); },
     Answer::None},
    {"Truncated",
     [] {
         Bytes p = Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply));
         p.pop_back();
         return p;
     },
     Answer::None},
    {"TooShortForIpHeader", [] { return Bytes(19, 0x45); }, Answer::None},
    {"BadChecksum",
     [] {
         Bytes p = Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply));
         p[22] ^= 0x01;
         return p;
     },
     Answer::None},
    {"ReplyWithIpOptions", [] { return Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply), 2); },
     Answer::Reply},
    {"HeaderLengthBeyondPacket",
     [] {
         Bytes p = Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply));
         p[0] = 0x4f;
         return p;
     },
     Answer::None},
    {"PaddingAfterTotalLength",
     [] {
         Bytes p = Ip("10.77.0.5", "10.76.0.2", Echo(TypeEchoReply));
         p.insert(p.end(), {0xde, 0xad});
         return p;
     },
     Answer::Reply},
    {"UnreachableQuotingOurs", [] { return FromRouter(IcmpError(3, Sent())); }, Answer::Error},
    {"UnreachableCode15QuotingOurs", [] { return FromRouter(IcmpError(3, Sent(), 15)); },
     Answer::Error},
    {"UnreachableCode16QuotingOurs", [] { return FromRouter(IcmpError(3, Sent(), 16)); },
     Answer::None},
    {"SourceQuenchQuotingOurs", [] { return FromRouter(IcmpError(4, Sent(), 0)); }, Answer::Error},
    {"TimeExceededQuotingOurs", [] { return FromRouter(IcmpError(11, Sent(), 0)); }, Answer::Error},
    {"ReassemblyTimeExceededQuotingOurs", [] { return FromRouter(IcmpError(11, Sent(), 1)); },
     Answer::None},
    {"QuotedTotalLengthSmallerThanQuoted",
     [] {
         Bytes quoted = Sent();
         Put16(quoted, 2, 20);
         return FromRouter(IcmpError(3, quoted));
     },
     Answer::Error},
    {"QuotedVersion6",
     [] {
         Bytes quoted = Sent();
         quoted[0] = 0x65;
         return FromRouter(IcmpError(3, quoted));
     },
     Answer::None},
    {"QuotedOtherProtocol",
     [] {
         Bytes quoted = Sent();
         quoted[9] = 17;
         return FromRouter(IcmpError(3, quoted));
     },
     Answer::None},
    {"ParameterProblemQuotingOurs", [] { return FromRouter(IcmpError(12, Sent())); },
     Answer::Error},
    {"ErrorQuotingOursWithIpOptions",
     [] { return FromRouter(IcmpError(3, Sent(Seq, "10.77.0.5", 3))); }, Answer::Error},
    {"ErrorQuotingOtherSequence", [] { return FromRouter(IcmpError(3, Sent(Seq + 1))); },
     Answer::None},
    {"ErrorQuotingOtherTarget", [] { return FromRouter(IcmpError(3, Sent(Seq, "10.77.0.9"))); },
     Answer::None},
    {"RedirectQuotingOurs", [] { return FromRouter(IcmpError(5, Sent())); }, Answer::None},
    {"ErrorQuotingIpHeaderOnly",
     [] {
         Bytes quoted = Sent();
         quoted.resize(20);
         return FromRouter(IcmpError(3, quoted));
     },
     Answer::None},
    {"QuotedHeaderLongerThanPresent",
     [] {
         Bytes quoted = Sent();
         quoted[0] = 0x4f;  // claims 60 bytes, 28 are there
         return FromRouter(IcmpError(3, quoted));
     },
     Answer::None},
    {"ErrorWithBadChecksum",
     [] {
         Bytes p = FromRouter(IcmpError(3, Sent()));
         p.back() ^= 0x01;
         return p;
     },
     Answer::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, RawPacket, testing::ValuesIn(RawCases),
                         [](const auto& info) { return info.param.name; });

TEST(Datagram, ClassifiesRepliesBySourceIdSequenceAndChecksum) {
    const std::uint32_t target = Request.target;
    EXPECT_EQ(ParseDatagram(Echo(TypeEchoReply), target, Request), Answer::Reply);
    EXPECT_EQ(ParseDatagram(Echo(TypeEchoReply), Addr("10.77.0.6"), Request), Answer::None);
    EXPECT_EQ(ParseDatagram(Echo(TypeEchoReply, Id + 1), target, Request), Answer::None);
    EXPECT_EQ(ParseDatagram(Echo(TypeEchoReply, Id, Seq - 1), target, Request), Answer::None);
    EXPECT_EQ(ParseDatagram(Echo(TypeEchoRequest), target, Request), Answer::None);
    Bytes shortReply = Echo(TypeEchoReply);
    shortReply.pop_back();
    EXPECT_EQ(ParseDatagram(shortReply, target, Request), Answer::None);
    Bytes bad = Echo(TypeEchoReply);
    bad[3] ^= 0x10;
    EXPECT_EQ(ParseDatagram(bad, target, Request), Answer::None);
}

TEST(QueuedError, NeedsErrorTypeOurDestinationAndOurQuotedHeader) {
    const Bytes ours = Echo(TypeEchoRequest);
    EXPECT_EQ(ParseQueuedError(3, 1, Request.target, ours, Request), Answer::Error);
    EXPECT_EQ(ParseQueuedError(4, 0, Request.target, ours, Request), Answer::Error);
    EXPECT_EQ(ParseQueuedError(11, 0, Request.target, ours, Request), Answer::Error);
    EXPECT_EQ(ParseQueuedError(11, 1, Request.target, ours, Request), Answer::None);
    EXPECT_EQ(ParseQueuedError(5, 1, Request.target, ours, Request), Answer::None);
    EXPECT_EQ(ParseQueuedError(3, 1, Addr("10.77.0.9"), ours, Request), Answer::None);
    EXPECT_EQ(ParseQueuedError(3, 1, Request.target, Echo(TypeEchoRequest, Id, Seq + 1), Request),
              Answer::None);
    EXPECT_EQ(
        ParseQueuedError(3, 1, Request.target, Bytes(ours.begin(), ours.begin() + 7), Request),
        Answer::None);
}

TEST(Checksum, RequestHeaderMatchesRfc1071) {
    Bytes header(HeaderSize);
    BuildEchoRequest(std::span<std::uint8_t, HeaderSize>(header.data(), HeaderSize), 0x1234, 1);
    // 0x0800 + 0x1234 + 0x0001 = 0x1a35, complemented.
    EXPECT_EQ(header, (Bytes{8, 0, 0xe5, 0xca, 0x12, 0x34, 0x00, 0x01}));
    EXPECT_EQ(InternetChecksum(header), 0);
    // An odd length pads with a zero byte.
    EXPECT_EQ(InternetChecksum(Bytes{0x01}), static_cast<std::uint16_t>(~0x0100));
}

}  // namespace
}  // namespace pelnor::icmp
