// The real window on a machine of the test's own whose host name resolves
// only to loopback, as Debian's installer leaves it: the window still
// presets the LAN of the default route's link.
#include <gtest/gtest.h>

#include <string>

#include "core/text_codec.h"
#include "testbed/lab.h"
#include "testbed/require.h"

namespace pelnor {
namespace {

TEST(DefaultRange, LanOfTheDefaultRouteOnADebianHost) {
    const lab::OwnHost host{"pelnor-debian", "127.0.1.1 pelnor-debian\n",
                            "link set lo up\n"
                            "link add lan type veth peer name peer\n"
                            "addr add 192.0.2.23/24 dev lan\n"
                            "link set lan up\nlink set peer up\n"
                            "route add default via 192.0.2.1\n",
                            2};
    std::string whyNot;
    // The driver only starts the window and closes it: nothing is pinged.
    const auto run = lab::RunAsOwnHost(host, {PELNOR_CLOSE_DRIVER, "idle", "-", "-", "0"}, &whyNot);
    if (!run) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot, whyNot);
    }
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const std::string shown =
        "shown " + Utf8ToText("本机IP：192.0.2.23") + " 192.0.2.1 192.0.2.255\n";
    EXPECT_NE(run->output.find(shown), std::string::npos) << run->output;
    EXPECT_NE(run->output.find("globals as the default range left them\n"), std::string::npos)
        << run->output;
}

}  // namespace
}  // namespace pelnor
