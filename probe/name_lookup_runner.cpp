#include "probe/name_lookup_runner.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "probe/name_lookup.h"

namespace pelnor {

// Owned by the runner and by every worker, so that a worker finishing after
// the runner (and the window) has gone touches only this.
struct NameLookupRunner::Shared {
    std::vector<std::uint32_t> addresses;
    Lookup lookup;
    std::stop_source stop;
    std::atomic<std::size_t> next{0};

    mutable std::mutex mutex;
    Wake wake;  // emptied by Cancel
    std::vector<FoundName> results;
    std::size_t delivered = 0;

    void Work() {
        const std::stop_token token = stop.get_token();
        while (!token.stop_requested()) {
            const std::size_t index = next.fetch_add(1);
            if (index >= addresses.size()) {
                return;
            }
            Deliver({addresses[index], lookup(addresses[index], token)});
        }
    }

    void Deliver(FoundName found) {
        const std::lock_guard lock(mutex);
        if (stop.stop_requested()) {
            return;
        }
        results.push_back(std::move(found));
        ++delivered;
        if (results.size() == 1 && wake) {
            wake();
        }
    }
};

NameLookupRunner::NameLookupRunner(std::vector<std::uint32_t> addresses, Wake wake, Lookup lookup,
                                   int workers)
    : shared_(std::make_shared<Shared>()) {
    shared_->addresses = std::move(addresses);
    shared_->wake = std::move(wake);
    shared_->lookup = lookup ? std::move(lookup) : [](std::uint32_t address, std::stop_token stop) {
        return LookUpName(address, std::move(stop));
    };
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)),
                                             shared_->addresses.size());
    std::size_t started = 0;
    for (; started < count; ++started) {
        try {
            std::thread([shared = shared_] { shared->Work(); }).detach();
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: see below
        }
    }
    if (started == 0) {
        // No thread at all: every address ends without a name rather than
        // never.
        for (const std::uint32_t address : shared_->addresses) {
            shared_->Deliver({address, {}});
        }
    }
}

NameLookupRunner::~NameLookupRunner() {
    Cancel();
}

void NameLookupRunner::Cancel() {
    const std::lock_guard lock(shared_->mutex);
    shared_->stop.request_stop();
    shared_->wake = nullptr;
}

std::vector<FoundName> NameLookupRunner::TakeResults() {
    const std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->results, {});
}

bool NameLookupRunner::Finished() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->delivered == shared_->addresses.size();
}

}  // namespace pelnor
