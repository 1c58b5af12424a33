// A neighbour table that a test fills, for sweeps with details that read no
// kernel table; it counts its calls, so that a test sees one open a sweep.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "ui/details/host_details.h"

namespace pelnor::testing {

class FakeNeighbours final : public details::NeighbourPort {
  public:
    // The entry that reads of address give from now on.
    void Set(std::uint32_t address, NeighbourEntry entry) { entries_[address] = entry; }

    void Open(std::uint32_t firstAddress) override { opened.push_back(firstAddress); }
    NeighbourEntry Read(std::uint32_t address) override {
        ++reads;
        const auto found = entries_.find(address);
        return found == entries_.end() ? NeighbourEntry{} : found->second;
    }
    void Close() override { ++closes; }

    std::vector<std::uint32_t> opened;
    int reads = 0;
    int closes = 0;

  private:
    std::map<std::uint32_t, NeighbourEntry> entries_;
};

// The network-byte-order value of a dotted address that a test writes.
inline std::uint32_t AddressOf(const char* text) {
    return details::AddressOfText(text).value();
}

}  // namespace pelnor::testing
