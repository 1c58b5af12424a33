// Folders that refuse a file, for the failure paths of saving: the calling
// thread moves into a mount namespace of its own (needs root), where a folder
// can be mounted read-only or as a small full tmpfs. The mounts vanish with
// the process and are never seen outside it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelnor::testing {

// Why the thread could not get a mount namespace of its own, or nothing.
inline std::optional<std::string> EnterOwnMountNamespace() {
    if (geteuid() != 0) {
        return "mount namespaces need root";
    }
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    }
    return std::nullopt;
}

inline bool MountReadOnly(const std::string& folder) {
    return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// A 64 KiB tmpfs, then filled to its last byte.
inline bool MountFull(const std::string& folder) {
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        return false;
    }
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    const bool full = errno == ENOSPC;
    close(fd);
    return full;
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pelnor::testing
