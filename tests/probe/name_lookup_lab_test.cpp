// Name lookups against name services of the lab's hosts namespace, from the
// scan namespace with a resolver that asks only the lab:
//   10.77.0.1  a name server, and known to it as "ns.lab"
//   10.77.0.2  multicast DNS only          10.77.0.3  NetBIOS only
//   10.77.0.4  no name at all, its 5353 and 137 listening but never answering
//   10.77.0.6  a name server that answers "no such name" after 300 ms
//   10.77.0.9  multicast DNS that sends junk of 1600 and 9500 bytes first
//   10.77.0.10 multicast DNS whose answer is 4000 bytes, its PTR last
//   10.77.0.11 NetBIOS, its name in code page 936
// 10.77.0.12 and above are silent: their packets vanish.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "probe/name_lookup.h"
#include "probe/name_lookup_runner.h"
#include "testbed/lab.h"
#include "testbed/name_responders.h"

namespace pelnor {
namespace {

using lab::Lab;
using lab::NameResponder;
using lab::NameService;
using lab::Ns;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string NameServer = lab::HostAddress(1);
const std::string MdnsHost = lab::HostAddress(2);
const std::string NetbiosHost = lab::HostAddress(3);
const std::string Nameless = lab::HostAddress(4);
const std::string SlowNameServer = lab::HostAddress(6);
const std::string JunkFirstHost = lab::HostAddress(9);
const std::string LongAnswerHost = lab::HostAddress(10);
const std::string OemNetbiosHost = lab::HostAddress(11);
const std::string SilentNameServer = lab::HostAddress(200);

// Each host of the lab that has a name, and the name it shows.
const std::map<std::string, std::string> HostNames = {
    {MdnsHost, "小明的手机.local"},      {NetbiosHost, "DESKTOP-LAB"},
    {JunkFirstHost, "after-junk.local"}, {LongAnswerHost, "long-answer.local"},
    {OemNetbiosHost, "小明的电脑"},
};

std::uint32_t Address(const std::string& dotted) {
    return inet_addr(dotted.c_str());
}

class NameLookupLab : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (Lab::Available()) {
            return;
        }
        lab_ = Lab::Create({11}, &error_);
        if (!lab_) {
            return;
        }
        const lab::NameResponderOptions services[] = {
            {NameService::Dns, NameServer, {{NameServer, "ns.lab"}}},
            {NameService::Dns, SlowNameServer, {}, 300},
            {NameService::Mdns, MdnsHost, {{MdnsHost, "小明的手机.local"}}},
            {NameService::Netbios, NetbiosHost, {{NetbiosHost, "DESKTOP-LAB"}}},
            {NameService::Mdns, Nameless, {}},
            {NameService::Netbios, Nameless, {}},
            {NameService::Mdns,
             JunkFirstHost,
             {{JunkFirstHost, "after-junk.local"}},
             0,
             {1600, 9500}},
            {NameService::Mdns,
             LongAnswerHost,
             {{LongAnswerHost, "long-answer.local"}},
             0,
             {},
             4000},
            {NameService::Netbios,
             OemNetbiosHost,
             {{OemNetbiosHost, "\xD0\xA1\xC3\xF7\xB5\xC4\xB5\xE7\xC4\xD4"}}},
        };
        for (const auto& service : services) {
            auto responder = NameResponder::Start(*lab_, Ns::Hosts, service, &error_);
            if (!responder) {
                lab_.reset();
                return;
            }
            responders_.push_back(std::move(responder));
        }
    }
    static void TearDownTestSuite() {
        responders_.clear();
        lab_.reset();
    }

    void SetUp() override {
        if (auto why = Lab::Available()) {
            GTEST_SKIP() << *why;
        }
        ASSERT_TRUE(lab_) << error_;
    }

    static const NameResponder& Dns() { return *responders_[0]; }
    static const NameResponder& SlowDns() { return *responders_[1]; }
    static const NameResponder& NamelessMdns() { return *responders_[4]; }
    static const NameResponder& NamelessNetbios() { return *responders_[5]; }

    static void WithResolver(const std::string& nameServer, const std::function<void()>& fn) {
        std::string error;
        if (!lab::RunWithOwnResolver(*lab_, nameServer, fn, &error)) {
            ADD_FAILURE() << error;
        }
    }

    static std::unique_ptr<Lab> lab_;
    static std::string error_;
    static std::vector<std::unique_ptr<NameResponder>> responders_;
};

std::unique_ptr<Lab> NameLookupLab::lab_;
std::string NameLookupLab::error_;
std::vector<std::unique_ptr<NameResponder>> NameLookupLab::responders_;

TEST_F(NameLookupLab, EachWayGivesItsName) {
    const struct {
        std::string address;
        std::string name;
    } cases[] = {
        {NameServer, "ns.lab"},
        {MdnsHost, "小明的手机.local"},
        {NetbiosHost, "DESKTOP-LAB"},
        {Nameless, ""},
        // Junk, or a datagram longer than any answer, ends no wait.
        {JunkFirstHost, "after-junk.local"},
        // Longer than an Ethernet frame, as mDNS answers may be.
        {LongAnswerHost, "long-answer.local"},
        // As Chinese Windows sends its name.
        {OemNetbiosHost, "小明的电脑"},
        {lab::HostAddress(5), ""},   // on, but nothing listens: port unreachable
        {lab::HostAddress(20), ""},  // silent
    };
    std::vector<int> asked;
    for (const auto& c : cases) {
        asked.push_back(Dns().QueriesAbout(c.address));
    }
    const int mdnsAsked = NamelessMdns().Queries();
    const int netbiosAsked = NamelessNetbios().Queries();
    WithResolver(NameServer, [&] {
        for (const auto& c : cases) {
            EXPECT_EQ(LookUpName(Address(c.address), {}), c.name) << c.address;
        }
    });
    // The name server was asked once about each; the host itself only where
    // it had no name.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Dns().QueriesAbout(cases[i].address) - asked[i], 1) << cases[i].address;
    }
    EXPECT_EQ(NamelessMdns().Queries() - mdnsAsked, 1);
    EXPECT_EQ(NamelessNetbios().Queries() - netbiosAsked, 1);
}

// A name server that never answers holds each lookup about a second, and the
// host's own queries half a second: 255 addresses end well within a minute.
TEST_F(NameLookupLab, LookupOf255AddressesWithoutNameServerEnds) {
    std::vector<std::uint32_t> addresses;
    for (int last = 1; last <= 255; ++last) {
        addresses.push_back(Address("10.77.0." + std::to_string(last)));
    }
    std::vector<FoundName> found;
    const auto start = Clock::now();
    WithResolver(SilentNameServer, [&] {
        std::mutex mutex;
        std::condition_variable woken;
        bool wake = false;
        NameLookupRunner runner(addresses, [&] {
            const std::lock_guard lock(mutex);
            wake = true;
            woken.notify_one();
        });
        while (!runner.Finished() && Clock::now() - start < 120s) {
            std::unique_lock lock(mutex);
            woken.wait_for(lock, 1s, [&] { return wake; });
            wake = false;
            lock.unlock();
            for (FoundName& name : runner.TakeResults()) {
                found.push_back(std::move(name));
            }
        }
        for (FoundName& name : runner.TakeResults()) {
            found.push_back(std::move(name));
        }
    });
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, 60) << "the lookups of 255 addresses took " << seconds << " s";
    ASSERT_EQ(found.size(), 255u);
    for (const FoundName& name : found) {
        std::string expected;
        for (const auto& [address, hostName] : HostNames) {
            if (name.address == Address(address)) {
                expected = hostName;
            }
        }
        EXPECT_EQ(name.name, expected) << name.address;
    }
}

// Cancelled while the name server holds the second address: the lookup
// running may finish, but asks the host nothing, and no further address is
// asked about.
TEST_F(NameLookupLab, CancelStartsNoFurtherQuery) {
    const std::vector<std::string> order = {MdnsHost, Nameless, lab::HostAddress(7),
                                            lab::HostAddress(8)};
    std::vector<std::uint32_t> addresses;
    for (const std::string& address : order) {
        addresses.push_back(Address(address));
    }
    std::vector<int> asked;
    for (const std::string& address : order) {
        asked.push_back(SlowDns().QueriesAbout(address));
    }
    const int mdnsAsked = NamelessMdns().Queries();
    const int netbiosAsked = NamelessNetbios().Queries();
    WithResolver(SlowNameServer, [&] {
        auto mutex = std::make_shared<std::mutex>();
        auto changed = std::make_shared<std::condition_variable>();
        auto woken = std::make_shared<int>(0);
        auto running = std::make_shared<int>(0);
        NameLookupRunner runner(
            addresses,
            [=] {
                const std::lock_guard lock(*mutex);
                ++*woken;
                changed->notify_all();
            },
            [=](std::uint32_t address, std::stop_token stop) {
                {
                    const std::lock_guard lock(*mutex);
                    ++*running;
                }
                std::string name = LookUpName(address, stop);
                const std::lock_guard lock(*mutex);
                --*running;
                changed->notify_all();
                return name;
            },
            1);
        std::unique_lock lock(*mutex);
        ASSERT_TRUE(changed->wait_for(lock, 10s, [&] { return *woken > 0; }));
        lock.unlock();
        runner.Cancel();
        lock.lock();
        ASSERT_TRUE(changed->wait_for(lock, 10s, [&] { return *running == 0; }));
        EXPECT_EQ(*woken, 1);
        lock.unlock();
        const auto results = runner.TakeResults();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "小明的手机.local");
    });
    // A query sent before the lookup returned has reached its responder by now.
    std::this_thread::sleep_for(100ms);
    const int expected[] = {1, -1, 0, 0};  // -1: it may have started before the cancel
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int count = SlowDns().QueriesAbout(order[i]) - asked[i];
        if (expected[i] < 0) {
            EXPECT_LE(count, 1) << order[i];
        } else {
            EXPECT_EQ(count, expected[i]) << order[i];
        }
    }
    EXPECT_EQ(NamelessMdns().Queries(), mdnsAsked);
    EXPECT_EQ(NamelessNetbios().Queries(), netbiosAsked);
}

}  // namespace
}  // namespace pelnor
