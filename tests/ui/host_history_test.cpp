// What changed at each address since the last sweep that reached it: the
// comparison, on records made by hand, and the texts that tell of it.
#include "ui/details/host_history.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testbed/fake_neighbours.h"
#include "ui/details/detail_texts.h"

namespace pelnor::details {
namespace {

using testing::AddressOf;

constexpr MacAddress Cisco{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};
constexpr MacAddress Other{0x00, 0x00, 0x0C, 0xAA, 0xBB, 0xCC};

// One address as a sweep reached it.
struct Reached {
    const char* address;
    bool answered;
    std::optional<MacAddress> mac;
};

std::vector<HostDetails> Sweep(const std::vector<Reached>& reached) {
    std::vector<HostDetails> hosts;
    for (const Reached& r : reached) {
        HostDetails host;
        host.address = AddressOf(r.address);
        host.echoAnswered = r.answered;
        if (r.mac) {
            host.neighbour = NeighbourEntry{NeighbourState::Reachable, true, *r.mac, 0};
        }
        hosts.push_back(host);
    }
    return hosts;
}

TEST(HostHistory, ComparesEveryAddressThatBothSweepsReached) {
    const struct {
        const char* what;
        // Each recorded in turn; the changes are those of the last.
        std::vector<std::vector<Reached>> sweeps;
        bool compared;
        std::vector<std::pair<const char*, Change>> changes;
    } cases[] = {
        {"first sweep", {{{"10.0.0.1", true, Cisco}, {"10.0.0.2", false, {}}}}, false, {}},
        {"new",
         {{{"10.0.0.5", false, {}}}, {{"10.0.0.5", true, Cisco}}},
         true,
         {{"10.0.0.5", Change::New}}},
        {"new without a MAC",
         {{{"10.0.0.5", false, {}}}, {{"10.0.0.5", true, {}}}},
         true,
         {{"10.0.0.5", Change::New}}},
        {"gone",
         {{{"10.0.0.7", true, Cisco}}, {{"10.0.0.7", false, {}}}},
         true,
         {{"10.0.0.7", Change::Gone}}},
        {"moved",
         {{{"10.0.0.9", true, Cisco}}, {{"10.0.0.9", true, Other}}},
         true,
         {{"10.0.0.9", Change::Moved}}},
        {"unknown MAC before", {{{"10.0.0.9", true, {}}}, {{"10.0.0.9", true, Other}}}, true, {}},
        {"unknown MAC now", {{{"10.0.0.9", true, Cisco}}, {{"10.0.0.9", true, {}}}}, true, {}},
        {"another MAC on a silent address",
         {{{"10.0.0.9", false, Cisco}}, {{"10.0.0.9", false, Other}}},
         true,
         {}},
        {"unchanged", {{{"10.0.0.3", true, Cisco}}, {{"10.0.0.3", true, Cisco}}}, true, {}},
        {"another /24",
         {{{"10.0.1.5", true, Cisco}}, {{"10.0.0.5", false, {}}, {"10.0.0.6", true, Other}}},
         false,
         {}},
        {"the first /24 again after another",
         {{{"10.0.1.5", true, Cisco}}, {{"10.0.0.5", false, {}}}, {{"10.0.1.5", false, {}}}},
         true,
         {{"10.0.1.5", Change::Gone}}},
        {"stopped sweep: only what it reached",
         {{{"10.0.0.1", true, Cisco}, {"10.0.0.2", true, {}}, {"10.0.0.3", true, {}}},
          {{"10.0.0.1", true, Cisco}, {"10.0.0.2", false, {}}}},
         true,
         {{"10.0.0.2", Change::Gone}}},
        {"after a stopped sweep, the rest against what it did not reach",
         {{{"10.0.0.1", true, Cisco}, {"10.0.0.2", true, {}}, {"10.0.0.3", true, {}}},
          {{"10.0.0.1", true, Cisco}},
          {{"10.0.0.1", true, Cisco}, {"10.0.0.2", true, {}}, {"10.0.0.3", false, {}}}},
         true,
         {{"10.0.0.3", Change::Gone}}},
        {"in address order",
         {{{"10.0.0.200", false, {}}, {"10.0.0.30", true, Cisco}, {"10.0.0.4", false, {}}},
          {{"10.0.0.200", true, {}}, {"10.0.0.30", false, {}}, {"10.0.0.4", true, {}}}},
         true,
         {{"10.0.0.4", Change::New}, {"10.0.0.30", Change::Gone}, {"10.0.0.200", Change::New}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostHistory history;
        for (const auto& sweep : c.sweeps) {
            history.BeginSweep();
            history.Record(Sweep(sweep));
        }
        EXPECT_EQ(history.Compared(), c.compared);
        std::vector<std::pair<std::string, Change>> found;
        for (const HostChange& change : history.Changes()) {
            found.emplace_back(AddressText(change.address), change.change);
        }
        // No sweep runs: a row shows the last comparison's change.
        testing::FakeNeighbours none;
        const SweepDetails idle(none);
        std::vector<std::pair<std::string, Change>> expected;
        for (const auto& [address, change] : c.changes) {
            expected.emplace_back(address, change);
            EXPECT_EQ(ChangeAt(history, idle, AddressOf(address)).change, change);
        }
        EXPECT_EQ(found, expected);
        // An address without a change, or not reached, reads as none.
        EXPECT_EQ(history.ChangeOf(AddressOf("10.9.9.9")), nullptr);
        if (c.sweeps.size() == 1) {
            EXPECT_EQ(ChangesNote(history), "");
        }
    }
}

TEST(HostHistory, AGoneHostKeepsItsLastMacMakerAndName) {
    HostHistory history;
    history.Record(Sweep({{"10.0.0.7", true, Cisco}, {"10.0.0.8", true, {}}}));
    history.SetName(AddressOf("10.0.0.7"), "printer.lab");
    history.BeginSweep();
    history.Record(Sweep({{"10.0.0.7", false, {}}, {"10.0.0.8", false, {}}}));
    // Only the one with a known MAC can be woken.
    const std::vector<GoneHost> gone = history.GoneHosts();
    ASSERT_EQ(gone.size(), 1U);
    EXPECT_EQ(gone[0].address, AddressOf("10.0.0.7"));
    EXPECT_EQ(gone[0].mac, Cisco);
    EXPECT_EQ(gone[0].maker, "Cisco Systems, Inc");
    EXPECT_EQ(gone[0].name, "printer.lab");
    EXPECT_EQ(history.Counts().gone, 2U);
    // A new sweep begins with no comparison.
    history.BeginSweep();
    EXPECT_TRUE(history.GoneHosts().empty());
    EXPECT_FALSE(history.Compared());
}

TEST(HostHistory, WhileASweepRunsARowComparesWithTheResultBeforeIt) {
    testing::FakeNeighbours neighbours;
    neighbours.Set(AddressOf("10.0.0.9"), {NeighbourState::Reachable, true, Other, 0});
    HostHistory history;
    history.Record(Sweep({{"10.0.0.9", true, Cisco}}));
    SweepDetails sweep(neighbours);
    sweep.BeginSweep();
    history.BeginSweep();
    sweep.AfterProbe("10.0.0.9", Clock::now(), true);
    EXPECT_EQ(ChangeAt(history, sweep, AddressOf("10.0.0.9")).change, Change::Moved);
    sweep.EndSweep();
    EXPECT_EQ(ChangeAt(history, sweep, AddressOf("10.0.0.9")).change, Change::None);
    history.Record(sweep.Hosts());
    EXPECT_EQ(ChangeAt(history, sweep, AddressOf("10.0.0.9")).change, Change::Moved);
}

TEST(DetailTexts, ChangesInTheColumnTheTipAndTheNote) {
    HostHistory history;
    // .2 and .3 new; .7 gone with its MAC; .8 gone, its MAC unknown; .9 moved.
    const std::vector<Reached> first = {{"10.0.0.2", false, {}},
                                        {"10.0.0.3", false, {}},
                                        {"10.0.0.7", true, Cisco},
                                        {"10.0.0.8", true, {}},
                                        {"10.0.0.9", true, Cisco}};
    const std::vector<Reached> second = {{"10.0.0.2", true, {}},
                                         {"10.0.0.3", true, Other},
                                         {"10.0.0.7", false, {}},
                                         {"10.0.0.8", false, {}},
                                         {"10.0.0.9", true, Other}};
    history.Record(Sweep(first));
    history.SetName(AddressOf("10.0.0.7"), "printer.lab");
    history.BeginSweep();
    history.Record(Sweep(second));
    EXPECT_EQ(ChangesNote(history),
              "与上次搜索相比：新增 2 台（10.0.0.2、10.0.0.3），不再应答 2 台（10.0.0.7 "
              "00:00:0C:12:34:56、10.0.0.8），MAC已变化 1 台（10.0.0.9）。");

    const HostChange* gone = history.ChangeOf(AddressOf("10.0.0.7"));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(InfoTip(nullptr, gone),
              "变化：不再应答（上次：00:00:0C:12:34:56，Cisco Systems, Inc，printer.lab）");
    EXPECT_EQ(InfoTip(nullptr, history.ChangeOf(AddressOf("10.0.0.8"))), "变化：不再应答");
    EXPECT_EQ(InfoTip(nullptr, history.ChangeOf(AddressOf("10.0.0.2"))),
              "变化：新增（上次搜索时未应答）");
    HostDetails now;
    now.address = AddressOf("10.0.0.9");
    now.echoAnswered = true;
    now.neighbour = NeighbourEntry{NeighbourState::Reachable, true, Other, 0};
    const HostChange* moved = history.ChangeOf(now.address);
    EXPECT_EQ(InfoTip(&now, moved),
              "MAC地址：00:00:0C:AA:BB:CC\n厂商：Cisco Systems, Inc\n"
              "变化：MAC已变化（上次：00:00:0C:12:34:56，Cisco Systems, Inc；这次："
              "00:00:0C:AA:BB:CC，Cisco Systems, Inc）");
    EXPECT_EQ(DetailCells(&now, moved)[3], "MAC已变化");
    EXPECT_EQ(DetailCells(nullptr, gone)[3], "不再应答");
    EXPECT_EQ(DetailCells(&now)[3], "");

    // More than ten of a kind: the first ten, and the rest said to be more.
    HostHistory many;
    std::vector<std::string> addresses;
    for (int last = 1; last <= 12; ++last) {
        addresses.push_back("10.0.0." + std::to_string(last));
    }
    std::vector<Reached> on;
    std::vector<Reached> off;
    for (const std::string& address : addresses) {
        on.push_back({address.c_str(), true, {}});
        off.push_back({address.c_str(), false, {}});
    }
    many.Record(Sweep(on));
    many.BeginSweep();
    many.Record(Sweep(off));
    EXPECT_EQ(ChangesNote(many),
              "与上次搜索相比：新增 0 台，不再应答 12 台（10.0.0.1、10.0.0.2、10.0.0.3、10.0.0.4、"
              "10.0.0.5、10.0.0.6、10.0.0.7、10.0.0.8、10.0.0.9、10.0.0.10等），MAC已变化 0 台。");
}

}  // namespace
}  // namespace pelnor::details
