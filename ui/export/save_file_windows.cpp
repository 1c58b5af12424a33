#include <windows.h>

#include <algorithm>
#include <string>

#include "core/text_codec_windows.h"
#include "ui/export/save_file.h"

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

}  // namespace

SaveOutcome SaveWhole(const std::filesystem::path& target, std::string_view bytes) {
    const std::wstring name = target.native();
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary =
            name + L".~" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(attempt);
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE &&
            (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100)) {
            return Failed(GetLastError());
        }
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
    if (written) {
        if (MoveFileExW(temporary.c_str(), name.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return {true, {}};
        }
        error = GetLastError();
    }
    DeleteFileW(temporary.c_str());
    return Failed(error);
}

}  // namespace pelnor::table
