// The window tests of pelnor.exe: each test starts the real program and reads
// and works its windows from this process (driven_program.h). The same
// program also takes the documentation's pictures (window_shots.cpp) and times
// the benchmark's sweeps (window_bench.cpp).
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
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testbed/echo_counter.h"
#include "testbed/hostile_names.h"
#include "testbed/paste_cases.h"
#include "tests/windows/described_controls.h"
#include "tests/windows/driven_program.h"
#include "tests/windows/screen_look.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor {
namespace {

using layout::ControlSpec;
using layout::Kind;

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
    const HMODULE file = LoadLibraryExW(Utf8ToWide(Env("PELNOR_PROGRAM")).c_str(), nullptr,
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
    EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find(">system</dpiAwareness>"), std::string::npos);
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
        // The default GUI font is SimSun at 9 pt on every Windows language.
        const layout::Font font =
            spec.font == layout::DefaultGuiFont ? layout::SimSun(12) : spec.font;
        LOGFONTW description{};
        description.lfHeight = -font.pixelHeight;
        description.lfCharSet = GB2312_CHARSET;
        const std::wstring face = Utf8ToWide(font.face);
        std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        const HFONT made = CreateFontIndirectW(&description);
        const HGDIOBJ old = SelectObject(dc, made);
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        // Up to the last drawn pixel: "：" keeps a blank on its right.
        ABC last{};
        GetCharABCWidthsW(dc, caption.back(), caption.back(), &last);
        SelectObject(dc, old);
        DeleteObject(made);
        EXPECT_LE(size.cx - std::max(0, last.abcC), room) << name << ": " << U(caption);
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

// The clipboard's text, or nullopt while another window holds it open.
std::optional<std::wstring> ClipboardText() {
    if (OpenClipboard(nullptr) == 0) {
        return std::nullopt;
    }
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The same table as the Qt window's: Ctrl+V over the selected content of one
// field, and a WM_PASTE as a context menu's Paste sends it.
TEST_F(Window, PastingIntoAnAddressBox) {
    Foreground();
    const HWND box = P().Control(Control::起始地址);
    std::vector<HWND> fields;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&fields));
    ASSERT_EQ(fields.size(), 4u);
    const auto setAddress = [&] {
        const auto part = [](const char* text, int index) {
            unsigned parts[4] = {};
            std::sscanf(text, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
            return parts[index];
        };
        const char* before = testing::BeforePaste;
        Send(box, IPM_SETADDRESS, 0,
             static_cast<LPARAM>(MAKEIPADDRESS(part(before, 0), part(before, 1), part(before, 2),
                                               part(before, 3))));
    };
    for (const testing::PasteCase& row : testing::PasteCases) {
        SCOPED_TRACE(row.name);
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(byKey ? "Ctrl+V" : "WM_PASTE");
            setAddress();
            const HWND field = fields[static_cast<std::size_t>(row.field)];
            Send(box, IPM_SETFOCUS, static_cast<WPARAM>(row.field));
            Send(field, EM_SETSEL, 0, -1);
            PutOnClipboard(Utf8ToWide(row.pasted));
            if (byKey) {
                Keys({VK_CONTROL}, 'V');
            } else {
                Send(field, WM_PASTE);
            }
            EXPECT_TRUE(WaitFor([&] { return P().Address(Control::起始地址) == row.read; }, 3000))
                << row.pasted << " gave " << P().Address(Control::起始地址);
        }
    }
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
        EXPECT_EQ(P().FindOwn(Program::AboutClass().c_str()), nullptr) << key;
    }
}

TEST_F(Window, AboutWindowIsModalAndClosesWithEsc) {
    Foreground();
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::终止地址)));
    const std::string focus = P().Focus();
    HWND about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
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
    ExpectAsDescribed(P(), about, layout::AboutWindow, [&](std::string_view name) {
        return win32::DescribedControl(about, layout::AboutWindow, name);
    });
    EXPECT_FALSE(IsWindowEnabled(P().Main()));
    // The skin draws the read-only box too: its inner frame is the button face.
    const HWND text = children.back();
    ASSERT_EQ(NameOf(text), "编辑框1");
    const layout::Colour frame = layout::SkinFrameColours[layout::MainWindowSkinScheme - 1];
    RECT box;
    GetWindowRect(text, &box);
    // Painted on the program's own time: both pixels of one reading.
    COLORREF outer = 0;
    COLORREF inner = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            outer = ScreenPixel(box.left, box.top + 20);
            inner = ScreenPixel(box.left + 1, box.top + 20);
            return outer == RGB(frame.red, frame.green, frame.blue) &&
                   inner == GetSysColor(COLOR_BTNFACE);
        },
        5000))
        << std::hex << outer << " " << inner;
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
    about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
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

// The registered message to which the test build beside this driver,
// pelnor_skin_switch.exe, switches the skin scheme.
UINT SkinSchemeMessage() {
    return RegisterWindowMessageW(L"Pelnor.ControlSkinScheme");
}

std::wstring SkinSwitchProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"pelnor_skin_switch.exe";
}

// What users run has no hooks for tests: no global atoms with the controls'
// names, no answer to the skin switch.
TEST_F(Window, NoTestHooksInTheShippedProgram) {
    for (const layout::WindowSpec* spec : {&layout::MainWindow, &layout::AboutWindow}) {
        for (const ControlSpec& control : spec->controls) {
            EXPECT_EQ(GlobalFindAtomW(Utf8ToWide(layout::NameOf(control)).c_str()), 0)
                << layout::NameOf(control);
        }
    }
    Foreground();
    const layout::Colour& own = layout::SkinFrameColours[layout::MainWindowSkinScheme - 1];
    const COLORREF colour = RGB(own.red, own.green, own.blue);
    // Painted on the program's own time.
    ASSERT_TRUE(WaitFor([&] { return LeftEdge(P().Control("面板")) == colour; }, 3000))
        << LeftEdge(P().Control("面板"));
    const int other =
        layout::MainWindowSkinScheme % static_cast<int>(layout::SkinFrameColours.size()) + 1;
    EXPECT_EQ(Send(P().Main(), SkinSchemeMessage(), static_cast<WPARAM>(other)), 0);
    // Given the time in which the test build repaints; a read during a
    // repaint of the same look may catch the bare face.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitFor([&] { return LeftEdge(P().Control("面板")) == colour; }, 3000))
        << LeftEdge(P().Control("面板"));
}

TEST_F(Window, SkinFramesAndFocusCueInEveryScheme) {
    ASSERT_EQ(program_->CloseAndWait(), 0);
    program_ = std::make_unique<Program>(SkinSwitchProgram());
    ASSERT_NE(P().Main(), nullptr) << "pelnor_skin_switch.exe opened no window: " << P().State();
    const UINT skin = SkinSchemeMessage();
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
    // Each switch changes the colour, so edges in the new one were painted
    // after it: the schemes are tried from the one after the start scheme,
    // which comes last.
    const int schemes = static_cast<int>(layout::SkinFrameColours.size());
    for (int step = 1; step <= schemes; ++step) {
        const int scheme = (layout::MainWindowSkinScheme + step - 1) % schemes + 1;
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        ASSERT_EQ(Send(P().Main(), skin, static_cast<WPARAM>(scheme)), scheme);
        const layout::Colour& frame =
            layout::SkinFrameColours[static_cast<std::size_t>(scheme - 1)];
        const COLORREF colour = RGB(frame.red, frame.green, frame.blue);
        // The edges are read one by one off the screen while the program
        // repaints, and a control read between its erase and its paint shows
        // the bare face: the scheme counts once one reading shows it on all.
        const auto wrongEdges = [&] {
            std::ostringstream wrong;
            const auto expect = [&](std::string_view name, COLORREF edge, bool right) {
                if (!right) {
                    wrong << name << " " << std::hex << edge << "; ";
                }
            };
            for (const Probe& probe : probes) {
                const COLORREF edge = LeftEdge(P().Control(probe.name));
                expect(probe.name, edge, (edge == colour) == probe.skinned);
            }
            const COLORREF stop = LeftEdge(P().Control(Control::停止搜索));
            expect(pelnor::NameOf(Control::停止搜索), stop, stop == disabled);
            return wrong.str();
        };
        std::string wrong;
        EXPECT_TRUE(WaitFor([&] { return (wrong = wrongEdges()).empty(); }, 5000))
            << "edges not as the scheme draws them: " << wrong;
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
    const auto skinFrame = [](COLORREF pixel) {
        return std::ranges::any_of(layout::SkinFrameColours, [&](const layout::Colour& frame) {
            return pixel == RGB(frame.red, frame.green, frame.blue);
        });
    };
    // The system's frame, not the bare face of a read between erase and paint.
    COLORREF edge = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            edge = LeftEdge(P().Control(Control::搜索));
            return edge != face && !skinFrame(edge);
        },
        5000))
        << std::hex << edge;
}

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
    HWND about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
    // At most the probe that was under way when the click came still ends,
    // within its delay of 200 ms; a loaded machine is given three times that.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const int held = P().Rows();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(P().Rows(), held);
    PostMessageW(about, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return P().Rows() > held + 1; }, 5000));
    P().Click(Control::停止搜索);
    EXPECT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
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
            const std::vector<std::uint32_t> fresh = SettledOnScreen(held);
            EXPECT_TRUE(shown == fresh) << DifferingPixels(held, shown, fresh);
        }
    }
}

// Echo requests sent from this machine (the lab's scan namespace) so far,
// whichever process sent them: the kernel's count, through drive Z:. Wine 8's
// GetIcmpStatistics reads its echo columns as 0.
unsigned long long EchoRequestsSent() {
    std::ifstream snmp("Z:\\proc\\net\\snmp");
    return lab::EchoRequestsIn(snmp);
}

struct CloseCase {
    const char* name;
    Control button;
    int host;           // last part: the sweep's first address, the series' host
    const char* delay;  // the sweep's
    bool throughAbout;  // WM_CLOSE to the main window while About holds the run
    int probeMs;        // how long the probe under way may still take
};

// WM_CLOSE while a request is under way, or while About holds the run (as a
// task manager's "End task" sends it to the disabled main window): nothing
// more is sent, and the program ends when that probe ends.
TEST_F(Lab, ClosedWhileSendingSendsNothingMore) {
    const int silent = LabAnswering() + 1;
    const CloseCase cases[] = {
        {"sweep", Control::搜索, silent, "3000", false, 3000},
        {"series", Control::Ping, silent, "", false, 10000},
        {"sweep, About open", Control::搜索, silent, "300", true, 0},
        // An answering host, so that About opens at once.
        {"series, About open", Control::Ping, 1, "", true, 0},
    };
    for (const CloseCase& row : cases) {
        SCOPED_TRACE(row.name);
        Program program;
        ASSERT_NE(program.Main(), nullptr) << "pelnor.exe opened no window: " << program.State();
        program.SetChecked(false);
        program.SetText(Control::延迟, row.button == Control::搜索 ? row.delay : "100");
        program.SetRange(row.host, 255);
        program.SetText(Control::网络地址, LabHost(row.host));
        program.SetText(Control::连通次数, "9999");
        const unsigned long long before = EchoRequestsSent();
        program.Click(row.button);
        ASSERT_TRUE(WaitFor([&] { return EchoRequestsSent() > before; }, 10000));
        if (row.throughAbout) {
            ASSERT_NE(program.OpenAbout(), nullptr);
            ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(program.Main()); }, 3000));
        }
        const unsigned long long sent = EchoRequestsSent();
        const auto closed = Clock::now();
        EXPECT_EQ(program.CloseAndWait(row.probeMs + 10000), 0);
        const auto ended =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
        std::printf("%s: ended %lld ms after WM_CLOSE\n", row.name, static_cast<long long>(ended));
        EXPECT_EQ(EchoRequestsSent(), sent);
        EXPECT_LT(ended, row.probeMs + 2000);
    }
}

// 测试主机 resolves by its international form (a lab hosts entry for
// xn--tiq422dcjers9a), whatever the ANSI code page wine runs with.
TEST_F(Lab, ChineseHostNameAnswersAPingSeries) {
    std::printf("ANSI code page %u\n", GetACP());
    for (const char* host : {"测试主机", "lab-host"}) {
        SCOPED_TRACE(host);
        P().SetText(Control::网络地址, host);
        ASSERT_EQ(U(TextOf(P().Control(Control::网络地址))), host);
        P().SetText(Control::连通次数, "3");
        P().Click(Control::Ping);
        ASSERT_TRUE(P().WaitForSummary(texts::DoneBefore, 20000)) << P().Status();
        EXPECT_TRUE(P().Status().starts_with(std::string(texts::DoneBefore) + "3" +
                                             std::string(texts::DoneAverage)))
            << P().Status();
    }
}

// The list's menu opened by Shift+F10 and worked by its access keys copies
// what the list shows: the selected row, every row after the headers, and
// the answering addresses only, lines ended by CR LF.
TEST_F(Lab, HostListMenuCopiesWhatASweepListed) {
    const int answering = LabAnswering();
    const int first = answering - 1;
    const int last = answering + 2;
    const HWND list = P().Control(Control::列表);
    P().SetText(Control::延迟, "200");
    P().SetRange(first, last);
    for (const bool onlyAnswering : {true, false}) {
        SCOPED_TRACE(onlyAnswering ? "answering only" : "all");
        P().SetChecked(onlyAnswering);
        P().Click(Control::搜索);
        ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
        ASSERT_EQ(P().Rows(), onlyAnswering ? answering - first + 1 : last - first + 1);

        std::vector<std::string> lines;
        std::string headers;
        for (const layout::Column& column : layout::HostListColumns) {
            headers += (headers.empty() ? "" : "\t") + std::string(column.title);
        }
        for (const std::string_view header : layout::DetailHeaders) {
            headers += "\t" + std::string(header);
        }
        // Behind the lab's router: no MAC, no maker, no name.
        for (int row = 0; row < P().Rows(); ++row) {
            lines.push_back(P().Cell(row, 0) + "\t" + P().Cell(row, 1) + "\t\t\t");
        }
        std::string all = headers;
        for (const std::string& line : lines) {
            all += "\r\n" + line;
        }
        const std::string answered = LabHost(first) + "\r\n" + LabHost(answering);

        // The last row selected, as a click leaves it.
        const int selected = P().Rows() - 1;
        Remote state(P().Process(), sizeof(LVITEMW));
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = item.stateMask;
        state.Write(&item, sizeof item);
        Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(selected), state.Param());
        Foreground();
        P().GiveFocus(list);
        ASSERT_TRUE(FocusBecomes(NameOf(list)));

        const std::pair<layout::ListCommand, std::string> copies[] = {
            {layout::ListCommand::CopyRow, lines.back()},
            {layout::ListCommand::CopyAll, all},
            {layout::ListCommand::CopyAnswering, answered},
        };
        for (const auto& [command, expected] : copies) {
            const std::string_view text =
                layout::HostListMenu[static_cast<std::size_t>(command)].text;
            SCOPED_TRACE(std::string(text));
            const std::wstring before = L"-";
            PutOnClipboard(before);
            Keys({VK_SHIFT}, VK_F10);
            ASSERT_TRUE(WaitFor(
                [&] {
                    const HWND menu = P().FindOwn(L"#32768");
                    return menu != nullptr && IsWindowVisible(menu);
                },
                5000))
                << "no menu";
            Keys({}, static_cast<WORD>(text[text.find('&') + 1]));
            std::optional<std::wstring> copied;
            EXPECT_TRUE(WaitFor(
                [&] {
                    copied = ClipboardText();
                    return copied && *copied != before;
                },
                5000));
            EXPECT_EQ(U(copied.value_or(L"")), expected);
        }
    }
}

// The text that Copy All puts on the clipboard, or nothing.
std::optional<std::string> CopiedAll(const Program& program) {
    const std::wstring before = L"-";
    PutOnClipboard(before);
    ChooseFromListMenu(program, layout::ListCommand::CopyAll);
    std::optional<std::wstring> copied;
    if (!WaitFor(
            [&] {
                copied = ClipboardText();
                return copied && *copied != before;
            },
            5000)) {
        return std::nullopt;
    }
    return U(*copied);
}

// Saves the list through the save dialog into the prefix's temporary folder
// and gives the file's bytes, or nothing; the file goes again.
std::optional<std::string> SavedCsv(const Program& program) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path =
        std::wstring(folder) + L"pelnor-lab-" + std::to_wstring(GetCurrentProcessId()) + L".csv";
    DeleteFileW(path.c_str());
    ChooseFromListMenu(program, layout::ListCommand::SaveAs);
    HWND dialog = nullptr;
    if (!WaitFor(
            [&] {
                dialog = program.FindOwn(L"#32770");
                return dialog != nullptr && IsWindowVisible(dialog);
            },
            10000)) {
        ADD_FAILURE() << "no save dialog";
        return std::nullopt;
    }
    HWND name = GetDlgItem(dialog, 0x047c);  // cmb13
    if (name == nullptr) {
        name = GetDlgItem(dialog, 0x0480);  // edt1
    }
    Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    if (!WaitFor([&] { return program.Status().rfind("已保存到 ", 0) == 0; }, 10000)) {
        ADD_FAILURE() << program.Status();
        return std::nullopt;
    }
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    file.close();
    DeleteFileW(path.c_str());
    return bytes.str();
}

// The router's name in the lab's hosts file.
constexpr const char* LinkHostName = "lab-router";

// The hosts on the scan's own link, "ADDRESS MAC" each, as the lab made them:
// the router with a registered maker's prefix and this machine, whose
// address is locally administered.
std::pair<std::string, std::string> LinkHost(const char* variable) {
    const std::string value = Env(variable);
    const std::size_t blank = value.find(' ');
    return {value.substr(0, blank), value.substr(blank + 1)};
}

// MAC and maker from the neighbour table under wine, which gives no ages and
// so no verdict on hosts that drop ping: in the columns, on the clipboard and
// in the CSV.
TEST_F(Lab, DetailsShowMacAndMakerOfTheHostsOnTheLink) {
    const auto [router, routerMac] = LinkHost("PELNOR_LAB_ROUTER");
    const auto [own, ownMac] = LinkHost("PELNOR_LAB_OWN");
    ASSERT_FALSE(router.empty() || own.empty()) << "no link hosts from the lab";
    const HWND list = P().Control(Control::列表);
    P().SetText(Control::延迟, "500");
    P().SetChecked(false);
    P().SetAddress(Control::起始地址, router.substr(0, router.rfind('.')),
                   std::atoi(router.substr(router.rfind('.') + 1).c_str()));
    P().SetAddress(Control::终止地址, own.substr(0, own.rfind('.')),
                   std::atoi(own.substr(own.rfind('.') + 1).c_str()));
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    ASSERT_EQ(P().Rows(), 2);
    ASSERT_EQ(P().Cell(0, 0), router);
    ASSERT_EQ(P().Cell(1, 0), own);

    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    ASSERT_TRUE(WaitFor([&] { return P().Cell(0, 2) != ""; }, 5000)) << "no details columns";
    const std::string routerLine =
        router + "\t" + P().Cell(0, 1) + "\t" + routerMac + "\tCisco Systems, Inc\t" + LinkHostName;
    const std::string ownLine = own + "\t" + P().Cell(1, 1) + "\t" + ownMac + "\t" +
                                std::string(layout::LocallyAdministered) + "\t";
    EXPECT_EQ(P().Cell(0, 2), routerMac);
    EXPECT_EQ(P().Cell(0, 3), "Cisco Systems, Inc");
    EXPECT_EQ(P().Cell(1, 2), ownMac);
    EXPECT_EQ(P().Cell(1, 3), layout::LocallyAdministered);

    // The router's name from the lab's hosts file, through GetNameInfoW.
    ChooseFromListMenu(P(), layout::ListCommand::LookUpNames);
    EXPECT_TRUE(WaitFor([&] { return P().Cell(0, 4) == LinkHostName; }, 20000)) << P().Cell(0, 4);

    EXPECT_EQ(CopiedAll(P()).value_or("(nothing)"),
              "IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\r\n" + routerLine + "\r\n" + ownLine);

    // The CSV, through the save dialog, into the prefix's temporary folder.
    const std::optional<std::string> saved = SavedCsv(P());
    ASSERT_TRUE(saved);
    const auto csv = [](std::string line) {
        for (char& c : line) {
            c = c == '\t' ? ',' : c;
        }
        return line;
    };
    EXPECT_EQ(*saved, "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名\r\n" +
                          csv(router + "\t" + P().Cell(0, 1) + "\t" + routerMac) +
                          ",\"Cisco Systems, Inc\"," + LinkHostName + "\r\n" + csv(ownLine) +
                          "\r\n");
}

// The lab's hosts from PELNOR_LAB_HOSTILE on answer mDNS with the hostile
// names, one each in the table's order: each shows as the text it is in the
// cell, and the copies and the file hold one line per row
// with no formula a spreadsheet would run.
TEST_F(Lab, HostileNamesShowAsTextAndCopyWithoutFormulas) {
    const int first = std::atoi(Env("PELNOR_LAB_HOSTILE").c_str());
    ASSERT_GT(first, 0) << "no hostile names in the lab";
    const auto count = static_cast<int>(std::size(testing::HostileNames));
    P().SetText(Control::延迟, "500");
    P().SetChecked(false);
    P().SetRange(first, first + count - 1);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    ASSERT_EQ(P().Rows(), count);

    const HWND list = P().Control(Control::列表);
    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    // What a screen reader in another process hears: the status line's
    // name changes, at the lookup's start (too brief to be read from here)
    // and at its end.
    static std::vector<HWND> renamed;
    renamed.clear();
    const HWINEVENTHOOK hook = SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
        [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
            if (object == OBJID_CLIENT && child == CHILDID_SELF) {
                renamed.push_back(hwnd);
            }
        },
        GetProcessId(P().Process()), 0, WINEVENT_OUTOFCONTEXT);
    const auto pump = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            DispatchMessageW(&message);
        }
    };
    ChooseFromListMenu(P(), layout::ListCommand::LookUpNames);
    ASSERT_TRUE(WaitFor(
        [&] {
            pump();
            return P().Status().rfind(layout::NamesFoundBefore, 0) == 0;
        },
        60000))
        << P().Status();
    const HWND status = P().Control(Control::在线主机数);
    EXPECT_TRUE(WaitFor(
        [&] {
            pump();
            return std::count(renamed.begin(), renamed.end(), status) == 2;
        },
        5000))
        << std::count(renamed.begin(), renamed.end(), status) << " changes heard";
    UnhookWinEvent(hook);
    int named = 0;
    for (const testing::HostileName& host : testing::HostileNames) {
        named += *host.shown != '\0' ? 1 : 0;
    }
    EXPECT_EQ(P().Status(), std::string(layout::NamesFoundBefore) + std::to_string(named) +
                                std::string(layout::NamesFoundAfter));

    std::string copied = "IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名";
    std::string csv = "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名";
    for (int row = 0; row < count; ++row) {
        const testing::HostileName& host = testing::HostileNames[row];
        SCOPED_TRACE(host.name);
        ASSERT_EQ(P().Cell(row, 0), LabHost(first + row));
        EXPECT_EQ(P().Cell(row, 4), host.shown);
        // Behind the lab's router: no MAC, no maker.
        copied += "\r\n" + LabHost(first + row) + "\t" + P().Cell(row, 1) + "\t\t\t" + host.copied;
        csv += "\r\n" + LabHost(first + row) + "," + P().Cell(row, 1) + ",,," + host.csv;
    }
    csv += "\r\n";
    const std::optional<std::string> all = CopiedAll(P());
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, copied);
    // Lines end only where rows do, for readers that split at U+2028 too.
    for (const char* breaker : {"\n", "\u2028", "\u2029", "\r"}) {
        std::size_t breaks = 0;
        for (std::size_t at = all->find(breaker); at != std::string::npos;
             at = all->find(breaker, at + 1)) {
            ++breaks;
        }
        EXPECT_EQ(breaks, *breaker == '\n' || *breaker == '\r' ? std::size_t(count) : 0u)
            << "breaks of " << static_cast<int>(static_cast<unsigned char>(*breaker));
    }
    const std::optional<std::string> saved = SavedCsv(P());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, csv);
}

// A NetBIOS name in code page 936, as a Chinese Windows sends it, shows as
// its characters (PELNOR_LAB_OEM_NETBIOS: the host).
TEST_F(Lab, NetbiosNameInCodePage936Shows) {
    const int host = std::atoi(Env("PELNOR_LAB_OEM_NETBIOS").c_str());
    ASSERT_GT(host, 0) << "no such host in the lab";
    P().SetText(Control::延迟, "500");
    P().SetChecked(false);
    P().SetRange(host, host);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
    ASSERT_EQ(P().Rows(), 1);
    const HWND list = P().Control(Control::列表);
    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    ChooseFromListMenu(P(), layout::ListCommand::LookUpNames);
    EXPECT_TRUE(WaitFor([&] { return P().Cell(0, 4) == "小明的电脑"; }, 20000)) << P().Cell(0, 4);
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
