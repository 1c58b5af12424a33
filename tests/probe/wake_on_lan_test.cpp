// The magic packet and the broadcast address that it goes to.
#include "probe/wake_on_lan.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pelnor::wake {
namespace {

TEST(WakeOnLan, PacketIsSixOnesThenTheMacSixteenTimes) {
    const MacAddress mac{0x00, 0x11, 0x22, 0x33, 0x44, 0xFF};
    const Packet packet = MagicPacket(mac);
    ASSERT_EQ(packet.size(), 102u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(packet[i], 0xFF) << i;
    }
    for (std::size_t copy = 0; copy < 16; ++copy) {
        for (std::size_t i = 0; i < mac.size(); ++i) {
            EXPECT_EQ(packet[6 + copy * 6 + i], mac[i]) << copy << ':' << i;
        }
    }
}

constexpr std::uint32_t Dotted(unsigned a, unsigned b, unsigned c, unsigned d) {
    return a << 24 | b << 16 | c << 8 | d;
}

TEST(WakeOnLan, BroadcastSetsTheHostBitsOfThePrefix) {
    const struct {
        const char* what;
        std::uint32_t address;
        int prefix;
        std::uint32_t broadcast;
    } cases[] = {
        {"/24", Dotted(192, 168, 1, 20), 24, Dotted(192, 168, 1, 255)},
        // a.b.c.255 is a host here, the broadcast is a.b.255.255.
        {"/16", Dotted(10, 7, 3, 4), 16, Dotted(10, 7, 255, 255)},
        {"/25, lower half", Dotted(192, 0, 2, 100), 25, Dotted(192, 0, 2, 127)},
        {"/25, upper half", Dotted(192, 0, 2, 200), 25, Dotted(192, 0, 2, 255)},
        {"/30", Dotted(198, 51, 100, 5), 30, Dotted(198, 51, 100, 7)},
        {"/8", Dotted(10, 1, 2, 3), 8, Dotted(10, 255, 255, 255)},
        {"/0", Dotted(10, 1, 2, 3), 0, Dotted(255, 255, 255, 255)},
        // No broadcast of their own: the limited broadcast.
        {"/31", Dotted(192, 0, 2, 4), 31, Dotted(255, 255, 255, 255)},
        {"/32", Dotted(192, 0, 2, 4), 32, Dotted(255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectedBroadcast(c.address, c.prefix), c.broadcast) << c.what;
    }
}

}  // namespace
}  // namespace pelnor::wake
