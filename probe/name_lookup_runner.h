// Looks up the names of many addresses in the background, a bounded number
// at once, for a window that shows them as they come. The window's thread
// is woken through a callback and takes the results; cancelling (a new sweep,
// the window closing) starts no lookup after it and never waits: a system
// lookup already running finishes on its own thread, holding only state that
// it shares with the runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace pelnor {

struct FoundName {
    std::uint32_t address = 0;  // network byte order
    std::string name;           // UTF-8; empty when the address has none
};

class NameLookupRunner {
  public:
    // One address's lookup; LookUpName unless a test gives another.
    using Lookup = std::function<std::string(std::uint32_t address, std::stop_token stop)>;
    // Called on a worker thread when results have come to an empty queue.
    // It must only wake the window's thread (post a message, queue a call):
    // it runs under the runner's lock and must not call the runner.
    using Wake = std::function<void()>;

    // Lookups mostly wait on the network, so more than the processors.
    static constexpr int DefaultWorkers = 16;

    // Starts at once. addresses: network byte order.
    NameLookupRunner(std::vector<std::uint32_t> addresses, Wake wake, Lookup lookup = {},
                     int workers = DefaultWorkers);
    // Cancels, without waiting for the lookups that are running.
    ~NameLookupRunner();
    NameLookupRunner(const NameLookupRunner&) = delete;
    NameLookupRunner& operator=(const NameLookupRunner&) = delete;

    // Once it returns, no lookup starts, none is delivered and wake is not
    // called again.
    void Cancel();
    // The results that came since the last call, in the order they came.
    std::vector<FoundName> TakeResults();
    // Every address has its result (taken or not); never after a cancel
    // that came first.
    bool Finished() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace pelnor
