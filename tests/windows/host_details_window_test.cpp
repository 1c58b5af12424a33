// The host details on the real Win32 main window, in this process, with the
// probe, the neighbour table and the name lookup replaced: nothing is sent.
// Wine's list view never asks for info tips, so the test asks as the list
// would. Run on a display.
#include <windows.h>

#include "ui/win32/main_window.h"
#include "ui/win32/start_program.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/text_codec.h"
#include "core/text_codec_windows.h"
#include "scan/scan.h"
#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "testbed/hostile_names.h"
#include "testbed/win32/described_controls.h"
#include "tests/windows/list_menu_visit.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"

namespace pelnor::win32 {
namespace {

using testing::AddressOf;
using namespace std::chrono_literals;

constexpr MacAddress Cisco = {0x00, 0x00, 0x0c, 0x12, 0x34, 0x56};
constexpr MacAddress CiscoStatic = {0x00, 0x00, 0x0c, 0xaa, 0xbb, 0xcc};
constexpr MacAddress Local = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr int ShowDetailsItem = 5;
constexpr int LookUpNamesItem = 6;

// The names the lookups give, once the test lets them; shared with them, as
// they may outlive the test.
struct Names {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    int returned = 0;
    // Names by address, as the name reader gives them, for a test that sets
    // them.
    std::map<std::uint32_t, std::string> given;

    void Open() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool AllReturned() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return returned == started; });
    }
    int Started() {
        const std::lock_guard lock(mutex);
        return started;
    }
};

NameLookupRunner::Lookup Gated(std::shared_ptr<Names> names) {
    return [names](std::uint32_t address, std::stop_token) {
        std::unique_lock lock(names->mutex);
        ++names->started;
        names->changed.wait(lock, [&] { return names->open; });
        ++names->returned;
        names->changed.notify_all();
        if (const auto found = names->given.find(address); found != names->given.end()) {
            return found->second;
        }
        return address == AddressOf("192.0.2.1") ? std::string("主机-1.lab") : std::string();
    };
}

struct Column {
    std::wstring title;
    int width = 0;
    int subItem = 0;
    bool operator==(const Column&) const = default;
};

class HostDetailsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterControlClasses();
        CreateScanGlobals();
        // .1 answers; .2 drops ping but answered ARP during its probe; .3 has
        // a static entry, which says nothing of the host; .4 has none.
        echo_.Answer("192.0.2.1", {3});
        KnowHosts();
        window_ = OpenMainWindow(echo_, addresses_, events_, neighbours_, Gated(names_));
        ASSERT_NE(window_, nullptr);
        list_ = Of("列表");
    }
    void TearDown() override {
        names_->Open();
        if (IsWindow(window_)) {
            DestroyWindow(window_);
        }
        ReleaseScanGlobals();
    }
    HWND Of(std::string_view name) const {
        return DescribedControl(window_, layout::MainWindow, name);
    }
    void KnowHosts() {
        neighbours_.Set(AddressOf("192.0.2.1"), {NeighbourState::Reachable, true, Cisco, 0});
        neighbours_.Set(AddressOf("192.0.2.2"), {NeighbourState::Reachable, true, Local, 0});
        neighbours_.Set(AddressOf("192.0.2.3"), {NeighbourState::Static, true, CiscoStatic, -1});
    }

    void Sweep(bool answeringOnly, const char* end = "192.0.2.4") {
        MainWindowControls().WriteText(Control::起始地址, "192.0.2.1");
        MainWindowControls().WriteText(Control::终止地址, end);
        SendMessageW(Of("显示在线主机"), BM_SETCHECK, answeringOnly ? BST_CHECKED : BST_UNCHECKED,
                     0);
        SendMessageW(Of("搜索"), BM_CLICK, 0, 0);
        EXPECT_TRUE(AwaitSweepEnd());
    }
    SeenMenu Choose(wchar_t accessKey) {
        MenuVisit how;
        how.accessKey = accessKey;
        EXPECT_TRUE(WithMenu(how, [&] {
            POINT at{5, 5};
            ClientToScreen(list_, &at);
            SendMessageW(list_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_),
                         MAKELPARAM(at.x, at.y));
        }));
        return how.seen;
    }
    SeenMenu Menu() { return Choose(0); }
    // Whether the menu shows the item enabled; false when it did not open.
    bool ItemOn(std::size_t item) {
        const SeenMenu seen = Menu();
        return item < seen.enabled.size() && seen.enabled[item];
    }

    // What the list view would show in the row's info tip; flags as the list
    // gives them, label the cut label that it hands over.
    std::wstring InfoTip(int row, DWORD flags = LVGIT_UNFOLDED, const std::wstring& label = L"") {
        wchar_t text[INFOTIPSIZE] = {};
        label.copy(text, label.size());
        NMLVGETINFOTIPW tip{};
        tip.hdr.hwndFrom = list_;
        tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list_));
        tip.hdr.code = LVN_GETINFOTIPW;
        tip.dwFlags = flags;
        tip.pszText = text;
        tip.cchTextMax = INFOTIPSIZE;
        tip.iItem = row;
        SendMessageW(window_, WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
        return text;
    }
    std::wstring Cell(int row, int column) {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    std::vector<Column> Columns() {
        std::vector<Column> columns;
        for (int index = 0;; ++index) {
            wchar_t text[64] = {};
            LVCOLUMNW item{};
            item.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            item.pszText = text;
            item.cchTextMax = 64;
            if (SendMessageW(list_, LVM_GETCOLUMNW, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&item)) == 0) {
                return columns;
            }
            columns.push_back({text, item.cx, item.iSubItem});
        }
    }
    std::vector<int> Order() {
        std::vector<int> order(Columns().size());
        SendMessageW(list_, LVM_GETCOLUMNORDERARRAY, order.size(),
                     reinterpret_cast<LPARAM>(order.data()));
        return order;
    }
    // The status line's tooltip: the tool over the label's area.
    std::wstring StatusTip() {
        struct Found {
            HWND owner;
            std::wstring text;
        } found{window_, L""};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND tip, LPARAM data) {
                auto& found = *reinterpret_cast<Found*>(data);
                wchar_t name[64] = {};
                GetClassNameW(tip, name, 64);
                if (std::wstring(name) != TOOLTIPS_CLASSW ||
                    GetWindow(tip, GW_OWNER) != found.owner) {
                    return TRUE;
                }
                wchar_t text[1024] = {};
                TTTOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                for (int i = 0; SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i),
                                             reinterpret_cast<LPARAM>(&tool)) != 0;
                     ++i) {
                    if (tool.hwnd == found.owner) {
                        tool.lpszText = text;
                        SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
                        found.text = text;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found.text;
    }
    // Lets what is posted through.
    void Drain() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            DispatchMessageW(&message);
        }
    }
    // Lets the posted results through until ready holds, or 10 s have gone.
    template <typename Ready>
    bool PumpUntil(Ready ready) {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (!ready()) {
            if (GetTickCount64() > deadline) {
                return false;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            Drain();
        }
        return true;
    }

    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::ScriptedEvents events_;
    testing::FakeNeighbours neighbours_;
    std::shared_ptr<Names> names_ = std::make_shared<Names>();
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(HostDetailsWindow, InfoTipsTellWhatTheNeighbourTableKnows) {
    Sweep(false);
    const std::wstring on = Utf8ToWide(layout::OnButSilent);
    const struct {
        int row;
        std::wstring tip;
    } cases[] = {
        {0, L"MAC地址：00:00:0C:12:34:56\n厂商：Cisco Systems, Inc"},
        {1, L"MAC地址：02:00:00:00:00:01\n厂商：本地管理的地址\n" + on},
        {2, L"MAC地址：00:00:0C:AA:BB:CC\n厂商：Cisco Systems, Inc"},
        {3, L""},
    };
    for (const auto& [row, tip] : cases) {
        EXPECT_EQ(InfoTip(row), tip) << row;
    }
    // The host that is on but drops ping keeps its described row.
    EXPECT_EQ(Cell(1, 1), L"-1");
    LVITEMW icon{};
    icon.mask = LVIF_IMAGE;
    icon.iItem = 1;
    SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&icon));
    EXPECT_EQ(icon.iImage, 1);
    // A cut label comes first, as the list hands it over.
    EXPECT_EQ(InfoTip(0, 0, L"192.0.2.1"),
              L"192.0.2.1\nMAC地址：00:00:0C:12:34:56\n厂商：Cisco Systems, Inc");
    EXPECT_EQ(InfoTip(3, 0, L"192.0.2.4"), L"192.0.2.4");
    // Shown in lines.
    const auto tips = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETTOOLTIPS, 0, 0));
    EXPECT_EQ(SendMessageW(tips, TTM_GETMAXTIPWIDTH, 0, 0), Scaled(TipWidth));
    // As text: an '&' of a name is no access-key mark.
    EXPECT_NE(GetWindowLongW(tips, GWL_STYLE) & TTS_NOPREFIX, 0);
}

TEST_F(HostDetailsWindow, DetailColumnsShowRightOfTheTwoUntilChosenAgain) {
    Sweep(false);
    // The user has dragged the time in front of the address.
    int dragged[2] = {1, 0};
    SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(dragged));
    const std::vector<Column> described = Columns();
    ASSERT_EQ(described,
              (std::vector<Column>{{L"IP地址", Scaled(200), 0}, {L"延迟(ms)", Scaled(80), 1}}));
    EXPECT_FALSE(Menu().checked[ShowDetailsItem]);

    Choose(L'd');
    std::vector<Column> shown = described;
    for (const auto& [title, column] : {std::pair{L"MAC地址", 2}, std::pair{L"厂商", 3},
                                        std::pair{L"主机名", 4}, std::pair{L"变化", 5}}) {
        shown.push_back({title, Scaled(layout::DetailColumnWidth), column});
    }
    // The MAC and maker columns as wide as their widest text and the list
    // view's margins around it (12 pixels), if wider than described; the
    // names' column as described.
    std::vector<Column> columns = Columns();
    ASSERT_EQ(columns.size(), shown.size());
    for (const int column : {2, 3}) {
        int widest = 0;
        for (int row = 0; row < 4; ++row) {
            const std::wstring text = Cell(row, column);
            widest = std::max(
                widest, static_cast<int>(SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0,
                                                      reinterpret_cast<LPARAM>(text.c_str()))));
        }
        EXPECT_GE(columns[column].width, widest + 12) << column;
        EXPECT_GE(columns[column].width, Scaled(layout::DetailColumnWidth)) << column;
        shown[column].width = columns[column].width;
    }
    EXPECT_GT(columns[2].width, Scaled(layout::DetailColumnWidth)) << "a MAC is wider";
    EXPECT_EQ(Columns(), shown);
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2, 3, 4, 5}));
    EXPECT_TRUE(Menu().checked[ShowDetailsItem]);
    EXPECT_EQ(Cell(0, 2), L"00:00:0C:12:34:56");
    EXPECT_EQ(Cell(0, 3), L"Cisco Systems, Inc");
    EXPECT_EQ(Cell(1, 3), L"本地管理的地址");
    EXPECT_EQ(Cell(3, 2), L"");
    EXPECT_NE(GetWindowLongW(list_, GWL_STYLE) & WS_HSCROLL, 0) << "scrolls sideways";

    // Rows of a new sweep fill them as they come.
    neighbours_.Set(AddressOf("192.0.2.4"), {NeighbourState::Reachable, true, CiscoStatic, 5000});
    Sweep(false);
    EXPECT_EQ(Cell(3, 2), L"00:00:0C:AA:BB:CC");
    EXPECT_EQ(Cell(0, 1), L"3");
    EXPECT_EQ(Columns(), shown);

    Choose(L'd');
    EXPECT_EQ(Columns(), described);
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(Menu().checked[ShowDetailsItem]);
    EXPECT_EQ(Cell(0, 1), L"3");
}

// By the keyboard alone: the row chosen by the arrows stays selected and
// current while the details columns come and go, and the arrows go on from
// it.
TEST_F(HostDetailsWindow, SelectionStaysAcrossTheDetailsColumns) {
    Sweep(false);
    SetFocus(list_);
    for (const WPARAM key : {VK_HOME, VK_DOWN}) {
        SendMessageW(list_, WM_KEYDOWN, key, 0);
    }
    const auto row = [&](UINT flags) {
        return static_cast<int>(
            SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), flags));
    };
    ASSERT_EQ(row(LVNI_SELECTED), 1);
    for (const auto& [shown, current] : {std::pair{true, 1}, std::pair{false, 2}}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        MenuVisit how;
        how.accessKey = L'd';
        EXPECT_TRUE(WithMenu(how, [&] { SendMessageW(list_, WM_KEYDOWN, VK_APPS, 0); }));
        EXPECT_EQ(Columns().size(), shown ? 6u : 2u);
        EXPECT_EQ(row(LVNI_SELECTED), current);
        EXPECT_EQ(row(LVNI_FOCUSED), current);
        EXPECT_EQ(GetFocus(), list_);
        SendMessageW(list_, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(row(LVNI_SELECTED), current + 1);
    }
}

// What tools read of the control through the system's proxy: its name, or
// the description after it; instead, when there is no object, "(no object)",
// and when it has no such text, absent.
std::wstring AccessibleText(HWND control,
                            HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*),
                            const wchar_t* absent) {
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const auto fromWindow = reinterpret_cast<FromWindow>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
    IAccessible* object = nullptr;
    if (fromWindow == nullptr ||
        FAILED(fromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                          reinterpret_cast<void**>(&object)))) {
        return L"(no object)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    std::wstring result = absent;
    if ((object->*read)(self, &text) == S_OK && text != nullptr) {
        result = text;
        SysFreeString(text);
    }
    object->Release();
    return result;
}

// Nothing where the system keeps no annotations.
std::wstring AccessibleDescription(HWND control) {
    return AccessibleText(control, &IAccessible::get_accDescription, L"");
}

std::wstring AccessibleName(HWND control) {
    return AccessibleText(control, &IAccessible::get_accName, L"(no name)");
}

// The status line shows a caption as it is: what a file or a host named
// with an '&' is no access-key mark, on screen or to tools; a caption that
// the label cuts shows whole in its tooltip.
TEST_F(HostDetailsWindow, StatusCaptionsArePlainTextAndWholeInTheTip) {
    const HWND status = Of("在线主机数");
    EXPECT_NE(GetWindowLongW(status, GWL_STYLE) & SS_NOPREFIX, 0);
    const struct {
        const char* caption;
        bool cut;
    } cases[] = {
        {"已保存到 a&b.csv，共 5 行。", false},
        {"已保存到 R&&D.csv，共 5 行。", false},
        {"未能保存到 10.99.0.1-255.csv：访问被拒绝。", true},
        {"未能保存到 一个很长很长很长很长很长很长很长很长很长很长的名字&.csv：访问被拒绝。", true},
    };
    CoInitialize(nullptr);
    for (const auto& [caption, cut] : cases) {
        SCOPED_TRACE(caption);
        MainWindowControls().WriteText(Control::在线主机数, Utf8ToText(caption));
        const std::wstring wide = Utf8ToWide(caption);
        wchar_t shown[256] = {};
        GetWindowTextW(status, shown, 256);
        EXPECT_EQ(shown, wide);
        EXPECT_EQ(AccessibleName(status), wide);
        EXPECT_EQ(StatusTip(), cut ? wide : L"");
    }
    CoUninitialize();
}

// The lookup's start and end on the status line, each told to tools as a
// change of the label's name.
TEST_F(HostDetailsWindow, LookupWritesItsStartAndEndOnTheStatusLine) {
    static std::vector<HWND> renamed;
    renamed.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
            if (object == OBJID_CLIENT && child == CHILDID_SELF) {
                renamed.push_back(hwnd);
            }
        },
        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const HWND status = Of("在线主机数");
    const auto caption = [&] {
        wchar_t text[256] = {};
        GetWindowTextW(status, text, 256);
        return std::wstring(text);
    };
    Sweep(false);
    Drain();
    renamed.clear();
    Choose(L'n');
    EXPECT_EQ(caption(), Utf8ToWide(layout::LookingUpNames));
    Drain();
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), status), 1);
    names_->Open();
    EXPECT_TRUE(PumpUntil([&] { return caption() != Utf8ToWide(layout::LookingUpNames); }));
    // Four rows asked about, one name found.
    EXPECT_EQ(caption(), L"主机名查询完成，找到 1 个。");
    Drain();
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), status), 2);
    UnhookWinEvent(hook);
}

TEST_F(HostDetailsWindow, StatusLineCountsHostsThatAnsweredArpButNotPing) {
    Sweep(true);
    ASSERT_EQ(MainWindowControls().HostRowCount(), 1);
    const HWND status = Of("在线主机数");
    wchar_t caption[256] = {};
    GetWindowTextW(status, caption, 256);
    const std::wstring note =
        std::wstring(caption) +
        L"\n另有 1 台主机应答了ARP但未应答Ping；取消“只显示在线主机”即可列出它们。";
    EXPECT_EQ(StatusTip(), note);
    // The mouse on the label, which lets it through to the window, shows it.
    SetForegroundWindow(window_);
    RECT label{};
    GetWindowRect(status, &label);
    SetCursorPos((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    EXPECT_TRUE(PumpUntil([&] {
        HWND shown = nullptr;
        for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w != nullptr;
             w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
            if (GetWindow(w, GW_OWNER) == window_ && IsWindowVisible(w)) {
                shown = w;
            }
        }
        return shown != nullptr;
    })) << "no tooltip over the status line";
    SetCursorPos(0, 0);
    // Wine 8 keeps no annotations: its description stays empty.
    CoInitialize(nullptr);
    const std::wstring description = AccessibleDescription(status);
    CoUninitialize();
    if (!description.empty()) {
        EXPECT_EQ(description, note);
    }

    // Listed, or none of them: no note of them; what is left is the
    // comparison with the sweep before, which found nothing changed.
    const std::wstring unchanged = L"与上次搜索相比：新增 0 台，不再应答 0 台，MAC已变化 0 台。";
    Sweep(false);
    GetWindowTextW(status, caption, 256);
    EXPECT_EQ(StatusTip(), std::wstring(caption) + L"\n" + unchanged);
    neighbours_.Set(AddressOf("192.0.2.2"), {NeighbourState::Stale, true, Local, 60000});
    Sweep(true);
    GetWindowTextW(status, caption, 256);
    EXPECT_EQ(StatusTip(), std::wstring(caption) + L"\n" + unchanged);
}

// Sent as the list view sends it before it paints a row (dwItemSpec) or the
// whole list; the font that the row would be drawn in comes back in dc.
LRESULT HostDetailsWindowCustomDraw(HWND window, HWND list, DWORD stage, int row, HDC dc) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = list;
    draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.hdc = dc;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    return SendMessageW(window, WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
}

TEST_F(HostDetailsWindow, WhatChangedSinceTheLastSweepIsMarked) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const auto listFont = reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
    LOGFONTW listFace{};
    GetObjectW(listFont, sizeof listFace, &listFace);
    // Whether each row is drawn bold, and in the list's face.
    const auto boldRows = [&] {
        std::vector<bool> bold;
        const LRESULT list = HostDetailsWindowCustomDraw(window_, list_, CDDS_PREPAINT, 0, dc);
        for (int row = 0; row < MainWindowControls().HostRowCount(); ++row) {
            SelectObject(dc, listFont);
            const LRESULT asked =
                list == CDRF_NOTIFYITEMDRAW
                    ? HostDetailsWindowCustomDraw(window_, list_, CDDS_ITEMPREPAINT, row, dc)
                    : CDRF_DODEFAULT;
            LOGFONTW face{};
            GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof face, &face);
            EXPECT_EQ(std::wstring(face.lfFaceName), std::wstring(listFace.lfFaceName));
            EXPECT_EQ(asked == CDRF_NEWFONT, face.lfWeight >= FW_BOLD) << row;
            bold.push_back(asked == CDRF_NEWFONT);
        }
        return bold;
    };
    const auto endsWith = [](const std::wstring& text, const std::wstring& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    Choose(L'd');

    // The first sweep marks nothing, and the whole list paints as it did.
    echo_.Answer("192.0.2.3", {7});
    Sweep(false);
    EXPECT_EQ(HostDetailsWindowCustomDraw(window_, list_, CDDS_PREPAINT, 0, dc), CDRF_DODEFAULT);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(InfoTip(row).find(L"变化"), std::wstring::npos) << row;
        EXPECT_EQ(Cell(row, 5), L"") << row;
    }
    EXPECT_EQ(StatusTip().find(L"与上次搜索相比"), std::wstring::npos);

    // .1 goes silent, .3 answers with another card, .4 answers now.
    echo_.Answer("192.0.2.1", {-1});
    echo_.Answer("192.0.2.4", {5});
    neighbours_.Set(AddressOf("192.0.2.3"), {NeighbourState::Reachable, true, Cisco, 0});
    Sweep(false);
    EXPECT_EQ(boldRows(), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(endsWith(InfoTip(3), L"\n变化：新增（上次搜索时未应答）") ||
                InfoTip(3) == L"变化：新增（上次搜索时未应答）")
        << WideToUtf8(InfoTip(3));
    EXPECT_TRUE(
        endsWith(InfoTip(0), L"\n变化：不再应答（上次：00:00:0C:12:34:56，Cisco Systems, Inc）"))
        << WideToUtf8(InfoTip(0));
    EXPECT_TRUE(endsWith(InfoTip(2),
                         L"\n变化：MAC已变化（上次：00:00:0C:AA:BB:CC，Cisco Systems, Inc；这次："
                         L"00:00:0C:12:34:56，Cisco Systems, Inc）"))
        << WideToUtf8(InfoTip(2));
    EXPECT_EQ((std::vector<std::wstring>{Cell(0, 5), Cell(1, 5), Cell(2, 5), Cell(3, 5)}),
              (std::vector<std::wstring>{L"不再应答", L"", L"MAC已变化", L"新增"}));
    const HWND status = Of("在线主机数");
    wchar_t caption[256] = {};
    GetWindowTextW(status, caption, 256);
    EXPECT_EQ(StatusTip(),
              std::wstring(caption) +
                  L"\n与上次搜索相比：新增 1 台（192.0.2.4），不再应答 1 台（192.0.2.1 "
                  L"00:00:0C:12:34:56），MAC已变化 1 台（192.0.2.3）。");
    Choose(L'a');
    EXPECT_NE(ClipboardText().find(L"\r\n192.0.2.4\t5\t\t\t\t新增"), std::wstring::npos)
        << WideToUtf8(ClipboardText());

    // Another /24 marks nothing and paints as the first sweep did.
    MainWindowControls().WriteText(Control::起始地址, "192.0.3.1");
    MainWindowControls().WriteText(Control::终止地址, "192.0.3.4");
    SendMessageW(Of("搜索"), BM_CLICK, 0, 0);
    EXPECT_TRUE(AwaitSweepEnd());
    EXPECT_EQ(HostDetailsWindowCustomDraw(window_, list_, CDDS_PREPAINT, 0, dc), CDRF_DODEFAULT);
    EXPECT_EQ(StatusTip(), L"");
    DeleteDC(dc);
}

// The window's client area as the screen shows it, once painted.
std::vector<COLORREF> ClientPixels(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    GetClientRect(window, &client);
    const HDC screen = GetDC(window);
    const HDC copy = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(copy, picture);
    BitBlt(copy, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            pixels.push_back(GetPixel(copy, x, y));
        }
    }
    SelectObject(copy, old);
    DeleteObject(picture);
    DeleteDC(copy);
    ReleaseDC(window, screen);
    return pixels;
}

// With the details hidden, what the neighbour table knows shows nowhere but
// in tips: the window after a sweep is the same as with an empty table, and
// no other window of the program shows.
TEST_F(HostDetailsWindow, HiddenDetailsChangeNoPixel) {
    // Away from the status line, whose tooltip would cover the window.
    SetCursorPos(0, 0);
    for (const bool answeringOnly : {true, false}) {
        SCOPED_TRACE(answeringOnly ? "answering only" : "every host");
        KnowHosts();
        Sweep(answeringOnly);
        const std::vector<COLORREF> known = ClientPixels(window_);
        ASSERT_GT(std::set<COLORREF>(known.begin(), known.end()).size(), 2u) << "nothing drawn";
        for (const char* host : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) {
            neighbours_.Set(AddressOf(host), {});
        }
        Sweep(answeringOnly);
        EXPECT_EQ(ClientPixels(window_), known);
        EXPECT_EQ(Columns().size(), layout::HostListColumns.size());
    }
    int shown = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM count) {
            *reinterpret_cast<int*>(count) += IsWindowVisible(window) ? 1 : 0;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 1);
}

TEST_F(HostDetailsWindow, NamesFillInAndTheItemIsOffWhileTheyRun) {
    Sweep(false);
    Choose(L'd');
    EXPECT_TRUE(ItemOn(LookUpNamesItem));
    Choose(L'n');
    EXPECT_FALSE(ItemOn(LookUpNamesItem));
    names_->Open();
    EXPECT_TRUE(PumpUntil([&] { return Cell(0, 4) == L"主机-1.lab"; }));
    EXPECT_TRUE(PumpUntil([&] { return ItemOn(LookUpNamesItem); }));
    EXPECT_EQ(Cell(1, 4), L"");
    EXPECT_EQ(InfoTip(0),
              L"MAC地址：00:00:0C:12:34:56\n厂商：Cisco Systems, Inc\n主机名：主机-1.lab");
    EXPECT_EQ(names_->Started(), 4);
}

// Each name of the hostile table, as the name reader gives it, is the info
// tip's line as it is; the longest shows once, in lines of the tip's width,
// after the cut address when the list hands that over.
TEST_F(HostDetailsWindow, InfoTipsShowNamesAsText) {
    constexpr int first = 4;  // rows without a MAC
    const auto count = static_cast<int>(std::size(testing::HostileNames));
    for (int i = 0; i < count; ++i) {
        names_->given[AddressOf(("192.0.2." + std::to_string(first + i)).c_str())] =
            testing::HostileNames[i].shown;
    }
    Sweep(false, ("192.0.2." + std::to_string(first + count - 1)).c_str());
    names_->Open();
    Choose(L'n');
    ASSERT_TRUE(PumpUntil([&] { return ItemOn(LookUpNamesItem); }));
    for (int i = 0; i < count; ++i) {
        const std::wstring shown = Utf8ToWide(testing::HostileNames[i].shown);
        SCOPED_TRACE(testing::HostileNames[i].name);
        const int row = first - 1 + i;
        EXPECT_EQ(InfoTip(row), shown.empty() ? L"" : L"主机名：" + shown);
        const std::wstring address = Cell(row, 0);
        EXPECT_EQ(InfoTip(row, 0, address),
                  shown.empty() ? address : address + L"\n主机名：" + shown);
    }
}

TEST_F(HostDetailsWindow, ANewSweepCancelsTheLookup) {
    Sweep(false);
    Choose(L'd');
    Choose(L'n');
    Sweep(false);
    EXPECT_TRUE(ItemOn(LookUpNamesItem));
    names_->Open();
    ASSERT_TRUE(names_->AllReturned());
    Drain();
    EXPECT_EQ(Cell(0, 4), L"");
}

TEST_F(HostDetailsWindow, ClosingTheWindowStartsNoLookupAfterIt) {
    // More rows than lookups run at once.
    Sweep(false, "192.0.2.40");
    Choose(L'n');
    ASSERT_TRUE(PumpUntil([&] { return names_->Started() == NameLookupRunner::DefaultWorkers; }));
    SendMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window_));
    names_->Open();
    ASSERT_TRUE(names_->AllReturned());
    EXPECT_EQ(names_->Started(), NameLookupRunner::DefaultWorkers);
}

}  // namespace
}  // namespace pelnor::win32
