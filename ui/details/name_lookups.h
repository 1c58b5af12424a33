// The names of the listed hosts, looked up in the background only when the
// user asks, and kept with the sweep's details as they come.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "probe/name_lookup_runner.h"
#include "ui/details/host_details.h"

namespace pelnor::details {

class NameLookups {
  public:
    // lookup: LookUpName unless a test gives another.
    explicit NameLookups(SweepDetails& details, NameLookupRunner::Lookup lookup = {});

    // Cancels a lookup that runs and starts one for addresses (network byte
    // order). wake runs on a worker thread and must only wake the window's
    // thread, which then calls Collect.
    void Start(std::vector<std::uint32_t> addresses, NameLookupRunner::Wake wake);
    // Started, and neither finished nor cancelled.
    bool Running() const { return runner_ != nullptr; }
    // No lookup starts after it, and wake is not called again.
    void Cancel();
    // Keeps the names that came since the last call; gives their addresses,
    // whose rows need showing again.
    std::vector<std::uint32_t> Collect();

  private:
    SweepDetails& details_;
    NameLookupRunner::Lookup lookup_;
    std::unique_ptr<NameLookupRunner> runner_;
};

}  // namespace pelnor::details
