// A test's own folder: made new under the temporary folder, and removed with
// what it holds when the test ends. Only a folder that this object made is
// ever removed, so a test that skips or fails before it made one removes
// nothing, and no empty or relative path can reach the removal.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace pelnor::testing {

// Removes folder and everything in it, but only an absolute path to a folder
// (never the root); false when it refused or failed.
inline bool RemoveFolderTree(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !folder.is_absolute() || folder == folder.root_path() ||
        !std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) {
        return false;
    }
    std::filesystem::remove_all(folder, error);
    return !error;
}

class ScratchFolder {
  public:
    // "<temporary folder>/<prefix>XXXXXX"; Made() tells whether it was.
    explicit ScratchFolder(std::string_view prefix) {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error || !base.is_absolute()) {
            base = "/tmp";
        }
        std::string name = (base / prefix).string() + "XXXXXX";
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name;
        }
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            RemoveFolderTree(path_);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    // Empty when nothing was made.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace pelnor::testing
