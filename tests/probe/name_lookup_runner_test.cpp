// The background runner with lookups that the test gives: what runs at once,
// what comes, and what a cancel leaves. Shared by the Linux and the Windows
// tests.
#include "probe/name_lookup_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "probe/name_lookup.h"

namespace pelnor {
namespace {

using namespace std::chrono_literals;

// What the lookups saw; shared with them, as they may outlive the test's
// runner.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostAtOnce = 0;
    int started = 0;
    int returned = 0;
    int wakes = 0;
    bool open = true;  // while false, lookups wait
    std::vector<bool> stopSeen;

    template <typename Ready>
    bool WaitFor(Ready ready) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, ready);
    }
    void Set(bool isOpen) {
        const std::lock_guard lock(mutex);
        open = isOpen;
        changed.notify_all();
    }
};

NameLookupRunner::Lookup Counting(std::shared_ptr<Seen> seen) {
    return [seen](std::uint32_t address, std::stop_token stop) {
        std::unique_lock lock(seen->mutex);
        ++seen->started;
        seen->mostAtOnce = std::max(seen->mostAtOnce, ++seen->running);
        seen->changed.notify_all();
        seen->changed.wait(lock, [&] { return seen->open; });
        --seen->running;
        ++seen->returned;
        seen->stopSeen.push_back(stop.stop_requested());
        seen->changed.notify_all();
        return address % 3 == 0 ? std::string() : "host-" + std::to_string(address);
    };
}

NameLookupRunner::Wake Waking(std::shared_ptr<Seen> seen) {
    // Called under the runner's lock; takes only the test's.
    return [seen] {
        const std::lock_guard lock(seen->mutex);
        ++seen->wakes;
        seen->changed.notify_all();
    };
}

std::vector<std::uint32_t> Addresses(std::uint32_t count) {
    std::vector<std::uint32_t> addresses(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        addresses[i] = i + 1;
    }
    return addresses;
}

TEST(NameLookupRunner, EveryAddressOnceAtMostWorkersAtOnce) {
    auto seen = std::make_shared<Seen>();
    seen->open = false;
    NameLookupRunner runner(Addresses(50), Waking(seen), Counting(seen), 4);
    // All four run before any returns; no fifth starts meanwhile.
    ASSERT_TRUE(seen->WaitFor([&] { return seen->running == 4; }));
    seen->Set(true);
    std::vector<FoundName> found;
    while (found.size() < 50) {
        ASSERT_TRUE(seen->WaitFor([&] { return seen->wakes > 0; }));
        {
            const std::lock_guard lock(seen->mutex);
            seen->wakes = 0;
        }
        for (FoundName& name : runner.TakeResults()) {
            found.push_back(std::move(name));
        }
    }
    EXPECT_TRUE(runner.Finished());
    EXPECT_EQ(seen->mostAtOnce, 4);
    std::set<std::uint32_t> addresses;
    for (const FoundName& name : found) {
        addresses.insert(name.address);
        EXPECT_EQ(name.name, name.address % 3 == 0 ? "" : "host-" + std::to_string(name.address));
    }
    EXPECT_EQ(addresses.size(), 50u);
}

TEST(NameLookupRunner, NoAddressesIsFinishedAtOnce) {
    auto seen = std::make_shared<Seen>();
    NameLookupRunner runner({}, Waking(seen), Counting(seen));
    EXPECT_TRUE(runner.Finished());
    EXPECT_TRUE(runner.TakeResults().empty());
    EXPECT_EQ(seen->wakes, 0);
}

// The two lookups running at the cancel finish and see it; nothing starts,
// comes or wakes after it.
TEST(NameLookupRunner, CancelStartsNothingAndDeliversNothing) {
    auto seen = std::make_shared<Seen>();
    seen->open = false;
    NameLookupRunner runner(Addresses(20), Waking(seen), Counting(seen), 2);
    ASSERT_TRUE(seen->WaitFor([&] { return seen->running == 2; }));
    runner.Cancel();
    seen->Set(true);
    ASSERT_TRUE(seen->WaitFor([&] { return seen->returned == 2; }));
    EXPECT_EQ(seen->started, 2);
    EXPECT_EQ(seen->stopSeen, std::vector<bool>(2, true));
    EXPECT_TRUE(runner.TakeResults().empty());
    EXPECT_EQ(seen->wakes, 0);
    EXPECT_FALSE(runner.Finished());
}

// The runner goes (the window closes) while a lookup hangs: it does not wait,
// and the lookup that ends later touches only what it shares.
TEST(NameLookupRunner, GoesWithoutWaitingForARunningLookup) {
    auto seen = std::make_shared<Seen>();
    seen->open = false;
    auto runner = std::make_unique<NameLookupRunner>(Addresses(3), Waking(seen), Counting(seen), 1);
    ASSERT_TRUE(seen->WaitFor([&] { return seen->running == 1; }));
    runner.reset();
    seen->Set(true);
    ASSERT_TRUE(seen->WaitFor([&] { return seen->returned == 1; }));
    EXPECT_EQ(seen->started, 1);
    EXPECT_EQ(seen->wakes, 0);
}

// Cancelled before it starts, a lookup asks nobody and holds nothing.
TEST(NameLookup, StoppedBeforeItStartsAsksNothing) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(LookUpName(0x0100007f, stop.get_token()), "");
}

}  // namespace
}  // namespace pelnor
