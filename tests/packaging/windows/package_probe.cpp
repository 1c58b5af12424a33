// Reads what the package tests check through the Win32 API, under wine:
//   window NAME SECONDS   waits for a visible top-level window of a process
//                         whose program file is NAME; prints its title
//   close NAME SECONDS    closes that window and waits for the process to end
//   ping NAME HOST        pings HOST once from that window of pelnor.exe and
//                         prints the status line when the series has ended;
//                         0 when it reports an answer
//   save NAME HOST        sweeps HOST alone from that window of pelnor.exe,
//                         opens 另存为 from the host list's menu as the
//                         keyboard would and cancels the save dialog; 0 when
//                         the dialog opened
//   version FILE          prints the version resource's strings
//   icons FILE            prints the number of icons in FILE
//   shortcut FILE.lnk     prints the shortcut's target, arguments, working
//                         folder, icon and description
// Answers are lines of UTF-8 "key<TAB>value"; the exit status is 0 when the
// thing asked for was there.
#include <windows.h>
// These need windows.h first.
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "core/text_codec_windows.h"
#include "scan/texts.h"
#include "testbed/win32/described_controls.h"
#include "ui/layout/layout.h"

namespace {

void Print(const std::wstring& key, const std::wstring& value) {
    const std::wstring line = key + L"\t" + value + L"\n";
    const std::string bytes = pelnor::WideToUtf8(line);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

std::wstring BaseName(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

struct Search {
    const wchar_t* programName;
    HWND window = nullptr;
    DWORD processId = 0;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) {
        return TRUE;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return TRUE;
    }
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, path, &length) &&
                       _wcsicmp(BaseName(path).c_str(), search.programName) == 0;
    CloseHandle(process);
    if (!named) {
        return TRUE;
    }
    search.window = window;
    search.processId = processId;
    return FALSE;
}

Search WaitForWindow(const wchar_t* programName, const wchar_t* seconds) {
    Search search{programName};
    const DWORD deadline = GetTickCount() + 1000 * static_cast<DWORD>(_wtoi(seconds));
    for (;;) {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (search.window != nullptr || static_cast<LONG>(GetTickCount() - deadline) > 0) {
            return search;
        }
        Sleep(100);
    }
}

int ShowWindowFound(const wchar_t* programName, const wchar_t* seconds) {
    const Search search = WaitForWindow(programName, seconds);
    if (search.window == nullptr) {
        Print(L"window", L"(none)");
        return 1;
    }
    wchar_t text[256] = L"";
    GetWindowTextW(search.window, text, 256);
    Print(L"window", text);
    GetClassNameW(search.window, text, 256);
    Print(L"class", text);
    return 0;
}

int CloseWindowFound(const wchar_t* programName, const wchar_t* seconds) {
    const Search search = WaitForWindow(programName, seconds);
    if (search.window == nullptr) {
        Print(L"closed", L"(no window)");
        return 1;
    }
    const HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, search.processId);
    PostMessageW(search.window, WM_CLOSE, 0, 0);
    DWORD exitCode = STILL_ACTIVE;
    const bool ended = process != nullptr && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process, &exitCode);
    if (process != nullptr) {
        CloseHandle(process);
    }
    Print(L"closed", ended ? std::to_wstring(exitCode) : L"(still running)");
    return ended ? 0 : 1;
}

std::wstring TextOf(HWND control) {
    wchar_t text[256] = L"";
    SendMessageTimeoutW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                        10000, nullptr);
    return text;
}

void SetText(HWND control, const std::wstring& text) {
    SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                        10000, nullptr);
}

int PingFrom(const wchar_t* programName, const wchar_t* host) {
    const Search search = WaitForWindow(programName, L"60");
    const auto control = [&](pelnor::Control name) {
        return pelnor::win32::DescribedControl(search.window, pelnor::layout::MainWindow,
                                               pelnor::NameOf(name));
    };
    const HWND status = control(pelnor::Control::在线主机数);
    if (search.window == nullptr || status == nullptr) {
        Print(L"status", L"(no window)");
        return 1;
    }
    SetText(control(pelnor::Control::网络地址), host);
    SetText(control(pelnor::Control::连通次数), L"1");
    // Blank first, so that the series' own texts are told from the start's.
    SetText(status, L"");
    PostMessageW(control(pelnor::Control::Ping), BM_CLICK, 0, 0);
    const std::wstring running = pelnor::Utf8ToWide(pelnor::texts::Pinging.substr(0, 12));
    std::wstring text;
    for (int tries = 0; tries < 300; ++tries) {
        text = TextOf(status);
        if (!text.empty() && text.rfind(running, 0) != 0) {
            break;
        }
        Sleep(100);
    }
    Print(L"status", text);
    return text.rfind(pelnor::Utf8ToWide(pelnor::texts::DoneBefore), 0) == 0 ? 0 : 1;
}

// The first visible top-level window of class CLASS in process PROCESS,
// waited for up to five seconds.
HWND WaitForClass(DWORD process, const wchar_t* windowClass) {
    struct Wanted {
        DWORD process;
        const wchar_t* windowClass;
        HWND found = nullptr;
    } wanted{process, windowClass};
    const auto visit = [](HWND window, LPARAM parameter) -> BOOL {
        auto& wanted = *reinterpret_cast<Wanted*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = L"";
        GetClassNameW(window, name, 64);
        if (owner != wanted.process || !IsWindowVisible(window) ||
            _wcsicmp(name, wanted.windowClass) != 0) {
            return TRUE;
        }
        wanted.found = window;
        return FALSE;
    };
    for (int tries = 0; tries < 50 && wanted.found == nullptr; ++tries) {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&wanted));
        if (wanted.found == nullptr) {
            Sleep(100);
        }
    }
    return wanted.found;
}

int OpenSaveDialog(const wchar_t* programName, const wchar_t* host) {
    const Search search = WaitForWindow(programName, L"60");
    const auto control = [&](pelnor::Control name) {
        return pelnor::win32::DescribedControl(search.window, pelnor::layout::MainWindow,
                                               pelnor::NameOf(name));
    };
    const HWND list = control(pelnor::Control::列表);
    const HWND start = control(pelnor::Control::搜索);
    if (search.window == nullptr || list == nullptr || start == nullptr) {
        Print(L"dialog", L"(no list)");
        return 1;
    }
    // 另存为 needs the rows of a sweep.
    unsigned parts[4] = {};
    swscanf(host, L"%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    const LPARAM address = MAKEIPADDRESS(parts[0], parts[1], parts[2], parts[3]);
    for (const pelnor::Control box : {pelnor::Control::起始地址, pelnor::Control::终止地址}) {
        SendMessageTimeoutW(control(box), IPM_SETADDRESS, 0, address, SMTO_NORMAL, 10000, nullptr);
    }
    PostMessageW(start, BM_CLICK, 0, 0);
    for (int tries = 0; tries < 300; ++tries) {
        Sleep(100);
        DWORD_PTR rows = 0;
        SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &rows);
        if (rows > 0 && IsWindowEnabled(start)) {
            break;
        }
    }
    // The menu as the Menu key opens it; its loop takes the access key from
    // the thread's queue.
    PostMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    if (WaitForClass(search.processId, L"#32768") == nullptr) {
        Print(L"dialog", L"(no menu)");
        return 1;
    }
    PostMessageW(list, WM_CHAR, L's', 0);
    const HWND dialog = WaitForClass(search.processId, L"#32770");
    if (dialog == nullptr) {
        Print(L"dialog", L"(none)");
        return 1;
    }
    wchar_t title[256] = L"";
    GetWindowTextW(dialog, title, 256);
    Print(L"dialog", title);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
}

int ShowVersion(const wchar_t* file) {
    const DWORD size = GetFileVersionInfoSizeW(file, nullptr);
    std::string data(size, '\0');
    if (size == 0 || !GetFileVersionInfoW(file, 0, size, data.data())) {
        Print(L"version", L"(none)");
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        Print(L"FixedFileVersion", std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                       std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                       std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                                       std::to_wstring(LOWORD(fixed->dwFileVersionLS)));
    }
    struct Translation {
        WORD language, codePage;
    }* translations = nullptr;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation)) {
        return 1;
    }
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations->language,
             translations->codePage);
    for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion",
                               L"FileDescription", L"CompanyName", L"LegalCopyright"}) {
        wchar_t* value = nullptr;
        if (VerQueryValueW(data.data(), (std::wstring(block) + key).c_str(),
                           reinterpret_cast<void**>(&value), &length)) {
            Print(key, value);
        }
    }
    return 0;
}

int ShowIcons(const wchar_t* file) {
    const UINT count = ExtractIconExW(file, -1, nullptr, nullptr, 0);
    Print(L"icons", std::to_wstring(count));
    return count > 0 ? 0 : 1;
}

int ShowShortcut(const wchar_t* file) {
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    int status = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file, STGM_READ))) {
        wchar_t text[INFOTIPSIZE];
        int index = 0;
        if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) {
            Print(L"target", text);
        }
        if (SUCCEEDED(link->GetArguments(text, INFOTIPSIZE))) {
            Print(L"arguments", text);
        }
        if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) {
            Print(L"workdir", text);
        }
        if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &index))) {
            Print(L"icon", std::wstring(text) + L"," + std::to_wstring(index));
        }
        if (SUCCEEDED(link->GetDescription(text, INFOTIPSIZE))) {
            Print(L"description", text);
        }
        status = 0;
    } else {
        Print(L"shortcut", L"(unreadable)");
    }
    if (persist != nullptr) {
        persist->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    CoUninitialize();
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring order = argc > 1 ? argv[1] : L"";
    if (argc == 4 && order == L"window") {
        return ShowWindowFound(argv[2], argv[3]);
    }
    if (argc == 4 && order == L"close") {
        return CloseWindowFound(argv[2], argv[3]);
    }
    if (argc == 4 && order == L"ping") {
        return PingFrom(argv[2], argv[3]);
    }
    if (argc == 4 && order == L"save") {
        return OpenSaveDialog(argv[2], argv[3]);
    }
    if (argc == 3 && order == L"version") {
        return ShowVersion(argv[2]);
    }
    if (argc == 3 && order == L"icons") {
        return ShowIcons(argv[2]);
    }
    if (argc == 3 && order == L"shortcut") {
        return ShowShortcut(argv[2]);
    }
    Print(L"usage",
          L"window|close NAME SECONDS, ping NAME HOST, save NAME HOST, version|icons FILE, "
          L"shortcut FILE.lnk");
    return 2;
}
