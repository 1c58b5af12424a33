// The maker table against rows of Debian's ieee-data 20220827: one or more
// of each registry, the longest prefix winning over its shorter parent, and
// the CSV's quoting, trimming and repeats.
#include "probe/maker_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelnor {
namespace {

// "AA:BB:CC:DD:EE:FF" to its bytes.
MacAddress Mac(const char* text) {
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        mac[i] = static_cast<std::uint8_t>(std::stoul(std::string(text + 3 * i, 2), nullptr, 16));
    }
    return mac;
}

constexpr MakerKind Registered = MakerKind::Registered;
constexpr MakerKind Local = MakerKind::LocallyAdministered;
constexpr MakerKind Unknown = MakerKind::Unknown;

struct MakerCase {
    const char* mac;
    MakerKind kind;
    const char* name;
    const char* why;
};

const MakerCase Cases[] = {
    {"00:00:0C:12:34:56", Registered, "Cisco Systems, Inc", "MA-L, quoted for its comma"},
    {"E0:9F:2A:00:00:01", Registered, "Iton Technology Corp.", "MA-L, trailing blank trimmed"},
    {"0C:8C:24:FF:FF:FF", Registered, "SHENZHEN BILIAN ELECTRONIC CO.\xEF\xBC\x8CLTD", "UTF-8"},
    {"08:00:30:01:02:03", Registered, "NETWORK RESEARCH CORPORATION", "MA-L thrice: the first"},
    {"20:85:93:B0:00:00", Registered, "IOG Products LLC", "MA-M"},
    {"20:85:93:BF:FF:FF", Registered, "IOG Products LLC", "MA-M, the block's last address"},
    {"20:85:93:F0:00:00", Registered, "IEEE Registration Authority", "no MA-M: its MA-L"},
    {"70:B3:D5:F2:F0:00", Registered, "TELEPLATFORMS", "MA-S"},
    {"70:B3:D5:F2:FF:FF", Registered, "TELEPLATFORMS", "MA-S, the block's last address"},
    {"70:B3:D5:00:00:01", Registered, "IEEE Registration Authority", "no MA-S: its MA-L"},
    {"00:50:C2:B1:F0:42", Registered, "Atlas Copco IAS GmbH", "IAB"},
    {"00:50:C2:ED:A0:00", Registered, "Joint Stock Company \"Svyaz Inginiring M\"", "quotes"},
    {"40:D8:55:11:C0:00", Registered, "DEUTA-WERKE GmbH", "IAB under its second parent"},
    {"04:00:00:00:00:01", Unknown, "", "in no registry"},
    {"02:00:00:00:00:01", Local, "", "locally administered"},
    {"02:00:0C:12:34:56", Local, "", "Cisco's prefix but for the local bit"},
};

TEST(MakerTable, NamesOfEachRegistry) {
    for (const MakerCase& c : Cases) {
        const Maker maker = LookUpMaker(Mac(c.mac));
        EXPECT_EQ(maker.kind, c.kind) << c.mac << ": " << c.why;
        EXPECT_EQ(std::string(maker.name), c.name) << c.mac << ": " << c.why;
    }
}

TEST(MakerTable, LocallyAdministeredIsTheSecondBitOfTheFirstByte) {
    EXPECT_TRUE(IsLocallyAdministered({0x02, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(IsLocallyAdministered({0xDE, 0xAD, 0xBE, 0xEF, 0, 0}));
    EXPECT_FALSE(IsLocallyAdministered({0x00, 0x00, 0x0C, 0, 0, 0}));
    EXPECT_FALSE(IsLocallyAdministered({0x01, 0x00, 0x5E, 0, 0, 1}));
}

}  // namespace
}  // namespace pelnor
