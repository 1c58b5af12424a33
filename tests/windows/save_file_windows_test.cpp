// Saving a file whole through the Win32 calls: over a file, which keeps its
// attributes; past MAX_PATH; and not over a file that a replacement would
// change or that may not be written.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/text_codec_windows.h"
#include "ui/export/save_file.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor::table {
namespace {

// Paths of any length.
std::wstring Long(const std::wstring& path) {
    return L"\\\\?\\" + path;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD done = 0;
    EXPECT_NE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr), 0);
    CloseHandle(file);
}

std::string FileBytes(const std::wstring& path) {
    const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(none)";
    }
    std::string bytes(4096, '\0');
    DWORD done = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
    bytes.resize(done);
    return bytes;
}

// The names in a folder, files and folders, in the order found.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Long(folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return names;
}

// Removes the tree the test made, read-only files too.
void RemoveTree(const std::wstring& folder) {
    for (const std::wstring& name : NamesIn(folder)) {
        const std::wstring path = Long(folder + L"\\" + name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            RemoveTree(folder + L"\\" + name);
        } else {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    }
    RemoveDirectoryW(Long(folder).c_str());
}

class SaveWholeWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temporary[MAX_PATH] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH, temporary), 0u);
        folder_ =
            std::wstring(temporary) + L"pelnor-save-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_NE(CreateDirectoryW(folder_.c_str(), nullptr), 0) << GetLastError();
    }
    void TearDown() override { RemoveTree(folder_); }
    std::wstring folder_;
};

// The replaced file's attributes stay, as ReplaceFileW gives them.
TEST_F(SaveWholeWindows, ReplacingKeepsTheAttributes) {
    const std::wstring target = folder_ + L"\\hosts.csv";
    WriteFileBytes(target, "old");
    ASSERT_NE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    const SaveOutcome outcome = SaveWhole(target, "new");
    EXPECT_TRUE(outcome.saved) << outcome.reason;
    EXPECT_EQ(FileBytes(target), "new");
    EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::wstring>{L"hosts.csv"});
}

// The temporary name does not grow from the target's: a name of 250
// characters (of the system's 255) and a path past MAX_PATH save and save over.
TEST_F(SaveWholeWindows, LongNamesAndPathsSave) {
    const std::wstring wide = folder_ + L"\\wide";
    ASSERT_NE(CreateDirectoryW(wide.c_str(), nullptr), 0) << GetLastError();
    std::wstring deep = folder_;
    while (deep.size() < 1000) {
        deep += L"\\" + std::wstring(200, L'd');
        ASSERT_NE(CreateDirectoryW(Long(deep).c_str(), nullptr), 0) << GetLastError();
    }
    const std::pair<std::wstring, std::wstring> cases[] = {
        {wide, std::wstring(246, L'n') + L".csv"},
        {deep, L"h.csv"},
    };
    for (const auto& [where, name] : cases) {
        SCOPED_TRACE(where.size() + 1 + name.size());
        const std::wstring target = where + L"\\" + name;
        ASSERT_GT(target.size(), static_cast<std::size_t>(MAX_PATH));
        for (const char* bytes : {"old", "new"}) {
            const SaveOutcome outcome = SaveWhole(target, bytes);
            EXPECT_TRUE(outcome.saved) << outcome.reason;
        }
        EXPECT_EQ(FileBytes(target), "new");
        EXPECT_EQ(NamesIn(where), std::vector<std::wstring>{name});
    }
}

// A hard-linked file is not replaced, since its other names would keep the
// old bytes, and a read-only one is not either; both keep their bytes and
// nothing is left beside them.
TEST_F(SaveWholeWindows, FilesThatCannotBeReplacedKeepTheirBytes) {
    const std::wstring linked = folder_ + L"\\linked.csv";
    const std::wstring readOnly = folder_ + L"\\read-only.csv";
    WriteFileBytes(linked, "old");
    ASSERT_NE(CreateHardLinkW((folder_ + L"\\other.csv").c_str(), linked.c_str(), nullptr), 0)
        << GetLastError();
    WriteFileBytes(readOnly, "old");
    ASSERT_NE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const std::vector<std::wstring> before = NamesIn(folder_);
    const std::pair<std::wstring, std::string> cases[] = {
        {linked, std::string(layout::HardLinkedFile)},
        {readOnly, ""},
    };
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(WideToUtf8(target));
        const SaveOutcome outcome = SaveWhole(target, "new");
        EXPECT_FALSE(outcome.saved);
        if (reason.empty()) {
            EXPECT_FALSE(outcome.reason.empty()) << "the system's reason";
        } else {
            EXPECT_EQ(outcome.reason, reason);
        }
        EXPECT_EQ(FileBytes(target), "old");
        EXPECT_EQ(NamesIn(folder_), before);
    }
}

}  // namespace
}  // namespace pelnor::table
