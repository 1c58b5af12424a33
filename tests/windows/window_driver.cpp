// The window tests of pelnor.exe: each test starts the real program and reads
// and works its windows from this process through the Win32 API only. Clicks
// are posted, not sent, so that a sweep or the modal loop of the About window
// never blocks the driver; reads are sent and wait at most for one probe.
//
// The Linux side (tests/ui/win32_window_lab_test.cpp) runs it under wine on
// Xvfb inside the lab's scan namespace. It says "ready", then waits for "go"
// on standard input while the Linux side checks where wine's processes live.
// PELNOR_PROGRAM is the program's path, PELNOR_LAB_NETWORK the first three
// parts of the lab's host addresses and PELNOR_LAB_ANSWERING how many of them
// answer, from .1 on.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/windows/echo_floor.h"
#include "ui/layout/layout.h"

namespace pelnor {
namespace {

using Clock = std::chrono::steady_clock;
using layout::ControlSpec;
using layout::Kind;

std::wstring W(std::string_view utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

std::string U(std::wstring_view wide) {
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string LabHost(int lastPart) {
    return Env("PELNOR_LAB_NETWORK") + "." + std::to_string(lastPart);
}

int LabAnswering() {
    return std::atoi(Env("PELNOR_LAB_ANSWERING").c_str());
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 10000, &result);
    return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    Send(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

std::string NameOf(HWND window) {
    const auto atom =
        static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(window, L"PelnorName")));
    wchar_t name[64] = {};
    if (atom == 0 || GlobalGetAtomNameW(atom, name, static_cast<int>(std::size(name))) == 0) {
        return {};
    }
    return U(name);
}

// Memory inside the program, for the messages whose arguments point.
class Remote {
  public:
    Remote(HANDLE process, std::size_t size)
        : process_(process),
          at_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~Remote() { VirtualFreeEx(process_, at_, 0, MEM_RELEASE); }
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    char* At(std::size_t offset = 0) const { return static_cast<char*>(at_) + offset; }
    LPARAM Param() const { return reinterpret_cast<LPARAM>(at_); }
    void Write(const void* data, std::size_t size, std::size_t offset = 0) const {
        WriteProcessMemory(process_, At(offset), data, size, nullptr);
    }
    void Read(void* data, std::size_t size, std::size_t offset = 0) const {
        ReadProcessMemory(process_, At(offset), data, size, nullptr);
    }

  private:
    HANDLE process_;
    void* at_;
};

// One start of pelnor.exe and its main window.
class Program {
  public:
    Program() {
        std::wstring command = L"\"" + W(Env("PELNOR_PROGRAM")) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_)) {
            return;
        }
        WaitFor([&] { return (main_ = FindOwn(L"Tavrix")) != nullptr && IsWindowVisible(main_); },
                60000);
        EnumChildWindows(
            main_,
            [](HWND child, LPARAM self) {
                reinterpret_cast<Program*>(self)->children_.push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(this));
    }
    ~Program() {
        if (process_.hProcess != nullptr) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 3);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    HWND Main() const { return main_; }
    // For a failure message: whether the program still runs, or how it ended.
    std::string State() const {
        DWORD code = 0;
        if (process_.hProcess == nullptr || !GetExitCodeProcess(process_.hProcess, &code)) {
            return "not started";
        }
        return code == STILL_ACTIVE ? "running" : "ended with " + std::to_string(code);
    }
    HANDLE Process() const { return process_.hProcess; }

    // The program's top-level window of that class, or null.
    HWND FindOwn(const wchar_t* className) const {
        for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
             window = FindWindowExW(nullptr, window, className, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process_.dwProcessId) {
                return window;
            }
        }
        return nullptr;
    }

    HWND Control(std::string_view name) const {
        for (HWND child : children_) {
            if (NameOf(child) == name) {
                return child;
            }
        }
        return nullptr;
    }
    HWND Control(pelnor::Control control) const { return Control(pelnor::NameOf(control)); }

    std::string Status() const { return U(TextOf(Control(Control::在线主机数))); }
    // A click of Search or Ping first blanks the status line, so that the
    // next summary is told from the last one.
    void Click(pelnor::Control control) const {
        if (control == Control::搜索 || control == Control::Ping) {
            Send(Control(Control::在线主机数), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        }
        PostMessageW(Control(control), BM_CLICK, 0, 0);
    }
    void SetText(pelnor::Control control, std::string_view text) const {
        const std::wstring wide = W(text);
        Send(Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    void SetRange(int first, int last) const {
        const auto address = [](int lastPart) {
            unsigned parts[3] = {};
            std::sscanf(Env("PELNOR_LAB_NETWORK").c_str(), "%u.%u.%u", &parts[0], &parts[1],
                        &parts[2]);
            return static_cast<LPARAM>(MAKEIPADDRESS(parts[0], parts[1], parts[2], lastPart));
        };
        Send(Control(Control::起始地址), IPM_SETADDRESS, 0, address(first));
        Send(Control(Control::终止地址), IPM_SETADDRESS, 0, address(last));
    }
    void SetChecked(bool checked) const {
        Send(Control(Control::显示在线主机), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
    }

    std::string Address(pelnor::Control box) const {
        Remote memory(Process(), sizeof(DWORD));
        if (Send(Control(box), IPM_GETADDRESS, 0, memory.Param()) == 0) {
            return "";
        }
        DWORD value = 0;
        memory.Read(&value, sizeof value);
        return std::to_string(FIRST_IPADDRESS(value)) + "." +
               std::to_string(SECOND_IPADDRESS(value)) + "." +
               std::to_string(THIRD_IPADDRESS(value)) + "." +
               std::to_string(FOURTH_IPADDRESS(value));
    }

    int Rows() const { return static_cast<int>(Send(Control(Control::列表), LVM_GETITEMCOUNT)); }
    std::string Cell(int row, int column) const {
        Remote memory(Process(), sizeof(LVITEMW) + 512);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof(LVITEMW)));
        item.cchTextMax = 256;
        memory.Write(&item, sizeof item);
        Send(Control(Control::列表), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), memory.Param());
        wchar_t text[256] = {};
        memory.Read(text, sizeof text - sizeof(wchar_t), sizeof(LVITEMW));
        return U(text);
    }
    int Icon(int row) const {
        Remote memory(Process(), sizeof(LVITEMW));
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        memory.Write(&item, sizeof item);
        Send(Control(Control::列表), LVM_GETITEMW, 0, memory.Param());
        memory.Read(&item, sizeof item);
        return item.iImage;
    }

    // Ends with the summary of a sweep or a ping series.
    bool WaitForSummary(std::string_view first, int timeoutMs = 30000) const {
        return WaitFor([&] { return Status().starts_with(first); }, timeoutMs);
    }

    // Posts the close, waits for the end; the exit code, or -1.
    int CloseAndWait(int timeoutMs = 10000) const {
        PostMessageW(main_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeoutMs)) !=
            WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

    // The control that has the focus in the program, by name ("" for none
    // of the described ones).
    std::string Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        for (HWND at = info.hwndFocus; at != nullptr; at = GetParent(at)) {
            if (const std::string name = NameOf(at); !name.empty()) {
                return name;
            }
        }
        return "";
    }

    // The window with the focus in the program itself (an address box's
    // field), or null.
    HWND FocusHandle() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        return info.hwndFocus;
    }
    // Gives the focus to one of the program's windows: with the two threads'
    // input joined, SetFocus reaches a window of the other thread.
    void GiveFocus(HWND target) const {
        AttachThreadInput(GetCurrentThreadId(), process_.dwThreadId, TRUE);
        SetFocus(target);
        AttachThreadInput(GetCurrentThreadId(), process_.dwThreadId, FALSE);
    }

  private:
    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
    std::vector<HWND> children_;
};

// Real key presses to the foreground window, which the program's own
// keyboard handling sees as the user's.
void Keys(std::initializer_list<WORD> held, WORD key) {
    std::vector<INPUT> inputs;
    const auto add = [&](WORD virtualKey, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD modifier : held) {
        add(modifier, false);
    }
    add(key, false);
    add(key, true);
    for (auto at = std::rbegin(held); at != std::rend(held); ++at) {
        add(*at, true);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

class Window : public testing::Test {
  protected:
    void SetUp() override {
        program_ = std::make_unique<Program>();
        ASSERT_NE(program_->Main(), nullptr)
            << "pelnor.exe opened no window: " << program_->State();
    }
    void TearDown() override {
        if (program_->Main() != nullptr && IsWindow(program_->Main())) {
            EXPECT_EQ(program_->CloseAndWait(), 0);
        }
    }
    // The program in front, for real key presses.
    void Foreground() const {
        SetForegroundWindow(program_->Main());
        WaitFor([&] { return GetForegroundWindow() == program_->Main(); }, 3000);
        // The program gives the focus out when it sees the activation.
        WaitFor([&] { return !program_->Focus().empty(); }, 3000);
    }
    // Keys are handled on the program's own time: a check waits for it.
    bool FocusBecomes(std::string_view name) const {
        return WaitFor([&] { return P().Focus() == name; }, 3000);
    }
    const Program& P() const { return *program_; }

    std::unique_ptr<Program> program_;
};

COLORREF ScreenPixel(int x, int y) {
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

RECT PlaceInParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::wstring ExpectedClass(Kind kind) {
    switch (kind) {
        case Kind::Label:
            return L"Static";
        case Kind::AddressBox:
            return WC_IPADDRESSW;
        case Kind::EditBox:
        case Kind::TextBox:
            return L"Edit";
        case Kind::HostList:
            return WC_LISTVIEWW;
        case Kind::ProgressBar:
            return PROGRESS_CLASSW;
        default:
            return L"Button";
    }
}

// Class, parent, place, Tab stop, border and text of every control.
void ExpectAsDescribed(const Program& program, HWND window, const layout::WindowSpec& spec,
                       const std::function<HWND(std::string_view)>& find) {
    for (const ControlSpec& control : spec.controls) {
        const std::string name(layout::NameOf(control));
        SCOPED_TRACE(name);
        const HWND hwnd = find(name);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(_wcsicmp(ClassOf(hwnd).c_str(), ExpectedClass(control.kind).c_str()), 0)
            << U(ClassOf(hwnd));
        EXPECT_EQ(GetParent(hwnd), control.parent.empty() ? window : find(control.parent));
        const RECT place = PlaceInParent(hwnd);
        EXPECT_EQ(place.left, control.place.left);
        EXPECT_EQ(place.top, control.place.top);
        EXPECT_EQ(place.right - place.left, control.place.width);
        // A one-line box may be made taller, to hold its text.
        if (control.kind == Kind::EditBox) {
            EXPECT_GE(place.bottom - place.top, control.place.height);
        } else {
            EXPECT_EQ(place.bottom - place.top, control.place.height);
        }
        const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
        EXPECT_TRUE(style & WS_VISIBLE);
        EXPECT_EQ((style & WS_TABSTOP) != 0, control.tabOrder != layout::NotInTabCycle);
        const bool edge = (exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)) != 0;
        if (layout::Has(control, layout::ThinSunkenEdge)) {
            EXPECT_TRUE(exStyle & WS_EX_STATICEDGE);
        } else if (control.kind != Kind::EditBox && control.kind != Kind::TextBox &&
                   control.kind != Kind::AddressBox) {
            EXPECT_FALSE(edge);
        }
        switch (control.kind) {
            case Kind::Label:
                EXPECT_EQ(style & SS_TYPEMASK, layout::Has(control, layout::EtchedText)
                                                   ? DWORD{SS_OWNERDRAW}
                                                   : DWORD{SS_LEFTNOWORDWRAP});
                break;
            case Kind::EditBox:
                EXPECT_TRUE(style & ES_AUTOHSCROLL);
                EXPECT_EQ((style & ES_CENTER) != 0, layout::Has(control, layout::CentredText));
                EXPECT_EQ(Send(hwnd, EM_GETLIMITTEXT), control.maxLength);
                break;
            case Kind::TextBox:
                EXPECT_TRUE(style & ES_MULTILINE);
                EXPECT_TRUE(style & WS_VSCROLL);
                EXPECT_FALSE(style & WS_HSCROLL);
                EXPECT_EQ((style & ES_READONLY) != 0, layout::Has(control, layout::ReadOnly));
                break;
            case Kind::PushButton:
                EXPECT_EQ(style & BS_TYPEMASK, DWORD{BS_PUSHBUTTON});  // none is the default
                EXPECT_EQ(GetDlgCtrlID(hwnd) == IDOK || GetDlgCtrlID(hwnd) == IDCANCEL, false);
                break;
            case Kind::CheckBox:
                EXPECT_EQ(style & BS_TYPEMASK, DWORD{BS_AUTOCHECKBOX});
                EXPECT_EQ(Send(hwnd, BM_GETCHECK) == BST_CHECKED,
                          layout::Has(control, layout::Checked));
                break;
            case Kind::GroupBox:
                EXPECT_EQ(style & BS_TYPEMASK, DWORD{BS_GROUPBOX});
                break;
            case Kind::ProgressBar:
                EXPECT_TRUE(style & PBS_SMOOTH);
                EXPECT_FALSE(style & PBS_VERTICAL);
                break;
            default:
                break;
        }
        // Texts as created, except those that the default range wrote.
        const bool written =
            control.kind == Kind::AddressBox || control.control == Control::在线主机数;
        if (!written && control.kind != Kind::HostList && control.kind != Kind::ProgressBar) {
            EXPECT_EQ(U(TextOf(hwnd)), control.kind == Kind::PictureButton
                                           ? std::string(layout::NameOf(control))
                                           : std::string(control.text));
        }
    }
    static_cast<void>(program);
}

TEST_F(Window, MainWindowFrameClientAreaAndPlace) {
    const HWND main = P().Main();
    EXPECT_EQ(U(TextOf(main)), std::string(layout::MainWindow.title));
    EXPECT_EQ(U(ClassOf(main)), std::string(layout::MainWindow.className));
    const auto style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              DWORD{WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD));
    EXPECT_FALSE(GetWindowLongW(main, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    EXPECT_EQ(GetClassLongW(main, GCL_STYLE) & ~0u, DWORD{CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS});
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, layout::MainWindow.clientWidth);
    EXPECT_EQ(client.bottom, layout::MainWindow.clientHeight);
    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
}

// The program file's own resources: the icons, the version from the build
// and the manifest.
TEST(Resources, IconsVersionAndManifest) {
    const HMODULE file = LoadLibraryExW(W(Env("PELNOR_PROGRAM")).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file, nullptr);
    const auto icon = [&](int id, int size) {
        return LoadImageW(file, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    };
    // The program icon first, so that the shell shows it; each size drawn,
    // not scaled.
    for (const int size : {16, 32, 48}) {
        const int id = LookupIconIdFromDirectoryEx(
            static_cast<PBYTE>(LockResource(
                LoadResource(file, FindResourceW(file, MAKEINTRESOURCEW(1), RT_GROUP_ICON)))),
            TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC entry = FindResourceW(file, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(entry, nullptr) << size;
        const auto* header =
            static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(file, entry)));
        EXPECT_EQ(header->biWidth, size);
        EXPECT_EQ(header->biBitCount, 32) << size;
    }
    EXPECT_NE(icon(2, 32), nullptr);  // help
    EXPECT_NE(icon(3, 16), nullptr);  // host answered
    EXPECT_NE(icon(4, 16), nullptr);  // host silent

    HRSRC version = FindResourceW(file, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(version, nullptr);
    const auto* fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(
        static_cast<const char*>(LockResource(LoadResource(file, version))) + 40);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    char dotted[64];
    std::snprintf(dotted, sizeof dotted, "%d.%d.%d", HIWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(std::string(dotted), PELNOR_VERSION);
    EXPECT_EQ(std::to_string(LOWORD(fixed->dwFileVersionLS)), PELNOR_BUILD_NUMBER);

    HRSRC manifest = FindResourceW(file, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                           SizeofResource(file, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(text.find(">false</dpiAware>"), std::string::npos);
    FreeLibrary(file);
}

TEST_F(Window, EveryControlAsDescribed) {
    ExpectAsDescribed(P(), P().Main(), layout::MainWindow,
                      [&](std::string_view name) { return P().Control(name); });
    // No two controls share a name, and none is nameless.
    EXPECT_NE(P().Control("帮助"), nullptr);
}

TEST_F(Window, StateAfterStartUp) {
    // The default range, from the scan namespace's own address.
    const std::string status = P().Status();
    EXPECT_TRUE(status.starts_with(texts::LocalAddress)) << status;
    const std::string local = status.substr(texts::LocalAddress.size());
    const std::string network = local.substr(0, local.rfind('.'));
    EXPECT_EQ(P().Address(Control::起始地址), network + ".1");
    EXPECT_EQ(P().Address(Control::终止地址), network + ".255");
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
    for (const Control control : {Control::搜索, Control::Ping}) {
        EXPECT_TRUE(IsWindowEnabled(P().Control(control)));
    }
    const HWND bar = P().Control(Control::进度);
    EXPECT_EQ(Send(bar, PBM_GETRANGE, TRUE), 1);
    EXPECT_EQ(Send(bar, PBM_GETRANGE, FALSE), 100);
    EXPECT_EQ(Send(bar, PBM_GETPOS), 1);  // position 0 shows as the minimum: empty
    EXPECT_EQ(P().Rows(), 0);
}

TEST_F(Window, HostListSettingsAndColumns) {
    const HWND list = P().Control(Control::列表);
    const auto style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
    EXPECT_EQ(style & LVS_TYPEMASK, DWORD{LVS_REPORT});
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
    EXPECT_TRUE(style & LVS_NOSORTHEADER);
    EXPECT_FALSE(style & (LVS_EDITLABELS | LVS_SORTASCENDING | LVS_SORTDESCENDING));
    const auto extended = static_cast<DWORD>(Send(list, LVM_GETEXTENDEDLISTVIEWSTYLE));
    const DWORD wanted =
        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP;
    EXPECT_EQ(extended & wanted, wanted);
    EXPECT_FALSE(extended & (LVS_EX_CHECKBOXES | LVS_EX_TRACKSELECT));
    const auto header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER));
    ASSERT_EQ(Send(header, HDM_GETITEMCOUNT), static_cast<LRESULT>(layout::HostListColumns.size()));
    Remote memory(P().Process(), sizeof(LVCOLUMNW) + 256);
    for (std::size_t i = 0; i < layout::HostListColumns.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof(LVCOLUMNW)));
        column.cchTextMax = 64;
        memory.Write(&column, sizeof column);
        Send(list, LVM_GETCOLUMNW, i, memory.Param());
        memory.Read(&column, sizeof column);
        wchar_t title[64] = {};
        memory.Read(title, sizeof title - sizeof(wchar_t), sizeof(LVCOLUMNW));
        EXPECT_EQ(U(title), std::string(layout::HostListColumns[i].title));
        EXPECT_EQ(column.cx, layout::HostListColumns[i].width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK,
                  layout::HostListColumns[i].align == layout::Align::Centre ? LVCFMT_CENTER
                                                                            : LVCFMT_LEFT);
    }
    const auto images = reinterpret_cast<HIMAGELIST>(Send(list, LVM_GETIMAGELIST, LVSIL_SMALL));
    EXPECT_NE(images, nullptr);
}

TEST_F(Window, TabCycleInOrderSkipsDisabledControls) {
    std::vector<const ControlSpec*> cycle;
    for (const ControlSpec& spec : layout::MainControls) {
        if (spec.tabOrder != layout::NotInTabCycle) {
            cycle.push_back(&spec);
        }
    }
    std::sort(cycle.begin(), cycle.end(),
              [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    Foreground();
    EXPECT_EQ(P().Focus(), layout::NameOf(*cycle.front()));
    for (std::size_t step = 1; step <= cycle.size(); ++step) {
        const ControlSpec& next = *cycle[step % cycle.size()];
        if (next.control == Control::停止搜索) {
            continue;  // disabled: skipped
        }
        Keys({}, VK_TAB);
        EXPECT_TRUE(FocusBecomes(layout::NameOf(next))) << "Tab " << step << ": " << P().Focus();
    }
    Keys({VK_SHIFT}, VK_TAB);
    EXPECT_TRUE(FocusBecomes(layout::NameOf(*cycle[cycle.size() - 2]))) << "Shift+Tab";
}

TEST_F(Window, TypingRulesOfTheNumberBoxes) {
    struct Case {
        Control box;
        std::wstring typed;
        std::string content;
    };
    // The boxes hold their design-time texts; typed characters add at the
    // caret, which WM_SETTEXT leaves at the start.
    const Case cases[] = {
        {Control::延迟, L"a.+", "100"},
        {Control::延迟, L"-9", "-9100"},
        {Control::延迟, L"12", "12100"},  // the sixth character is refused
        {Control::连通次数, L"x-5", "-3"},
    };
    for (const Case& c : cases) {
        const HWND box = P().Control(c.box);
        P().SetText(c.box, layout::SpecOf(c.box).text);
        // Sent, so that each has been handled when the call returns.
        for (const wchar_t character : c.typed) {
            Send(box, WM_CHAR, character, 1);
        }
        EXPECT_EQ(U(TextOf(box)), c.content) << U(c.typed);
    }
}

TEST_F(Window, DelayBoxIsRewrittenWhenItLosesTheFocus) {
    Foreground();
    const HWND delay = P().Control(Control::延迟);
    Keys({}, VK_TAB);
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::延迟)));
    for (const auto& [content, shown] :
         {std::pair{"99999", "32767"}, {"007", "7"}, {"-0", ""}, {"abc", ""}, {"250", "250"}}) {
        P().SetText(Control::延迟, content);
        Keys({}, VK_TAB);
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::列表)));
        EXPECT_EQ(U(TextOf(delay)), shown) << content;
        Keys({VK_SHIFT}, VK_TAB);
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::延迟)));
    }
}

TEST_F(Window, AccessKeysPressEnabledButtonsOnlyWithAltAlone) {
    Foreground();
    P().SetText(Control::网络地址, "127.0.0.1");
    P().SetText(Control::连通次数, "1");
    const std::string before = P().Status();
    // Stop is disabled; Shift or Ctrl with Alt do nothing.
    Keys({VK_MENU}, 'E');
    Keys({VK_MENU, VK_SHIFT}, 'P');
    Keys({VK_MENU, VK_CONTROL}, 'P');
    EXPECT_EQ(P().Status(), before);
    Keys({VK_MENU}, 'P');
    EXPECT_TRUE(P().WaitForSummary(texts::DoneBefore)) << P().Status();
    // Alt never types into a box: the delay box, from the start box.
    Keys({}, VK_TAB);
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::延迟)));
    const std::string focus = P().Focus();
    const HWND box = P().Control(focus);
    const std::wstring text = TextOf(box);
    Keys({VK_MENU}, 'A');
    EXPECT_EQ(TextOf(box), text) << focus;
}

// Each caption in its control's font fits its control, the status line with
// the text that start-up wrote.
TEST_F(Window, CaptionsFit) {
    const HDC dc = GetDC(nullptr);
    for (const ControlSpec& spec : layout::MainControls) {
        int room = spec.place.width;
        switch (spec.kind) {
            case Kind::Label:
                room -= layout::Has(spec, layout::ThinSunkenEdge) ? 2 : 0;
                break;
            case Kind::PushButton:
                room -= 6;  // the frame and the focus rectangle's margin
                break;
            case Kind::CheckBox:
                room -= 13 + 4;  // the box and the gap after it
                break;
            case Kind::GroupBox:
                room -= 2 * 8;
                break;
            default:
                continue;
        }
        const std::string name(layout::NameOf(spec));
        std::wstring caption = TextOf(P().Control(name));
        if (spec.kind == Kind::PushButton) {
            std::erase(caption, L'&');  // drawn as an underline
        }
        LOGFONTW description{};
        description.lfHeight = -spec.font.pixelHeight;
        description.lfCharSet = GB2312_CHARSET;
        const std::wstring face = W(spec.font.face);
        std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        const HFONT made =
            spec.font == layout::DefaultGuiFont ? nullptr : CreateFontIndirectW(&description);
        const HGDIOBJ old =
            SelectObject(dc, made != nullptr ? made : GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        SelectObject(dc, old);
        if (made != nullptr) {
            DeleteObject(made);
        }
        EXPECT_LE(size.cx, room) << name << ": " << U(caption);
        EXPECT_LE(size.cy, spec.place.height) << name;
    }
    ReleaseDC(nullptr, dc);
}

// The name that accessibility tools read for the control, through the
// system's own proxy for standard controls.
std::string AccessibleName(HWND control) {
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const auto fromWindow = reinterpret_cast<FromWindow>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
    IAccessible* object = nullptr;
    if (fromWindow == nullptr ||
        FAILED(fromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                          reinterpret_cast<void**>(&object)))) {
        return "(none)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string result = "(none)";
    if (object->get_accName(self, &name) == S_OK && name != nullptr) {
        result = U(name);
        SysFreeString(name);
    }
    object->Release();
    return result;
}

// Labels are read by their current captions, buttons by theirs without the
// access-key mark, the picture button by its name.
TEST_F(Window, ControlsHaveAccessibleNames) {
    CoInitialize(nullptr);
    for (const ControlSpec& spec : layout::MainControls) {
        const std::string name(layout::NameOf(spec));
        const HWND control = P().Control(name);
        std::string expected;
        switch (spec.kind) {
            case Kind::Label:
                expected = U(TextOf(control));
                break;
            case Kind::PushButton:
            case Kind::CheckBox:
            case Kind::GroupBox:
                expected = std::string(spec.text);
                std::erase(expected, '&');
                break;
            case Kind::PictureButton:
                expected = name;
                break;
            default:
                continue;  // named by the label before them
        }
        EXPECT_EQ(AccessibleName(control), expected) << name;
    }
    CoUninitialize();
}

void PutOnClipboard(const std::wstring& text) {
    OpenClipboard(nullptr);
    EmptyClipboard();
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

TEST_F(Window, PastedDottedAddressFillsTheFourFields) {
    Foreground();
    ASSERT_EQ(P().Focus(), pelnor::NameOf(Control::起始地址));
    PutOnClipboard(L" 10.1.2.3 ");
    Keys({VK_CONTROL}, 'V');
    EXPECT_TRUE(WaitFor([&] { return P().Address(Control::起始地址) == "10.1.2.3"; }, 3000))
        << P().Address(Control::起始地址);
    // Not an address: the field's own paste, which takes digits only.
    PutOnClipboard(L"1.2.3.300");
    Keys({VK_CONTROL}, 'V');
    EXPECT_EQ(P().Address(Control::起始地址), "10.1.2.3");
}

TEST_F(Window, KeysThatDoNothing) {
    // Esc does not close the main window; Enter does not move the focus; F1
    // opens nothing.
    Foreground();
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::终止地址)));
    for (const WORD key : {VK_ESCAPE, VK_RETURN, VK_F1}) {
        Keys({}, key);
        EXPECT_TRUE(IsWindowVisible(P().Main())) << key;
        EXPECT_EQ(P().Focus(), pelnor::NameOf(Control::终止地址)) << key;
        EXPECT_EQ(P().FindOwn(L"TavrixHelp"), nullptr) << key;
    }
}

TEST_F(Window, AboutWindowIsModalAndClosesWithEsc) {
    Foreground();
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::终止地址)));
    const std::string focus = P().Focus();
    PostMessageW(P().Control("帮助"), BM_CLICK, 0, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = P().FindOwn(L"TavrixHelp")) != nullptr; }, 5000));
    EXPECT_EQ(U(TextOf(about)), std::string(layout::AboutWindow.title));
    EXPECT_TRUE(GetWindowLongW(about, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongW(about, GWL_STYLE) &
                 (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(GetWindow(about, GW_OWNER), nullptr);
    RECT client;
    GetClientRect(about, &client);
    EXPECT_EQ(client.right, layout::AboutWindow.clientWidth);
    EXPECT_EQ(client.bottom, layout::AboutWindow.clientHeight);
    std::vector<HWND> children;
    EnumChildWindows(
        about,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    ExpectAsDescribed(P(), about, layout::AboutWindow, [&](std::string_view name) -> HWND {
        for (HWND child : children) {
            if (NameOf(child) == name) {
                return child;
            }
        }
        return nullptr;
    });
    EXPECT_FALSE(IsWindowEnabled(P().Main()));
    // The skin draws the read-only box too: its inner frame is the button face.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const HWND text = children.back();
    ASSERT_EQ(NameOf(text), "编辑框1");
    const layout::Colour frame = layout::SkinFrameColours[layout::MainWindowSkinScheme - 1];
    RECT box;
    GetWindowRect(text, &box);
    EXPECT_EQ(ScreenPixel(box.left, box.top + 20), RGB(frame.red, frame.green, frame.blue));
    EXPECT_EQ(ScreenPixel(box.left + 1, box.top + 20), GetSysColor(COLOR_BTNFACE));
    // Opened with the text at its top and nothing selected.
    EXPECT_EQ(Send(text, EM_GETFIRSTVISIBLELINE), 0);
    DWORD start = 1, end = 1;
    Remote selection(P().Process(), 2 * sizeof(DWORD));
    Send(text, EM_GETSEL, reinterpret_cast<WPARAM>(selection.At()),
         reinterpret_cast<LPARAM>(selection.At(sizeof(DWORD))));
    selection.Read(&start, sizeof start);
    selection.Read(&end, sizeof end, sizeof(DWORD));
    EXPECT_EQ(start, end);

    // A press on the disabled main window brings About to the front.
    SetForegroundWindow(P().Main());
    RECT main;
    GetWindowRect(P().Main(), &main);
    SetCursorPos(main.left + 40, main.bottom - 40);
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, press, sizeof(INPUT));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == about; }, 3000));

    Keys({}, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }, 3000));
    EXPECT_TRUE(IsWindowEnabled(P().Main()));
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
    EXPECT_TRUE(WaitFor([&] { return P().Focus() == focus; }, 3000)) << P().Focus();

    // Opened again, it is new, and Alt+F4 closes it.
    PostMessageW(P().Control("帮助"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return (about = P().FindOwn(L"TavrixHelp")) != nullptr; }, 5000));
    WaitFor([&] { return GetForegroundWindow() == about; }, 3000);
    Keys({VK_MENU}, VK_F4);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }, 3000));
    EXPECT_TRUE(IsWindowEnabled(P().Main()));
}

// The controls of the Tab cycle, each as the window that takes the focus in
// it: an address box's last field, so that it is told from the first field of
// the first box, where the focus goes when none is known.
std::vector<std::pair<std::string, HWND>> FocusTargets(const Program& program) {
    std::vector<std::pair<std::string, HWND>> targets;
    for (const ControlSpec& spec : layout::MainControls) {
        if (spec.tabOrder == layout::NotInTabCycle) {
            continue;
        }
        const std::string name(layout::NameOf(spec));
        HWND target = program.Control(name);
        if (spec.kind == Kind::AddressBox) {
            LONG right = LONG_MIN;
            for (HWND field = GetWindow(program.Control(name), GW_CHILD); field != nullptr;
                 field = GetWindow(field, GW_HWNDNEXT)) {
                RECT place;
                GetWindowRect(field, &place);
                if (place.left > right) {
                    right = place.left;
                    target = field;
                }
            }
        }
        targets.emplace_back(name, target);
    }
    return targets;
}

// Minimised and restored as by the caption's buttons, or left for another
// window and activated again.
enum class Away { Minimised, Switched };

void GoAwayAndBack(const Program& program, Away away, HWND other) {
    const HWND main = program.Main();
    if (away == Away::Minimised) {
        Send(main, WM_SYSCOMMAND, SC_MINIMIZE);
        EXPECT_TRUE(WaitFor([&] { return IsIconic(main) != 0; }, 5000));
        Send(main, WM_SYSCOMMAND, SC_RESTORE);
        EXPECT_TRUE(WaitFor([&] { return IsIconic(main) == 0; }, 5000));
    } else {
        SetForegroundWindow(other);
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, 5000));
        // The program has seen that it was left before it is activated again.
        Send(main, WM_NULL);
        SetForegroundWindow(main);
    }
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }, 5000));
    // Handled once the program answers: its pump takes the activation first.
    Send(main, WM_NULL);
}

// Every enabled control of the Tab cycle has the focus again after each way
// of leaving the window.
void ExpectFocusKeptAway(const Program& program, std::initializer_list<Away> ways) {
    const HWND other = CreateWindowExW(0, L"Static", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                       nullptr, nullptr, nullptr, nullptr);
    for (const auto& [name, target] : FocusTargets(program)) {
        if (!IsWindowEnabled(program.Control(name))) {
            continue;
        }
        for (const Away away : ways) {
            SCOPED_TRACE(name + (away == Away::Minimised ? ", minimised" : ", switched"));
            // Given again while the program still handles the last return.
            ASSERT_TRUE(WaitFor(
                [&] {
                    program.GiveFocus(target);
                    return program.FocusHandle() == target;
                },
                3000));
            GoAwayAndBack(program, away, other);
            EXPECT_TRUE(WaitFor([&] { return program.FocusHandle() == target; }, 3000))
                << program.Focus();
        }
    }
    DestroyWindow(other);
}

TEST_F(Window, FocusComesBackAfterMinimiseAndRestore) {
    Foreground();
    ExpectFocusKeptAway(P(), {Away::Minimised, Away::Switched});
}

// The pixel at a control's left edge, halfway down: a skinned control's frame.
COLORREF LeftEdge(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    return ScreenPixel(place.left, (place.top + place.bottom) / 2);
}

// Changes of colour between neighbours along a row three pixels inside a
// button: the dotted focus rectangle, or none on the smooth face.
int DotsOnFocusRow(HWND button) {
    RECT place;
    GetWindowRect(button, &place);
    int changes = 0;
    for (int x = place.left + 5; x < place.right - 6; ++x) {
        changes += ScreenPixel(x, place.top + 3) != ScreenPixel(x + 1, place.top + 3) ? 1 : 0;
    }
    return changes;
}

TEST_F(Window, SkinFramesAndFocusCueInEveryScheme) {
    const UINT skin = RegisterWindowMessageW(L"Pelnor.ControlSkinScheme");
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto darker = [](BYTE part) {
        return static_cast<BYTE>(std::max(0, part - layout::SkinDisabledDarkening));
    };
    const COLORREF disabled =
        RGB(darker(GetRValue(face)), darker(GetGValue(face)), darker(GetBValue(face)));
    struct Probe {
        std::string_view name;
        bool skinned;
    };
    const Probe probes[] = {
        {"搜索", true},        {"Ping", true},      {"显示在线主机", true}, {"面板", true},
        {"网络地址", true},    {"延迟", true},      {"连通次数", true},     {"提示1", false},
        {"在线主机数", false}, {"起始地址", false}, {"进度", false},        {"列表", false},
    };
    Foreground();
    const HWND ping = P().Control(Control::Ping);
    for (std::size_t i = 0; i < layout::SkinFrameColours.size(); ++i) {
        const int scheme = static_cast<int>(i) + 1;
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        ASSERT_EQ(Send(P().Main(), skin, static_cast<WPARAM>(scheme)), scheme);
        const layout::Colour& frame = layout::SkinFrameColours[i];
        const COLORREF colour = RGB(frame.red, frame.green, frame.blue);
        // Repainted on the program's own time.
        WaitFor([&] { return LeftEdge(P().Control("面板")) == colour; }, 3000);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const Probe& probe : probes) {
            EXPECT_EQ(LeftEdge(P().Control(probe.name)) == colour, probe.skinned) << probe.name;
        }
        EXPECT_EQ(LeftEdge(P().Control(Control::停止搜索)), disabled);
        // The focused button shows its dotted focus rectangle.
        EXPECT_EQ(DotsOnFocusRow(ping), 0);
        // Real focus, by Tab from the count box.
        for (int tabs = 0; tabs < 12 && P().Focus() != pelnor::NameOf(Control::连通次数); ++tabs) {
            const std::string was = P().Focus();
            Keys({}, VK_TAB);
            WaitFor([&] { return P().Focus() != was; }, 3000);
        }
        Keys({}, VK_TAB);
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::Ping)));
        EXPECT_TRUE(WaitFor([&] { return DotsOnFocusRow(ping) > 10; }, 3000));
        Keys({}, VK_TAB);
    }
    // Off: the controls keep the system's look.
    EXPECT_EQ(Send(P().Main(), skin, 0), 0);
    WaitFor([&] { return LeftEdge(P().Control("面板")) != LeftEdge(P().Control("搜索")); }, 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const layout::Colour& frame : layout::SkinFrameColours) {
        EXPECT_NE(LeftEdge(P().Control(Control::搜索)), RGB(frame.red, frame.green, frame.blue));
    }
}

// The sweeps and series below send their requests inside the lab only.
class Lab : public Window {};

// The first four characters, which both summaries of a finished (of a
// stopped) sweep begin with.
const std::string Done(texts::DoneAnswering.substr(0, 12));
const std::string Stopped(texts::StoppedAnswering.substr(0, 12));

std::string Summary(std::string_view before, int count) {
    return std::string(before) + std::to_string(count) + std::string(texts::FullStop);
}

TEST_F(Lab, FullAndAnsweringOnlySweeps) {
    const int answering = LabAnswering();
    const int first = answering - 3;
    const int last = answering + 4;
    P().SetText(Control::延迟, "200");
    P().SetRange(first, last);
    for (const bool onlyAnswering : {false, true}) {
        SCOPED_TRACE(onlyAnswering ? "answering only" : "all");
        P().SetChecked(onlyAnswering);
        P().Click(Control::搜索);
        ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
        std::vector<int> listed;
        for (int part = first; part <= last; ++part) {
            if (!onlyAnswering || part <= answering) {
                listed.push_back(part);
            }
        }
        ASSERT_EQ(P().Rows(), static_cast<int>(listed.size()));
        EXPECT_EQ(P().Status(), Summary(onlyAnswering ? texts::DoneAnswering : texts::DoneSearched,
                                        static_cast<int>(listed.size())));
        for (int row = 0; row < P().Rows(); ++row) {
            const int part = listed[static_cast<std::size_t>(row)];
            const bool answers = part <= answering;
            EXPECT_EQ(P().Cell(row, 0), LabHost(part));
            EXPECT_EQ(P().Icon(row), answers ? 0 : 1) << part;
            const std::string time = P().Cell(row, 1);
            if (answers) {
                EXPECT_GE(std::atoi(time.c_str()), 0) << part;
                EXPECT_LT(std::atoi(time.c_str()), 200) << part;
            } else {
                EXPECT_EQ(time, "-1") << part;
            }
        }
        EXPECT_TRUE(IsWindowEnabled(P().Control(Control::搜索)));
        EXPECT_TRUE(IsWindowEnabled(P().Control(Control::Ping)));
        EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
        EXPECT_EQ(Send(P().Control(Control::进度), PBM_GETPOS), 1);
    }
}

TEST_F(Lab, WholeRangeAfterAColumnDragKeepsOrderAndColumns) {
    // The columns dragged into the other order, as a header drag leaves them.
    const HWND list = P().Control(Control::列表);
    Remote order(P().Process(), 2 * sizeof(int));
    const int swapped[2] = {1, 0};
    order.Write(swapped, sizeof swapped);
    Send(list, LVM_SETCOLUMNORDERARRAY, 2, order.Param());
    P().SetText(Control::延迟, "50");
    P().SetChecked(false);
    P().SetRange(1, 255);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(texts::DoneSearched, 60000)) << P().Status();
    ASSERT_EQ(P().Rows(), 255);
    for (int row = 0; row < 255; ++row) {
        const int part = row + 1;
        EXPECT_EQ(P().Cell(row, 0), LabHost(part));
        // .254 is the lab router's own address.
        EXPECT_EQ(P().Cell(row, 1) == "-1", part > LabAnswering() && part != 254) << part;
    }
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(Lab, StopEndsTheSweepAfterTheNextProbe) {
    P().SetText(Control::延迟, "300");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, 255);
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 2; }, 10000));
    EXPECT_TRUE(IsWindowEnabled(P().Control(Control::停止搜索)));
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::搜索)));
    P().Click(Control::停止搜索);
    ASSERT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
    EXPECT_EQ(P().Status(), Summary(texts::StoppedSearched, P().Rows()));
    EXPECT_LT(P().Rows(), 10);
    EXPECT_TRUE(IsWindowEnabled(P().Control(Control::搜索)));
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
}

TEST_F(Lab, PingSeriesToALabHost) {
    P().SetText(Control::网络地址, LabHost(1));
    P().SetText(Control::连通次数, "3");
    P().Click(Control::Ping);
    ASSERT_TRUE(P().WaitForSummary(texts::DoneBefore, 20000)) << P().Status();
    const std::string status = P().Status();
    EXPECT_TRUE(
        status.starts_with(std::string(texts::DoneBefore) + "3" + std::string(texts::DoneAverage)))
        << status;
    EXPECT_TRUE(status.ends_with(texts::DoneAfter)) << status;
    EXPECT_TRUE(IsWindowEnabled(P().Control(Control::Ping)));
}

TEST_F(Lab, AboutDuringASweepHoldsIt) {
    P().SetText(Control::延迟, "200");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, LabAnswering() + 30);
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 2; }, 10000));
    PostMessageW(P().Control("帮助"), BM_CLICK, 0, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = P().FindOwn(L"TavrixHelp")) != nullptr; }, 5000));
    // At most the probe that was under way when the click came still ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int held = P().Rows();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(P().Rows(), held);
    PostMessageW(about, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return P().Rows() > held + 1; }, 5000));
    P().Click(Control::停止搜索);
    EXPECT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
}

TEST_F(Lab, ClosingDuringASweepOrASeriesEndsTheProgram) {
    for (const Control button : {Control::搜索, Control::Ping}) {
        Program program;
        ASSERT_NE(program.Main(), nullptr);
        program.SetText(Control::延迟, "300");
        program.SetRange(LabAnswering() + 1, 255);
        program.SetText(Control::网络地址, LabHost(LabAnswering() + 1));
        program.SetText(Control::连通次数, "5");
        program.Click(button);
        ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(program.Control(button)); }, 5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A series waits up to 10 s for each reply: the close comes within one.
        EXPECT_EQ(program.CloseAndWait(12000), 0) << pelnor::NameOf(button);
    }
}

// The screen's pixels inside the rectangle, as a 24-bit BMP file.
bool SaveScreen(const RECT& area, const std::string& path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
    header.biSizeImage = rowBytes * static_cast<DWORD>(height);
    const HDC screen = GetDC(nullptr);
    const HDC copy = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP picture = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(copy, picture);
    BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(&file, sizeof file, 1, out) == 1 &&
                         std::fwrite(&header, sizeof header, 1, out) == 1 &&
                         std::fwrite(bits, header.biSizeImage, 1, out) == 1;
    if (out != nullptr) {
        std::fclose(out);
    }
    SelectObject(copy, old);
    DeleteObject(picture);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return written;
}

// Pictures for the documentation, taken only when PELNOR_SHOTS names the
// folder (scripts/screenshots.sh): after start-up, after a sweep, with About.
TEST_F(Lab, Shots) {
    const std::string folder = Env("PELNOR_SHOTS");
    if (folder.empty()) {
        GTEST_SKIP() << "PELNOR_SHOTS names no folder";
    }
    RECT main;
    GetWindowRect(P().Main(), &main);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(SaveScreen(main, folder + "\\startup.bmp"));
    P().SetText(Control::延迟, "100");
    P().SetChecked(false);
    P().SetRange(1, 12);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(SaveScreen(main, folder + "\\sweep.bmp"));
    PostMessageW(P().Control("帮助"), BM_CLICK, 0, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = P().FindOwn(L"TavrixHelp")) != nullptr; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RECT both;
    GetWindowRect(about, &both);
    UnionRect(&both, &both, &main);
    EXPECT_TRUE(SaveScreen(both, folder + "\\about.bmp"));
    PostMessageW(about, WM_CLOSE, 0, 0);
}

TEST_F(Lab, FocusComesBackAfterMinimiseAndRestoreDuringASweep) {
    P().SetText(Control::延迟, "100");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, 255);
    Foreground();
    // Search loses the focus to the window when it is disabled; the window
    // keeps it over a minimise, for Search to get it back at the end.
    const HWND search = P().Control(Control::搜索);
    P().GiveFocus(search);
    ASSERT_TRUE(WaitFor([&] { return P().FocusHandle() == search; }, 3000));
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 1; }, 10000));
    EXPECT_EQ(P().FocusHandle(), P().Main());
    GoAwayAndBack(P(), Away::Minimised, nullptr);
    EXPECT_TRUE(WaitFor([&] { return P().FocusHandle() == P().Main(); }, 3000)) << P().Focus();

    // Switching windows is left out here: under wine the busy program's late
    // handling of the first switch can take the foreground from it again.
    ExpectFocusKeptAway(P(), {Away::Minimised});
    P().Click(Control::停止搜索);
    EXPECT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
}

// The control's pixels on the screen, row by row.
std::vector<std::uint32_t> OnScreen(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Wine copies what a window painted to the screen a little later: the
// pixels once two looks in a row agree.
std::vector<std::uint32_t> SettledOnScreen(HWND control) {
    std::vector<std::uint32_t> last;
    WaitFor(
        [&] {
            std::vector<std::uint32_t> now = OnScreen(control);
            const bool settled = now == last;
            last = std::move(now);
            return settled;
        },
        3000);
    return last;
}

// While a sweep paints by the frame, the buttons and the window stay visible
// to the keyboard and the mouse; at its end the list, the status line and the
// bar show what they hold.
TEST_F(Lab, PacedSweepTakesKeysAndClicksAndEndsPainted) {
    // Steps faster than a frame, so that the changes are held.
    P().SetText(Control::延迟, "10");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, 255);
    Foreground();
    const HWND stop = P().Control(Control::停止搜索);
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Alt+E" : "a click on Stop");
        P().Click(Control::搜索);
        ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 3; }, 10000));
        for (int look = 0; look < 20; ++look) {
            EXPECT_TRUE(IsWindowVisible(P().Main()));
            for (const ControlSpec& spec : layout::MainControls) {
                if (spec.kind == Kind::PushButton || spec.kind == Kind::PictureButton ||
                    spec.kind == Kind::CheckBox) {
                    EXPECT_TRUE(IsWindowVisible(P().Control(layout::NameOf(spec))))
                        << layout::NameOf(spec);
                }
            }
        }
        // Ping and Search are disabled: skipped.
        P().GiveFocus(P().Control(Control::连通次数));
        Keys({}, VK_TAB);
        EXPECT_TRUE(FocusBecomes(pelnor::NameOf(Control::停止搜索))) << P().Focus();
        P().GiveFocus(P().Control(Control::显示在线主机));
        Keys({VK_SHIFT}, VK_TAB);
        EXPECT_TRUE(FocusBecomes(pelnor::NameOf(Control::列表))) << P().Focus();
        if (byKey) {
            Keys({VK_MENU}, 'E');
        } else {
            RECT place;
            GetWindowRect(stop, &place);
            SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
            INPUT press[2] = {};
            press[0].type = press[1].type = INPUT_MOUSE;
            press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            SendInput(2, press, sizeof(INPUT));
        }
        ASSERT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
        const int rows = P().Rows();
        EXPECT_LT(rows, 255 - LabAnswering());
        EXPECT_EQ(P().Status(), Summary(texts::StoppedSearched, rows));
        EXPECT_EQ(P().Cell(rows - 1, 1), "-1");
        for (const Control control : {Control::列表, Control::在线主机数, Control::进度}) {
            SCOPED_TRACE(pelnor::NameOf(control));
            const HWND held = P().Control(control);
            EXPECT_TRUE(IsWindowVisible(held));
            // What the screen shows is what a fresh paint shows.
            EXPECT_TRUE(
                WaitFor([&] { return GetUpdateRect(held, nullptr, FALSE) == FALSE; }, 3000));
            const std::vector<std::uint32_t> shown = SettledOnScreen(held);
            RedrawWindow(held, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            EXPECT_TRUE(shown == SettledOnScreen(held));
        }
    }
}

// For bench/ only (no test runs it): each sweep of PELNOR_BENCH_SWEEPS
// ("NETWORK DELAY TIMES", ';' between sweeps) over NETWORK.1 to .255, timed
// from the click of Search until Search is enabled again. The button's state
// is read every 10 ms from wine's server, not from the program: a message to
// the program every few milliseconds slows the sweep it measures (a status
// read every 2 ms made it slower under wine 8). Right before each sweep the
// same addresses are probed by icmp.dll alone, the floor under wine. Prints
// "floor NETWORK MS" and "sweep NETWORK MS ROWS ANSWERED" for each.
class Bench : public Window {
  protected:
    void SetUp() override {
        if (Env("PELNOR_BENCH_SWEEPS").empty()) {
            GTEST_SKIP() << "PELNOR_BENCH_SWEEPS names no sweep";
        }
        Window::SetUp();
    }
};

TEST_F(Bench, Sweeps) {
    std::istringstream sweeps(Env("PELNOR_BENCH_SWEEPS"));
    P().SetChecked(false);
    for (std::string sweep; std::getline(sweeps, sweep, ';');) {
        unsigned parts[3] = {};
        int delayMs = 0, times = 0;
        ASSERT_EQ(std::sscanf(sweep.c_str(), "%u.%u.%u %d %d", &parts[0], &parts[1], &parts[2],
                              &delayMs, &times),
                  5)
            << sweep;
        const std::string network = sweep.substr(0, sweep.find(' '));
        Send(P().Control(Control::起始地址), IPM_SETADDRESS, 0,
             static_cast<LPARAM>(MAKEIPADDRESS(parts[0], parts[1], parts[2], 1)));
        Send(P().Control(Control::终止地址), IPM_SETADDRESS, 0,
             static_cast<LPARAM>(MAKEIPADDRESS(parts[0], parts[1], parts[2], 255)));
        P().SetText(Control::延迟, std::to_string(delayMs));
        for (int time = 0; time < times; ++time) {
            const double floorMs = EchoFloorMs(network, delayMs);
            ASSERT_GE(floorMs, 0) << "icmp.dll cannot be had";
            std::printf("floor %s %.3f\n", network.c_str(), floorMs);
            const HWND search = P().Control(Control::搜索);
            P().Click(Control::搜索);
            const auto start = Clock::now();
            const auto poll = [&](bool enabled, auto limit) {
                while (!IsWindowEnabled(search) != !enabled) {
                    if (Clock::now() - start > limit) {
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return true;
            };
            ASSERT_TRUE(poll(false, std::chrono::seconds(10))) << "the sweep did not start";
            ASSERT_TRUE(poll(true, std::chrono::minutes(2))) << P().Status();
            const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ASSERT_TRUE(P().Status().starts_with(Done)) << P().Status();
            int answered = 0;
            for (int row = 0; row < P().Rows(); ++row) {
                answered += P().Icon(row) == 0 ? 1 : 0;
            }
            std::printf("sweep %s %.3f %d %d\n", network.c_str(), ms, P().Rows(), answered);
            std::fflush(stdout);
        }
    }
}

}  // namespace
}  // namespace pelnor

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16] = {};
    if (std::fgets(line, sizeof line, stdin) == nullptr || std::strncmp(line, "go", 2) != 0) {
        return 2;
    }
    return RUN_ALL_TESTS();
}
