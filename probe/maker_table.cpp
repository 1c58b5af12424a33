#include "probe/maker_table.h"

#include <algorithm>
#include <cstdint>

#include "probe/maker_table_data.h"

namespace pelnor {
namespace {

template <typename Prefix>
const char* Find(const detail::MakerBlocks<Prefix>& blocks, std::uint64_t prefix) {
    const auto found = std::lower_bound(blocks.prefixes.begin(), blocks.prefixes.end(), prefix);
    if (found == blocks.prefixes.end() || *found != prefix) {
        return nullptr;
    }
    return detail::MakerNamePool + blocks.names[found - blocks.prefixes.begin()];
}

}  // namespace

Maker LookUpMaker(const MacAddress& mac) {
    if (IsLocallyAdministered(mac)) {
        return {MakerKind::LocallyAdministered, {}};
    }
    std::uint64_t bits = 0;
    for (const std::uint8_t byte : mac) {
        bits = bits << 8 | byte;
    }
    const char* name = Find(detail::MakerBlocks36, bits >> 12);
    if (name == nullptr) {
        name = Find(detail::MakerBlocks28, bits >> 20);
    }
    if (name == nullptr) {
        name = Find(detail::MakerBlocks24, bits >> 24);
    }
    if (name == nullptr) {
        return {};
    }
    return {MakerKind::Registered, name};
}

}  // namespace pelnor
