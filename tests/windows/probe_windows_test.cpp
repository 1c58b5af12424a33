// The Windows probe's own state: the start of Windows Sockets, the loading of
// icmp.dll, and the local address list. Each test runs in a process of its own
// (CTest), since the state lives as long as the process. Only loopback is
// probed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "probe/echo_probe.h"
#include "probe/local_addresses.h"
#include "testbed/require.h"
#include "tests/windows/counting_sockets.h"

namespace pelnor {
namespace {

bool IcmpLoaded() {
    return GetModuleHandleA("icmp.dll") != nullptr;
}

bool IcmpDisabled() {
    const char* overrides = std::getenv("WINEDLLOVERRIDES");
    return overrides != nullptr && std::string(overrides).find("icmp=d") != std::string::npos;
}

// The program's own start ran before main and succeeded.
TEST(probe_windows, ProgramStartsSocketsBeforeMain) {
    EXPECT_EQ(socketsCount.starts, 1);
    EXPECT_EQ(socketsCount.active, 1);
}

TEST(probe_windows, FirstProbeStartsSocketsAndLoadsTheLibraryOnce) {
    if (IcmpDisabled()) {
        PELNOR_GTEST_NOT_THIS_RUN("icmp.dll is disabled in this run");
    }
    EXPECT_FALSE(IcmpLoaded());
    EXPECT_GE(EchoProbe("127.0.0.1", 2000), 0);
    EXPECT_EQ(socketsCount.starts, 2);
    EXPECT_EQ(socketsCount.active, 2);
    EXPECT_TRUE(IcmpLoaded());
    EXPECT_EQ(EchoProbeOutcome("127.0.0.1", 2000).failure, ProbeFailure::None);
    EXPECT_EQ(socketsCount.starts, 2);
}

TEST(probe_windows, FailedStartIsTriedAgainOnTheNextCall) {
    if (IcmpDisabled()) {
        PELNOR_GTEST_NOT_THIS_RUN("icmp.dll is disabled in this run");
    }
    socketsCount.failingStarts = 2;
    EXPECT_EQ(EchoProbe("127.0.0.1", 2000), -1);
    EXPECT_EQ(EchoProbe("127.0.0.1", 2000), -1);
    EXPECT_FALSE(IcmpLoaded());
    EXPECT_EQ(socketsCount.starts, 3);
    EXPECT_EQ(socketsCount.active, 1);

    EXPECT_GE(EchoProbe("127.0.0.1", 2000), 0);
    EXPECT_EQ(socketsCount.starts, 4);
    EXPECT_EQ(socketsCount.active, 2);
    EXPECT_TRUE(IcmpLoaded());
}

// Run with icmp.dll disabled (WINEDLLOVERRIDES=icmp=d): the start succeeds,
// the load fails, and every call gives -1 without starting again.
TEST(probe_windows, MissingLibraryGivesMinusOneOnEveryCall) {
    if (!IcmpDisabled()) {
        PELNOR_GTEST_NOT_THIS_RUN("needs icmp.dll disabled (WINEDLLOVERRIDES=icmp=d)");
    }
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(EchoProbe("127.0.0.1", 1000), -1);
    }
    EXPECT_EQ(socketsCount.starts, 2);
    EXPECT_EQ(socketsCount.active, 2);
    EXPECT_FALSE(IcmpLoaded());
}

TEST(probe_windows, LocalAddressListIsDottedAndAtMostTen) {
    const std::vector<std::string> addresses = LocalAddressList();
    EXPECT_LE(addresses.size(), static_cast<std::size_t>(MaxLocalAddresses));
    for (const std::string& address : addresses) {
        unsigned parts[4];
        char end;
        EXPECT_EQ(std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2],
                              &parts[3], &end),
                  4)
            << address;
    }
}

}  // namespace
}  // namespace pelnor
