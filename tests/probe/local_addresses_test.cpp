// LocalAddressList on a machine of the test's own: a child with network,
// mount and UTS namespaces of its own gets a host name, a hosts file that
// says what the name resolves to, and the links and routes of the case.
#include "probe/local_addresses.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testbed/lab.h"
#include "testbed/require.h"

namespace pelnor {
namespace {

struct Machine {
    std::string name;
    lab::OwnHost host;
    std::vector<std::string> expected;
};

void PrintTo(const Machine& machine, std::ostream* os) {
    *os << machine.name;
}

class LocalAddresses : public ::testing::TestWithParam<Machine> {};

TEST_P(LocalAddresses, Listed) {
    std::string whyNot;
    const auto run = lab::RunAsOwnHost(GetParam().host, {PELNOR_LOCAL_ADDRESSES_PRINT}, &whyNot);
    if (!run) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot, whyNot);
    }
    ASSERT_EQ(run->exitCode, 0) << run->output;
    std::vector<std::string> lines;
    std::istringstream stream(run->output);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, GetParam().expected);
}

std::string HostsLines(const std::vector<std::string>& addresses, const std::string& name) {
    std::string hosts;
    for (const std::string& address : addresses) {
        hosts += address + " " + name + "\n";
    }
    return hosts;
}

// A veth pair, both ends up so that the first runs, the first with addresses.
std::string Pair(const std::string& name, const std::vector<std::string>& addresses) {
    std::string links = "link add " + name + "a type veth peer name " + name + "b\n";
    for (const std::string& address : addresses) {
        links += "addr add " + address + " dev " + name + "a\n";
    }
    return links + "link set " + name + "a up\nlink set " + name + "b up\n";
}

// A link that is up but not running: its peer is down, so it has no carrier.
const std::string NoCarrier =
    "link add nca type veth peer name ncb\naddr add 192.0.2.99/24 dev nca\nlink set nca up\n";

// Three LANs and a link-local address; the default route with the lowest
// metric that leads anywhere goes over the second LAN's link.
const std::string ThreeLans = "link set lo up\n" + Pair("v1", {"192.0.2.1/24", "169.254.7.7/16"}) +
                              Pair("v2", {"198.51.100.1/24"}) + Pair("v3", {"203.0.113.1/24"}) +
                              NoCarrier +
                              "route add default via 203.0.113.254 metric 200\n"
                              "route add default via 198.51.100.254 metric 100\n"
                              "route add unreachable default metric 50\n";

std::vector<std::string> Numbered(const std::string& prefix, int first, int last,
                                  const std::string& suffix = "") {
    std::vector<std::string> addresses;
    for (int i = first; i <= last; ++i) {
        addresses.push_back(prefix + std::to_string(i) + suffix);
    }
    return addresses;
}

// Out of order, with loopback and a repeat among them.
const std::vector<std::string> Twelve = {"192.0.2.12",   "192.0.2.3", "127.0.0.1", "192.0.2.3",
                                         "198.51.100.7", "192.0.2.1", "192.0.2.2", "192.0.2.200",
                                         "192.0.2.4",    "192.0.2.5", "192.0.2.6", "192.0.2.7"};

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalAddresses,
    ::testing::Values(
        // Debian's installer maps the host name to 127.0.1.1.
        Machine{"LoopbackNameGivesTheInterfacesDefaultRouteFirst",
                {"pelnor-debian", "127.0.1.1 pelnor-debian\n", ThreeLans, 6},
                {"198.51.100.1", "192.0.2.1", "203.0.113.1", "169.254.7.7"}},
        Machine{"LoopbackNameWithoutOtherAddressesStays",
                {"pelnor-debian", "127.0.1.1 pelnor-debian\n",
                 "link set lo up\n" + Pair("v1", {}) + NoCarrier, 2},
                {"127.0.1.1"}},
        Machine{"UnresolvableNameGivesTheFirstTenInterfaceAddresses",
                {"pelnor-nobody", "127.0.0.1 localhost\n",
                 Pair("v1", Numbered("10.1.0.", 1, 12, "/24")), 2},
                Numbered("10.1.0.", 1, 10)},
        Machine{"UnresolvableNameWithoutInterfacesGivesNothing",
                {"pelnor-nobody", "127.0.0.1 localhost\n", "link set lo up\n"},
                {}},
        Machine{
            "LanNameKeepsTheResolverOrder",
            {"pelnor-lan", HostsLines({"192.0.2.23", "127.0.0.1", "198.51.100.7"}, "pelnor-lan"),
             Pair("v1", {"203.0.113.5/24"}) + "route add default via 203.0.113.254\n", 2},
            {"192.0.2.23", "127.0.0.1", "198.51.100.7"}},
        Machine{"MoreThanTenResolvedGiveTheFirstTen",
                {"pelnor-many", HostsLines(Twelve, "pelnor-many"), ThreeLans, 6},
                {Twelve.begin(), Twelve.begin() + 10}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pelnor
