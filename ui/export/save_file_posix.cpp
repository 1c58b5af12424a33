#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ui/export/save_file.h"

namespace pelnor::table {
namespace {

SaveOutcome Failed(int error) {
    return {false, std::strerror(error)};
}

// A name of its own beside the target, made with the user's file mode.
int OpenBeside(const std::filesystem::path& target, std::string& name) {
    for (int attempt = 0;; ++attempt) {
        name = target.string() + ".~" + std::to_string(getpid()) + "." + std::to_string(attempt);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt >= 100) {
            return fd;
        }
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

SaveOutcome SaveWhole(const std::filesystem::path& target, std::string_view bytes) {
    std::string temporary;
    const int fd = OpenBeside(target, temporary);
    if (fd < 0) {
        return Failed(errno);
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    // A full disk may show only when the file is closed.
    if (close(fd) != 0 && written) {
        error = errno;
    } else if (written && rename(temporary.c_str(), target.c_str()) == 0) {
        // The new name reaches the disk with its folder.
        const std::filesystem::path folder = target.parent_path();
        const int dir =
            open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
        return {true, {}};
    } else if (written) {
        error = errno;
    }
    unlink(temporary.c_str());
    return Failed(error);
}

}  // namespace pelnor::table
