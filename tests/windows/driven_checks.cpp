#include "tests/windows/driven_checks.h"

// After windows.h, which they need.
#include <commctrl.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace pelnor {

using layout::ControlSpec;
using layout::Kind;

namespace {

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

}  // namespace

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

COLORREF ScreenPixel(int x, int y) {
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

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

void PutOnClipboard(const std::wstring& text) {
    OpenClipboard(nullptr);
    EmptyClipboard();
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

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

std::string Summary(std::string_view before, int count) {
    return std::string(before) + std::to_string(count) + std::string(texts::FullStop);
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

}  // namespace pelnor
