// The host list's context menu and Ctrl+C on the real Win32 main window, in
// this process, with the probe and the event loop replaced: the items and
// their states, the clipboard's texts, the CSV file and the keys that open
// the menu. Run on a display.
#include <windows.h>

#include "ui/win32/main_window.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_codec.h"
#include "core/text_codec_windows.h"
#include "scan/scan.h"
#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "testbed/require.h"
#include "tests/windows/list_menu_visit.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"
#include "ui/win32/start_program.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {
namespace {

// A control by its place in the layout, which gives its id.
HWND ControlNamed(HWND window, std::string_view name) {
    struct Search {
        int id = 0;
        HWND found = nullptr;
    } search;
    for (std::size_t i = 0; i < layout::MainWindow.controls.size(); ++i) {
        if (layout::NameOf(layout::MainWindow.controls[i]) == name) {
            search.id = FirstControlId + static_cast<int>(i);
        }
    }
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) {
            auto& search = *reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) == search.id) {
                search.found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// A separator before the details; it reads as an item that is off.
const std::vector<std::wstring> Items{L"复制(&C)",
                                      L"复制全部(&A)",
                                      L"复制在线IP地址(&I)",
                                      L"另存为(&S)…",
                                      L"",
                                      L"显示详细信息(&D)",
                                      L"查询主机名(&N)",
                                      L"",
                                      L"唤醒主机(&W)"};
const MacAddress Cisco = {0x00, 0x00, 0x0c, 0x12, 0x34, 0x56};

class HostListMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterControlClasses();
        CreateScanGlobals();
        neighbours_.Set(testing::AddressOf("192.0.2.3"),
                        {NeighbourState::Reachable, true, Cisco, 1000});
        window_ = OpenMainWindow(echo_, addresses_, events_, neighbours_);
        ASSERT_NE(window_, nullptr);
        list_ = Of("列表");
        SetClipboardText(L"before");
    }
    void TearDown() override {
        DestroyWindow(window_);
        ReleaseScanGlobals();
    }
    HWND Of(std::string_view name) const { return ControlNamed(window_, name); }

    void Sweep(bool answeringOnly, bool anyAnswers = true) {
        if (anyAnswers) {
            echo_.Answer("192.0.2.1", {0});
            echo_.Answer("192.0.2.3", {12});
        }
        MainWindowControls().WriteText(Control::起始地址, "192.0.2.1");
        MainWindowControls().WriteText(Control::终止地址, "192.0.2.4");
        SendMessageW(Of("显示在线主机"), BM_SETCHECK, answeringOnly ? BST_CHECKED : BST_UNCHECKED,
                     0);
        SendMessageW(Of("搜索"), BM_CLICK, 0, 0);
        EXPECT_TRUE(AwaitSweepEnd());
    }
    void Select(int row) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    }
    // A right click at a point of the list, as the list view reports it.
    void RightClick(POINT at) {
        ClientToScreen(list_, &at);
        SendMessageW(list_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_),
                     MAKELPARAM(at.x, at.y));
    }
    SeenMenu Choose(wchar_t accessKey) {
        MenuVisit how;
        how.accessKey = accessKey;
        EXPECT_TRUE(WithMenu(how, [&] { RightClick({5, 30}); }));
        return how.seen;
    }
    std::vector<bool> States() {
        MenuVisit how;
        EXPECT_TRUE(WithMenu(how, [&] { RightClick({5, 5}); }));
        EXPECT_EQ(how.seen.texts, Items);
        return how.seen.enabled;
    }

    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::ScriptedEvents events_;
    testing::FakeNeighbours neighbours_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(HostListMenu, ItemsWithNothingToActOnAreOff) {
    EXPECT_EQ(States(),
              (std::vector<bool>{false, false, false, false, false, true, false, false, false}));
    Sweep(false, false);
    EXPECT_EQ(States(),
              (std::vector<bool>{false, true, false, true, false, true, true, false, false}));
    // The third row's MAC is known: it can be woken.
    Select(2);
    EXPECT_EQ(States(),
              (std::vector<bool>{true, true, false, true, false, true, true, false, true}));
}

TEST_F(HostListMenu, EachItemCopies) {
    // The details always, their columns shown or not.
    const std::wstring header = L"IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化\r\n";
    const std::wstring third = L"192.0.2.3\t12\t00:00:0C:12:34:56\tCisco Systems, Inc\t\t";
    const std::wstring every = header + L"192.0.2.1\t0\t\t\t\t\r\n192.0.2.2\t-1\t\t\t\t\r\n" +
                               third + L"\r\n192.0.2.4\t-1\t\t\t\t";
    const std::wstring answering = header + L"192.0.2.1\t0\t\t\t\t\r\n" + third;
    for (const bool answeringOnly : {true, false}) {
        for (const bool dragged : {false, true}) {
            SCOPED_TRACE(std::string(answeringOnly ? "answering only" : "every host") +
                         (dragged ? ", dragged" : ""));
            int order[2] = {dragged ? 1 : 0, dragged ? 0 : 1};
            SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
            Sweep(answeringOnly);
            Choose(L'a');
            EXPECT_EQ(ClipboardText(), answeringOnly ? answering : every);
            Choose(L'i');
            EXPECT_EQ(ClipboardText(), L"192.0.2.1\r\n192.0.2.3");
            Select(1);
            Choose(L'c');
            EXPECT_EQ(ClipboardText(), answeringOnly ? third : L"192.0.2.2\t-1\t\t\t\t");
            // Ctrl+C while the list has the focus.
            Select(0);
            SetFocus(list_);
            HoldKey(VK_CONTROL, true);
            SendMessageW(list_, WM_KEYDOWN, 'C', 0);
            HoldKey(VK_CONTROL, false);
            EXPECT_EQ(ClipboardText(), L"192.0.2.1\t0\t\t\t\t");
        }
    }
}

TEST_F(HostListMenu, ARightClickSelectsTheRowAndOpensTheMenu) {
    Sweep(false);
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 20, (row.top + row.bottom) / 2);
    MenuVisit how;
    how.accessKey = L'c';
    EXPECT_TRUE(WithMenu(how, [&] {
        PostMessageW(list_, WM_RBUTTONDOWN, MK_RBUTTON, at);
        PostMessageW(list_, WM_RBUTTONUP, 0, at);
        // The visiting timer's ticks end each wait.
        const ULONGLONG deadline = GetTickCount64() + 5000;
        MSG message;
        while (!how.opened && GetTickCount64() < deadline &&
               GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    }));
    EXPECT_EQ(ClipboardText(), L"192.0.2.4\t-1\t\t\t\t");
}

TEST_F(HostListMenu, CtrlCWithoutSelectionKeepsTheClipboard) {
    Sweep(false);
    HoldKey(VK_CONTROL, true);
    SendMessageW(list_, WM_KEYDOWN, 'C', 0);
    HoldKey(VK_CONTROL, false);
    EXPECT_EQ(ClipboardText(), L"before");
}

TEST_F(HostListMenu, KeysOpenTheMenuBelowTheSelectedRow) {
    Sweep(false);
    Select(2);
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    POINT below{row.left, row.bottom};
    ClientToScreen(list_, &below);
    struct Key {
        const char* name;
        UINT message;
        WPARAM key;
        int held;
    };
    for (const Key& key : {Key{"Menu key", WM_KEYDOWN, VK_APPS, 0},
                           Key{"Shift+F10", WM_SYSKEYDOWN, VK_F10, VK_SHIFT},
                           Key{"the system's keyboard request", WM_CONTEXTMENU, 0, 0}}) {
        SCOPED_TRACE(key.name);
        MenuVisit how;
        how.accessKey = L'c';
        SetClipboardText(L"before");
        const bool opened = WithMenu(how, [&] {
            if (key.held != 0) {
                HoldKey(key.held, true);
            }
            if (key.message == WM_CONTEXTMENU) {
                SendMessageW(list_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_), -1);
            } else {
                SendMessageW(list_, key.message, key.key, 0);
            }
            if (key.held != 0) {
                HoldKey(key.held, false);
            }
        });
        EXPECT_TRUE(opened);
        // The first item current, for a screen reader to read out.
        EXPECT_EQ(how.seen.current, (std::vector<bool>{true, false, false, false, false, false,
                                                       false, false, false}));
        EXPECT_EQ(how.seen.place.left, below.x);
        EXPECT_EQ(how.seen.place.top, below.y);
        EXPECT_EQ(ClipboardText(), L"192.0.2.3\t12\t00:00:0C:12:34:56\tCisco Systems, Inc\t\t");
    }
}

TEST_F(HostListMenu, TheMenuHoldsASweepAndCopiesWhatIsListed) {
    MenuVisit how;
    int callsWhileOpen = 0;
    how.whileOpen = [&] { callsWhileOpen = static_cast<int>(echo_.Calls().size()); };
    how.accessKey = L'a';
    echo_.During(3, [&] { WithMenu(how, [&] { RightClick({5, 5}); }); });
    Sweep(false);
    EXPECT_TRUE(how.opened);
    EXPECT_EQ(how.seen.enabled,
              (std::vector<bool>{false, true, true, false, false, true, false, false, false}));
    EXPECT_EQ(callsWhileOpen, 3);
    EXPECT_EQ(ClipboardText(),
              L"IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化\r\n192.0.2.1\t0\t\t\t\t\r\n"
              L"192.0.2.2\t-1\t\t\t\t");
    EXPECT_EQ(echo_.Calls().size(), 4u);
    EXPECT_EQ(States(),
              (std::vector<bool>{false, true, true, true, false, true, true, false, false}));
}

// The save dialog: its proposed name, then the path typed in and accepted.
struct DialogVisit {
    std::wstring path;
    std::wstring proposed;
    bool opened = false;
};
DialogVisit* dialogVisit = nullptr;

void CALLBACK VisitDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowW(MAKEINTATOM(32770), L"另存为");
    if (dialog == nullptr || !IsWindowVisible(dialog)) {
        return;
    }
    KillTimer(nullptr, timer);
    dialogVisit->opened = true;
    HWND name = GetDlgItem(dialog, cmb13);
    if (name == nullptr) {
        name = GetDlgItem(dialog, edt1);
    }
    dialogVisit->proposed = WindowText(name);
    SetWindowTextW(name, dialogVisit->path.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

TEST_F(HostListMenu, SavesCsvWithFieldsQuoted) {
    Sweep(false);
    MainWindowControls().AppendHostRow(Utf8ToText("主机,甲"), 0);
    MainWindowControls().SetHostCell(4, 1, Utf8ToText("say \"1\"\nms"));
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    DialogVisit how;
    how.path =
        std::wstring(folder) + L"pelnor-名单-" + std::to_wstring(GetCurrentProcessId()) + L".csv";
    dialogVisit = &how;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, VisitDialog);
    Choose(L's');
    KillTimer(nullptr, timer);
    dialogVisit = nullptr;
    ASSERT_TRUE(how.opened);
    EXPECT_EQ(how.proposed, L"192.0.2.1-4.csv");
    EXPECT_EQ(FileBytes(how.path),
              "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n192.0.2.1,0,,,,\r\n"
              "192.0.2.2,-1,,,,\r\n192.0.2.3,12,00:00:0C:12:34:56,\"Cisco Systems, Inc\",,\r\n"
              "192.0.2.4,-1,,,,\r\n\"主机,甲\",\"say \"\"1\"\"\nms\",,,,\r\n");
    const std::wstring name = how.path.substr(how.path.find_last_of(L'\\') + 1);
    EXPECT_EQ(WindowText(Of("在线主机数")), L"已保存到 " + name + L"，共 5 行。");
    DeleteFileW(how.path.c_str());
}

// A file's name is shown as the text it is: an '&' is no access-key mark on
// the status line, nor for tools reading its name.
TEST_F(HostListMenu, ASavedFileNameWithAnAmpersandShowsAsItIs) {
    Sweep(false);
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    DialogVisit how;
    const std::wstring name = L"a&b-" + std::to_wstring(GetCurrentProcessId()) + L".csv";
    how.path = std::wstring(folder) + name;
    dialogVisit = &how;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, VisitDialog);
    Choose(L's');
    KillTimer(nullptr, timer);
    dialogVisit = nullptr;
    ASSERT_TRUE(how.opened);
    const HWND status = Of("在线主机数");
    EXPECT_EQ(WindowText(status), L"已保存到 " + name + L"，共 4 行。");
    EXPECT_NE(GetWindowLongW(status, GWL_STYLE) & SS_NOPREFIX, 0);
    DeleteFileW(how.path.c_str());
}

// The names of the files in a folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return names;
}

// A read-only folder and a full disk, made by tests/windows/in_own_mounts.sh.
TEST_F(HostListMenu, FailedSavesLeaveNoFileAndSayWhy) {
    const char* failing = std::getenv("PELNOR_FAILING_FOLDER");
    if (failing == nullptr) {
        PELNOR_GTEST_NOT_THIS_RUN("needs the folders of in_own_mounts.sh");
    }
    std::wstring base = L"Z:" + std::wstring(failing, failing + std::strlen(failing));
    for (wchar_t& c : base) {
        c = c == L'/' ? L'\\' : c;
    }
    Sweep(false);
    for (const wchar_t* folder : {L"\\ro", L"\\full"}) {
        SCOPED_TRACE(std::string(folder + 1, folder + std::wcslen(folder)));
        const std::vector<std::wstring> before = FilesIn(base + folder);
        DialogVisit how;
        how.path = base + folder + L"\\hosts.csv";
        dialogVisit = &how;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, VisitDialog);
        Choose(L's');
        KillTimer(nullptr, timer);
        dialogVisit = nullptr;
        ASSERT_TRUE(how.opened);
        const std::wstring status = WindowText(Of("在线主机数"));
        const std::wstring expected = L"未能保存到 hosts.csv：";
        EXPECT_EQ(status.substr(0, expected.size()), expected);
        EXPECT_GT(status.size(), expected.size()) << "a reason";
        EXPECT_EQ(FilesIn(base + folder), before);
    }
}

// The question before a file is saved over, answered yes.
void CALLBACK AnswerYes(HWND, UINT, UINT_PTR timer, DWORD) {
    for (HWND box = nullptr;
         (box = FindWindowExW(nullptr, box, MAKEINTATOM(32770), L"另存为")) != nullptr;) {
        const HWND yes = GetDlgItem(box, IDYES);
        if (yes != nullptr && IsWindowVisible(box)) {
            KillTimer(nullptr, timer);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                         reinterpret_cast<LPARAM>(yes));
            return;
        }
    }
}

// Saving over a hard-linked file would cut it from its other names: it keeps
// its bytes, and the status line says why.
TEST_F(HostListMenu, AHardLinkedFileIsNotSavedOver) {
    Sweep(false);
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring name = L"pelnor-linked-" + std::to_wstring(GetCurrentProcessId());
    DialogVisit how;
    how.path = std::wstring(folder) + name + L".csv";
    const std::wstring other = std::wstring(folder) + name + L"-other.csv";
    std::ofstream(std::filesystem::path(how.path), std::ios::binary) << "old";
    ASSERT_NE(CreateHardLinkW(other.c_str(), how.path.c_str(), nullptr), 0) << GetLastError();
    dialogVisit = &how;
    const UINT_PTR visit = SetTimer(nullptr, 0, 20, VisitDialog);
    const UINT_PTR answer = SetTimer(nullptr, 0, 20, AnswerYes);
    Choose(L's');
    KillTimer(nullptr, visit);
    KillTimer(nullptr, answer);
    dialogVisit = nullptr;
    ASSERT_TRUE(how.opened);
    EXPECT_EQ(WindowText(Of("在线主机数")),
              L"未能保存到 " + name + L".csv：" + Utf8ToWide(layout::HardLinkedFile));
    EXPECT_EQ(FileBytes(how.path), "old");
    EXPECT_EQ(FileBytes(other), "old");
    DeleteFileW(other.c_str());
    DeleteFileW(how.path.c_str());
}

}  // namespace
}  // namespace pelnor::win32
