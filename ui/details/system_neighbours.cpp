#include <algorithm>
#include <memory>

#include "ui/details/host_details.h"

namespace pelnor::details {
namespace {

class SystemNeighbours final : public NeighbourPort {
  public:
    void Open(std::uint32_t firstAddress) override {
        reader_ = std::make_unique<NeighbourReader>(firstAddress);
    }
    NeighbourEntry Read(std::uint32_t address) override {
        return reader_ ? reader_->Read(address) : NeighbourEntry{};
    }
    void ReadAll(std::span<const std::uint32_t> addresses,
                 std::span<NeighbourEntry> entries) override {
        if (reader_) {
            reader_->ReadAll(addresses, entries);
        } else {
            std::fill(entries.begin(), entries.end(), NeighbourEntry{});
        }
    }
    void Close() override { reader_.reset(); }

  private:
    std::unique_ptr<NeighbourReader> reader_;
};

}  // namespace

NeighbourPort& SystemNeighbourPort() {
    static SystemNeighbours port;
    return port;
}

}  // namespace pelnor::details
