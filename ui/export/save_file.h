// A file written whole or not at all: the bytes go to a new file beside the
// target, reach the disk, and only then take the target's name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pelnor::table {

struct SaveOutcome {
    bool saved = false;
    // On failure the system's reason, in UTF-8.
    std::string reason;
};

// On failure nothing is left beside the target, and an existing target is
// unchanged.
SaveOutcome SaveWhole(const std::filesystem::path& target, std::string_view bytes);

}  // namespace pelnor::table
