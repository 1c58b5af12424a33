#include "ui/details/name_lookups.h"

#include <utility>

namespace pelnor::details {

NameLookups::NameLookups(SweepDetails& details, NameLookupRunner::Lookup lookup)
    : details_(details), lookup_(std::move(lookup)) {}

void NameLookups::Start(std::vector<std::uint32_t> addresses, NameLookupRunner::Wake wake) {
    Cancel();
    if (addresses.empty()) {
        return;
    }
    runner_ = std::make_unique<NameLookupRunner>(std::move(addresses), std::move(wake), lookup_);
}

void NameLookups::Cancel() {
    if (runner_ != nullptr) {
        runner_->Cancel();
        runner_.reset();
    }
}

std::vector<std::uint32_t> NameLookups::Collect() {
    std::vector<std::uint32_t> found;
    const auto keep = [&] {
        for (FoundName& result : runner_->TakeResults()) {
            found.push_back(result.address);
            details_.SetName(result.address, std::move(result.name));
        }
    };
    if (runner_ == nullptr) {
        return found;
    }
    keep();
    // Once finished, every result has been delivered: the last ones may have
    // come after the first take, and no wake follows them.
    if (runner_->Finished()) {
        keep();
        runner_.reset();
    }
    return found;
}

}  // namespace pelnor::details
