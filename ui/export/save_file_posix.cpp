#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "ui/export/save_file.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor::table {
namespace {

SaveOutcome Failed(int error) {
    return {false, std::strerror(error)};
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// A short name of its own in the folder, so that a name or a path near the
// system's limit still has room for it.
int CreateBeside(int folder, mode_t mode, std::string& name) {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0;; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
            // O_EXCL keeps a guessable name safe; it only costs another try.
            auto now = static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            for (unsigned char& c : random) {
                c = static_cast<unsigned char>(now ^ static_cast<unsigned>(getpid()));
                now >>= 7;
            }
        }
        name = ".pelnor-";
        for (const unsigned char c : random) {
            name += letters[c % letters.size()];
        }
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt >= 100) {
            return fd;
        }
    }
}

// One of a file's extended attributes by name, or its list of names; empty
// with errno set when it cannot be read.
template <typename Read>
std::vector<char> ReadAttribute(Read read) {
    std::vector<char> value;
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return {};
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {
            return {};
        }
    }
}

// A file system without extended attributes has no ACL to keep either.
bool NoAttributesHere(int error) {
    return error == ENOTSUP || error == ENOSYS;
}

bool IsAcl(const char* name) {
    return std::strncmp(name, "system.", 7) == 0 && std::strstr(name, "acl") != nullptr;
}

// The extended attributes of the replaced file, its ACL among them. Losing an
// ACL could open the file to someone it was closed to, so that fails the
// save; any other attribute the saver may not read or set (a security label,
// say) is left out.
bool CopyAttributes(const char* from, int to) {
    errno = 0;
    const std::vector<char> names = ReadAttribute(
        [&](char* buffer, std::size_t size) { return listxattr(from, buffer, size); });
    if (names.empty()) {
        return errno == 0 || NoAttributesHere(errno);
    }
    for (const char* name = names.data(); name < names.data() + names.size();
         name += std::strlen(name) + 1) {
        errno = 0;
        const std::vector<char> value = ReadAttribute(
            [&](void* buffer, std::size_t size) { return getxattr(from, name, buffer, size); });
        const bool read = !value.empty() || errno == 0;
        if ((!read || fsetxattr(to, name, value.data(), value.size(), 0) != 0) && IsAcl(name)) {
            return false;
        }
    }
    return true;
}

// The new file takes the replaced one's owner (where the saver may give it),
// permission bits and extended attributes before any byte goes in.
bool KeepWhatItWas(const char* replaced, int to, const struct stat& was) {
    if ((was.st_uid != geteuid() || was.st_gid != getegid()) &&
        fchown(to, was.st_uid, was.st_gid) != 0) {
        // Another user's file: its group at least, where the saver is in it.
        static_cast<void>(fchown(to, static_cast<uid_t>(-1), was.st_gid));
    }
    // An ACL the folder passes on is not the replaced file's.
    if (fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA &&
        !NoAttributesHere(errno)) {
        return false;
    }
    return fchmod(to, was.st_mode & 07777) == 0 && CopyAttributes(replaced, to);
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

SaveOutcome SaveWhole(const std::filesystem::path& given, std::string_view bytes) {
    // Through a symbolic link the file it names is saved, and the link stays.
    std::filesystem::path target = given;
    std::error_code unresolved;
    if (std::filesystem::is_symlink(given, unresolved)) {
        std::filesystem::path real = std::filesystem::canonical(given, unresolved);
        if (!unresolved) {
            target = std::move(real);
        }
    }
    const std::string name = target.filename().string();
    if (name.empty()) {
        return Failed(EISDIR);
    }
    // Names relative to the folder: a long path never grows by the
    // temporary name.
    const std::filesystem::path parent = target.parent_path();
    const Descriptor folder(
        open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return Failed(errno);
    }
    struct stat was {};
    const bool replacing = fstatat(folder.get(), name.c_str(), &was, 0) == 0;
    if (!replacing && errno != ENOENT) {
        return Failed(errno);
    }
    if (replacing && S_ISREG(was.st_mode)) {
        // A rename would make the other names keep the old content; writing
        // in place could leave a half-written file. Neither is done.
        if (was.st_nlink > 1) {
            return {false, std::string(layout::HardLinkedFile)};
        }
        // Nor does a save do what writing to the file could not.
        if (faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
            return Failed(errno);
        }
    }
    std::string temporary;
    const int file = CreateBeside(folder.get(), replacing ? 0600 : 0666, temporary);
    if (file < 0) {
        const int error = errno;
        // The file could take the bytes, but not whole.
        if (replacing && S_ISREG(was.st_mode) && (error == EACCES || error == EPERM)) {
            return {false, std::string(layout::FolderNotWritable)};
        }
        return Failed(error);
    }
    bool written = (!replacing || KeepWhatItWas(target.c_str(), file, was)) &&
                   WriteAll(file, bytes) && fsync(file) == 0;
    int error = errno;
    // A full disk may show only when the file is closed.
    if (close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0) {
        // The new name reaches the disk with its folder.
        const Descriptor synced(openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (synced.get() >= 0) {
            fsync(synced.get());
        }
        return {true, {}};
    }
    if (written) {
        error = errno;
    }
    unlinkat(folder.get(), temporary.c_str(), 0);
    return Failed(error);
}

}  // namespace pelnor::table
