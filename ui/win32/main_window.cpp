#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <utility>

#include "core/text_codec_windows.h"
#include "scan/scan.h"
#include "ui/win32/about_window.h"
#include "ui/win32/control_skin.h"
#include "ui/win32/host_details_view.h"
#include "ui/win32/host_list.h"
#include "ui/win32/host_list_menu.h"
#include "ui/win32/resources.h"
#include "ui/win32/tab_cycle.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/win32_window_controls.h"

namespace pelnor::win32 {
namespace {

using layout::ControlSpec;

struct MainWindowState {
    BuiltWindow built{&layout::MainWindow, nullptr, {}};
    std::optional<HostDetailsView> details;
    std::optional<Win32WindowControls> controls;
    std::optional<app::Session> session;
    HICON helpIcon = nullptr;
    // The control that had the focus when the window was last left.
    HWND focus = nullptr;
    bool mainLoopStarted = false;
};

MainWindowState state;

// Leaving a short-integer box rewrites its content as its value; the caret
// keeps its place.
void RewriteAsShortInteger(HWND box) {
    const Text old = WideToText(WindowText(box));
    const Text value = ShortIntegerText(old);
    if (value == old) {
        return;
    }
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextW(box, TextToWide(value).c_str());
    SendMessageW(box, EM_SETSEL, start, end);
}

void OnCommand(HWND source, int code) {
    const int index = state.built.IndexHolding(source);
    if (index < 0) {
        return;
    }
    const ControlSpec& spec = state.built.spec->controls[static_cast<std::size_t>(index)];
    if (code == EN_KILLFOCUS && layout::Has(spec, layout::ShortIntegerOnLeave)) {
        RewriteAsShortInteger(source);
        return;
    }
    if (code != BN_CLICKED) {
        return;
    }
    if (spec.control == Control::搜索) {
        state.session->Search();
    } else if (spec.control == Control::停止搜索) {
        StopSweep();
    } else if (spec.control == Control::Ping) {
        state.session->PingSeries();
    } else if (spec.kind == layout::Kind::PictureButton) {
        OpenAboutWindow();
    }
}

// The etched caption: white one pixel down-right, then black in place.
void DrawEtchedLabel(const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const std::wstring text = WindowText(item.hwndItem);
    const HGDIOBJ old = SelectObject(
        item.hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(item.hDC, TRANSPARENT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    RECT shadow = item.rcItem;
    OffsetRect(&shadow, Scaled(1), Scaled(1));
    SetTextColor(item.hDC, RGB(255, 255, 255));
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &shadow, format);
    SetTextColor(item.hDC, RGB(0, 0, 0));
    RECT place = item.rcItem;
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &place, format);
    SelectObject(item.hDC, old);
}

// The help picture on a white square, over a black button; the same in every
// state. It covers the button at every dpi: where no drawn size matches the
// button's, the nearest one is stretched to it, so that no black shows.
void DrawPictureButton(const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (state.helpIcon == nullptr) {
        return;
    }
    const RECT& square = item.rcItem;
    FillRect(item.hDC, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(item.hDC, square.left, square.top, state.helpIcon, square.right - square.left,
               square.bottom - square.top, 0, nullptr, DI_NORMAL);
}

// A label's caption wider than the label runs on into the room right of it,
// on the window, where no control lies: the label keeps its described place
// and the text shows whole. The label draws what lies inside it, so a
// caption that fits changes no pixel.
void PaintCaptionsRunningOn(HDC dc) {
    const auto& controls = state.built.spec->controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlSpec& spec = controls[i];
        if (spec.kind != layout::Kind::Label || !spec.parent.empty() ||
            layout::Has(spec, layout::EtchedText) || layout::Has(spec, layout::ThinSunkenEdge)) {
            continue;
        }
        const HWND label = state.built.controls[i];
        const std::wstring caption = WindowText(label);
        const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0));
        const HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        RECT place{};
        GetWindowRect(label, &place);
        MapWindowPoints(HWND_DESKTOP, state.built.window, reinterpret_cast<POINT*>(&place), 2);
        if (size.cx > place.right - place.left) {
            const int saved = SaveDC(dc);
            for (const HWND control : state.built.controls) {
                RECT other{};
                GetWindowRect(control, &other);
                MapWindowPoints(HWND_DESKTOP, state.built.window, reinterpret_cast<POINT*>(&other),
                                2);
                ExcludeClipRect(dc, other.left, other.top, other.right, other.bottom);
            }
            RECT text = place;
            text.right = place.left + size.cx;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 0, 0));
            // As the label draws it (SS_LEFTNOWORDWRAP, SS_CENTERIMAGE,
            // SS_NOPREFIX).
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                      DT_LEFT | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            RestoreDC(dc, saved);
        }
        SelectObject(dc, old);
    }
}

// The focus when the window is left: at the deactivation while a control (or
// the window itself, for a control that was disabled) still has it, and
// before a minimise, which clears it before the deactivation.
void SaveFocus(HWND window) {
    // Minimised, the window itself may hold the focus, for no control.
    if (IsIconic(window)) {
        return;
    }
    const HWND focus = GetFocus();
    if (focus == window || (focus != nullptr && IsChild(window, focus))) {
        state.focus = focus;
    }
}

void RestoreFocus(HWND window) {
    // First the first control of the Tab cycle, later the one that had the
    // focus when the window was left.
    HWND focus = state.focus;
    if (focus == window) {
        // A control disabled while it had the focus gets it back once it is
        // enabled; if that happened meanwhile, now.
        const HWND parked = state.controls->ParkedFocus();
        focus = parked != nullptr && IsWindowEnabled(parked) ? parked : window;
    } else if (focus == nullptr || !IsWindow(focus) || !IsWindowEnabled(focus)) {
        focus = NextInTabCycle(state.built, nullptr, false);
    }
    state.focus = focus != nullptr ? focus : window;
    SetFocus(state.focus);
}

LRESULT OnActivate(HWND window, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus(window);
        return 0;
    }
    // Active but minimised: no key may reach a control that cannot be seen.
    if (HIWORD(wParam) != 0) {
        return 0;
    }
    if (AboutWindowHandle() != nullptr) {
        BringAboutToFront();
        return 0;
    }
    RestoreFocus(window);
    return 0;
}

LRESULT OnSystemCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WPARAM command = wParam & 0xFFF0;
    if (command == SC_MINIMIZE) {
        SaveFocus(window);
    }
    const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    // A window that stayed active while minimised is not activated again, and
    // the restore gives the focus to the window itself.
    if (command == SC_RESTORE && GetActiveWindow() == window && !IsIconic(window) &&
        AboutWindowHandle() == nullptr && (GetFocus() == nullptr || GetFocus() == window)) {
        RestoreFocus(window);
    }
    return result;
}

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            PaintBackground(window, reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(window, &paint);
            PaintCaptionsRunningOn(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN:
            DragWindow(window);
            return 0;
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY: {
            auto& notice = *reinterpret_cast<NMHDR*>(lParam);
            if (!state.details || notice.hwndFrom != state.built.Control(NameOf(Control::列表))) {
                return 0;
            }
            switch (notice.code) {
                case LVN_GETINFOTIPW:
                    state.details->AnswerInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
                    return 0;
                case LVN_GETDISPINFOW:
                    AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam), *state.details);
                    return 0;
                case NM_CUSTOMDRAW:
                    return state.details->AnswerCustomDraw(
                        *reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
                case LVN_ODFINDITEMW:
                    return FindHostRow(*reinterpret_cast<NMLVFINDITEMW*>(lParam), *state.details);
                default:
                    return 0;
            }
        }
        case NamesCameMessage:
            state.session->CollectNames();
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlType == ODT_STATIC) {
                DrawEtchedLabel(item);
            } else {
                DrawPictureButton(item);
            }
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            return OnActivate(window, wParam);
        case WM_TIMER:
            if (wParam == FramePacer::TimerId) {
                state.controls->Frames().PaintNow();
                return 0;
            }
            if (wParam == SessionTimerId) {
                // Once per TickAfter.
                KillTimer(window, SessionTimerId);
                state.session->Tick();
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            return OnSystemCommand(window, message, wParam, lParam);
        case WM_SETCURSOR:
            // A press on the window while About disables it brings About up.
            if (LOWORD(lParam) == static_cast<WORD>(HTERROR) && AboutWindowHandle() != nullptr &&
                (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN ||
                 HIWORD(lParam) == WM_MBUTTONDOWN)) {
                BringAboutToFront();
            }
            break;
        case WM_CLOSE:
            // No name lookup starts once the window has gone.
            state.session->Close();
            break;
        case WM_DESTROY:
            state.session->Close();
            RemoveBuiltWindow(state.built);
            if (state.mainLoopStarted) {
                PostQuitMessage(0);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Run once when the window and its controls exist, before it is shown.
void InitMainWindow() {
    state.helpIcon = LoadPicture(PELNOR_HELP_ICON, Scaled(layout::HelpIconSize));
    InvalidateRect(state.built.Control(layout::HelpButton), nullptr, TRUE);
    EnableControlSkin(layout::MainWindowSkinScheme);
    state.session->Controls().SetDisabled(Control::停止搜索, 1);
    state.session->SetDefaultRange();
}

}  // namespace

HWND OpenMainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events,
                    details::NeighbourPort& neighbours, NameLookupRunner::Lookup nameLookup,
                    wake::WakePort& wake) {
    RegisterWindowClass(layout::MainWindow, MainProcedure);
    const HWND window = CreateTopWindow(
        layout::MainWindow, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    state.built.window = window;
    CreateControls(state.built);
    AddBuiltWindow(state.built);
    SetUpHostList(state.built.Control(NameOf(Control::列表)));
    state.details.emplace(state.built);
    state.controls.emplace(state.built, *state.details);
    state.session.emplace(*state.controls, echo, addresses, events, neighbours,
                          std::move(nameLookup), "\r\n", wake);
    state.details->ShowFrom(*state.session);
    state.session->Attach(*state.details, state.controls->Frames());
    AttachHostListMenu(state.built, *state.session, *state.details);
    // Focus rectangles and access-key underlines show from the start, not
    // only after the first key.
    SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                 0);

    InitMainWindow();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

WindowControls& MainWindowControls() {
    return state.session->Controls();
}

bool MainWindowBusy() {
    return state.session->Busy();
}

void MarkMainLoopStarted() {
    state.mainLoopStarted = true;
}

}  // namespace pelnor::win32
