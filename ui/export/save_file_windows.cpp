#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/text_codec_windows.h"
#include "ui/export/save_file.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor::table {
namespace {

SaveOutcome Failed(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason =
        length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    return {false, WideToUtf8(reason)};
}

// The full path behind \\?\, which the system takes past MAX_PATH.
std::wstring LongForm(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (size == 0) {
            return path;
        }
        const bool fits = size < full.size();
        full.resize(size);
        if (fits) {
            break;
        }
    }
    if (full.rfind(L"\\\\.\\", 0) == 0) {
        return full;
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// A short name of its own in the folder, so that a long name still has
// room for it. CREATE_NEW makes a guessed name harmless: it costs a try.
HANDLE CreateBeside(const std::wstring& folder, std::wstring& name) {
    unsigned long long seed = GetTickCount64() ^
                              (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                              reinterpret_cast<std::uintptr_t>(&name);
    static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        // A step of splitmix64 spreads the seed over the letters.
        seed += 0x9E3779B97F4A7C15ull;
        unsigned long long mixed = seed;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
        mixed ^= mixed >> 31;
        name = folder + L"\\.pelnor-";
        for (int i = 0; i < 6; ++i, mixed /= 36) {
            name += letters[mixed % 36];
        }
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) {
            return file;
        }
    }
}

// What a replacement must keep of an existing file.
struct Existing {
    // 0 where there is no such file.
    DWORD links = 0;
    DWORD attributes = 0;
};

Existing ExistingFile(const std::wstring& name) {
    const HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    Existing existing{1, 0};
    if (GetFileInformationByHandle(file, &information) != 0) {
        existing = {std::max<DWORD>(information.nNumberOfLinks, 1), information.dwFileAttributes};
    }
    CloseHandle(file);
    return existing;
}

bool Writable(const std::wstring& name) {
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace

SaveOutcome SaveWhole(const std::filesystem::path& target, std::string_view bytes) {
    const std::wstring name = LongForm(target.native());
    const std::size_t slash = name.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == name.size()) {
        return Failed(ERROR_INVALID_NAME);
    }
    const Existing existing = ExistingFile(name);
    // A replacement would leave the other names with the old bytes; writing
    // in place could leave a half-written file. Neither is done.
    if (existing.links > 1) {
        return {false, std::string(layout::HardLinkedFile)};
    }
    std::wstring temporary;
    const HANDLE file = CreateBeside(name.substr(0, slash), temporary);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The file could take the bytes, but not whole.
        if (existing.links == 1 && error == ERROR_ACCESS_DENIED && Writable(name)) {
            return {false, std::string(layout::FolderNotWritable)};
        }
        return Failed(error);
    }
    bool written = true;
    while (written && !bytes.empty()) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        written = WriteFile(file, bytes.data(), chunk, &done, nullptr) != 0;
        bytes.remove_prefix(done);
    }
    written = written && FlushFileBuffers(file) != 0;
    DWORD error = GetLastError();
    CloseHandle(file);
    // ReplaceFileW gives the new file the old one's attributes, ACL and
    // streams, and fails where it cannot; the attributes are also set here,
    // since wine's ReplaceFileW keeps none.
    const DWORD kept =
        existing.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (written && kept != 0 && SetFileAttributesW(temporary.c_str(), kept) == 0) {
        written = false;
        error = GetLastError();
    }
    if (written) {
        const bool placed =
            existing.links == 0
                ? MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) != 0
                : ReplaceFileW(name.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr) != 0;
        if (placed) {
            return {true, {}};
        }
        error = GetLastError();
        // The old file may be gone while the new one still has its
        // temporary name: then it is all there is, and takes the name or stays.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            if (MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
                return {true, {}};
            }
            if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
                return Failed(error);
            }
        }
    }
    DeleteFileW(temporary.c_str());
    return Failed(error);
}

}  // namespace pelnor::table
