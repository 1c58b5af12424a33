// The registries' blocks as the build generates them from ieee-data
// (maker_table_generator.cpp), for the lookup in maker_table.cpp only.
#pragma once

#include <cstdint>
#include <span>

namespace pelnor::detail {

// One registry size: the prefixes in ascending order, and for each the offset
// of its organisation's name in MakerNamePool.
template <typename Prefix>
struct MakerBlocks {
    std::span<const Prefix> prefixes;
    std::span<const std::uint32_t> names;
};

// Every name once, each ending with a zero byte; UTF-8.
extern const char MakerNamePool[];
extern const MakerBlocks<std::uint32_t> MakerBlocks24;  // MA-L
extern const MakerBlocks<std::uint32_t> MakerBlocks28;  // MA-M
extern const MakerBlocks<std::uint64_t> MakerBlocks36;  // MA-S and IAB

}  // namespace pelnor::detail
