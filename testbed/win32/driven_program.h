// One start of pelnor.exe, worked from this process through the Win32 API
// only, and the test fixtures on it: the window tests, the pictures for the
// documentation and the benchmark's sweeps all drive the program this way.
// Clicks are posted, not sent, so that a sweep or the modal loop of the About
// window never blocks the driver; reads are sent and wait at most for one
// probe.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/text_codec_windows.h"
#include "scan/texts.h"
#include "testbed/win32/described_controls.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"

namespace pelnor {

using Clock = std::chrono::steady_clock;

std::string U(std::wstring_view wide);
std::string Env(const char* name);
// The lab's host NETWORK.lastPart (PELNOR_LAB_NETWORK).
std::string LabHost(int lastPart);
// How many lab hosts answer, from .1 on (PELNOR_LAB_ANSWERING).
int LabAnswering();
bool WaitFor(const std::function<bool()>& done, int timeoutMs);
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
// The layout name of a control of the program's windows, "" for none.
std::string NameOf(HWND control);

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
    explicit Program(const std::wstring& path = Utf8ToWide(Env("PELNOR_PROGRAM"))) {
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_)) {
            startError_ = GetLastError();
            return;
        }
        WaitFor(
            [&] {
                return (main_ = FindOwn(Utf8ToWide(layout::MainWindow.className).c_str())) !=
                           nullptr &&
                       IsWindowVisible(main_);
            },
            60000);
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
            return "not started (error " + std::to_string(startError_) + ")";
        }
        return code == STILL_ACTIVE ? "running" : "ended with " + std::to_string(code);
    }
    HANDLE Process() const { return process_.hProcess; }

    // The program's top-level window of that class (a shown one, where asked),
    // or null.
    HWND FindOwn(const wchar_t* className, bool shownOnly = false) const {
        for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
             window = FindWindowExW(nullptr, window, className, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process_.dwProcessId && (!shownOnly || IsWindowVisible(window))) {
                return window;
            }
        }
        return nullptr;
    }

    HWND Control(std::string_view name) const {
        return win32::DescribedControl(main_, layout::MainWindow, name);
    }
    HWND Control(pelnor::Control control) const { return Control(pelnor::NameOf(control)); }

    // Clicks the help button and waits for the About window; null when none
    // opened.
    HWND OpenAbout() const {
        PostMessageW(Control(layout::HelpButton), BM_CLICK, 0, 0);
        HWND about = nullptr;
        WaitFor([&] { return (about = FindOwn(AboutClass().c_str())) != nullptr; }, 5000);
        return about;
    }
    static std::wstring AboutClass() { return Utf8ToWide(layout::AboutWindow.className); }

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
        const std::wstring wide = Utf8ToWide(text);
        Send(Control(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    // The box's address: NETWORK (three parts) and the last part.
    void SetAddress(pelnor::Control box, std::string_view network, int lastPart) const {
        unsigned parts[3] = {};
        std::sscanf(std::string(network).c_str(), "%u.%u.%u", &parts[0], &parts[1], &parts[2]);
        Send(Control(box), IPM_SETADDRESS, 0,
             static_cast<LPARAM>(MAKEIPADDRESS(parts[0], parts[1], parts[2], lastPart)));
    }
    // The range over the lab's hosts .first to .last.
    void SetRange(int first, int last) const {
        SetAddress(Control::起始地址, Env("PELNOR_LAB_NETWORK"), first);
        SetAddress(Control::终止地址, Env("PELNOR_LAB_NETWORK"), last);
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
    DWORD startError_ = 0;
};

// Real key presses to the foreground window, which the program's own
// keyboard handling sees as the user's.
void Keys(std::initializer_list<WORD> held, WORD key);

// Opens the list's menu by Shift+F10 and chooses the item by its access key.
void ChooseFromListMenu(const Program& program, layout::ListCommand command);

// Asks the lab test that runs this program to change the lab ("add ADDRESS",
// "del ADDRESS", "mac MAC" on the scan's link; "host add ADDRESS", "host del
// ADDRESS" behind the router): on the output, answered on the input.
bool AskLab(const std::string& request);

class Window : public ::testing::Test {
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

// The sweeps and series below send their requests inside the lab only.
class Lab : public Window {};

// The first four characters, which both summaries of a finished (of a
// stopped) sweep begin with.
inline const std::string Done(texts::DoneAnswering.substr(0, 12));
inline const std::string Stopped(texts::StoppedAnswering.substr(0, 12));

}  // namespace pelnor
