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
// unchanged. The new file keeps the replaced one's permission bits, owner
// (where the saver may give it), ACL and other attributes; on Linux, through
// a symbolic link the file it names is saved. A file with other hard links,
// or one in a folder that takes no new file, is not replaced: a rename would
// cut its links, and writing in place could leave it half written.
SaveOutcome SaveWhole(const std::filesystem::path& target, std::string_view bytes);

}  // namespace pelnor::table
