#include "ui/win32/window_parts.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "core/text_codec_windows.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/control_rules.h"
#include "ui/win32/caption_name.h"
#include "ui/win32/resources.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

using layout::ControlSpec;
using layout::Kind;

std::vector<BuiltWindow*> builtWindows;

// What a Chinese Windows gives as its default GUI font: 宋体 at 9 pt, which
// is 12 pixels at 96 dpi.

constexpr const layout::Font& Shown(const layout::Font& font) {
    return font == layout::DefaultGuiFont ? layout::ChineseGuiFont : font;
}

struct KindClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

KindClass ClassOf(const ControlSpec& spec) {
    const bool sunken = layout::Has(spec, layout::ThinSunkenEdge);
    switch (spec.kind) {
        case Kind::Label:
            // Etched text is drawn by the window (WM_DRAWITEM).
            if (layout::Has(spec, layout::EtchedText)) {
                return {L"STATIC", SS_OWNERDRAW | (sunken ? SS_SUNKEN : 0u), 0};
            }
            return {L"STATIC",
                    SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX | (sunken ? SS_SUNKEN : 0u),
                    0};
        case Kind::AddressBox:
            return {WC_IPADDRESSW, 0, 0};
        case Kind::EditBox:
            return {L"EDIT",
                    ES_AUTOHSCROLL |
                        (layout::Has(spec, layout::CentredText) ? DWORD{ES_CENTER} : ES_LEFT),
                    WS_EX_CLIENTEDGE};
        case Kind::TextBox:
            return {L"EDIT",
                    ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL |
                        (layout::Has(spec, layout::ReadOnly) ? DWORD{ES_READONLY} : 0u),
                    WS_EX_CLIENTEDGE};
        case Kind::GroupBox:
            return {L"BUTTON", BS_GROUPBOX, 0};
        case Kind::HostList:
            return {
                WC_LISTVIEWW,
                LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                sunken ? DWORD{WS_EX_STATICEDGE} : 0u};
        case Kind::CheckBox:
            return {L"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE | BS_LEFT | BS_VCENTER, 0};
        case Kind::ProgressBar:
            return {PROGRESS_CLASSW, PBS_SMOOTH, sunken ? DWORD{WS_EX_STATICEDGE} : 0u};
        case Kind::PushButton:
            return {L"BUTTON", BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER, 0};
        case Kind::PictureButton:
            // Drawn by the window (WM_DRAWITEM).
            return {L"BUTTON", BS_OWNERDRAW, 0};
    }
    return {L"STATIC", 0, 0};
}

// The input rule of an edit box: typing adds only the accepted characters;
// control characters (Backspace) always pass, pasting is not filtered.
LRESULT CALLBACK FilterTyping(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
    if ((message == WM_CHAR || message == WM_IME_CHAR) && wParam >= 32) {
        const auto& spec = *reinterpret_cast<const ControlSpec*>(data);
        if (wParam > 127 ||
            spec.accepts.find(static_cast<char>(wParam)) == std::string_view::npos) {
            return 0;
        }
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

// The group box hands its children's notifications on to the window.
LRESULT CALLBACK PassNotifications(HWND group, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return SendMessageW(GetParent(group), message, wParam, lParam);
        default:
            return DefSubclassProc(group, message, wParam, lParam);
    }
}

// Presses go through the progress bar to what lies beneath, so that the
// window can be dragged by it.
LRESULT CALLBACK LetPressesThrough(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    if (message == WM_NCHITTEST) {
        return HTTRANSPARENT;
    }
    return DefSubclassProc(bar, message, wParam, lParam);
}

// The picture button never takes the focus: it clicks on the release of the
// left button inside it, without the button's own focus handling.
LRESULT CALLBACK ClickWithoutFocus(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(button);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == button) {
                ReleaseCapture();
                RECT area;
                GetClientRect(button, &area);
                if (PtInRect(&area, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                    SendMessageW(GetParent(button), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
                }
            }
            return 0;
        default:
            return DefSubclassProc(button, message, wParam, lParam);
    }
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) {
        return text;
    }
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = characters;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A whole dotted address pasted into any field of an address box fills all
// four fields; a few digits are the field's own paste; anything else does
// nothing.
LRESULT CALLBACK PasteIntoField(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR box) {
    // Ctrl+V arrives as character 22, which the address box's own field
    // handling would drop.
    if (message != WM_PASTE && (message != WM_CHAR || wParam != 0x16)) {
        return DefSubclassProc(field, message, wParam, lParam);
    }
    const Text text = WideToText(ClipboardText(field));
    if (const std::optional<AddressFields> fields = PastedAddress(text)) {
        WriteAddress(reinterpret_cast<HWND>(box), *fields);
    } else if (FieldTakesPaste(text)) {
        return DefSubclassProc(field, WM_PASTE, 0, 0);
    }
    return 0;
}

BOOL CALLBACK WatchPaste(HWND field, LPARAM box) {
    SetWindowSubclass(field, PasteIntoField, 0, static_cast<DWORD_PTR>(box));
    return TRUE;
}

// The face at a character height in pixels (not the cell's), with the
// Chinese character set; made once.
HFONT MadeFont(std::string_view face, int pixels) {
    static std::vector<std::pair<layout::Font, HFONT>> made;
    const layout::Font font{face, pixels};
    for (const auto& [known, handle] : made) {
        if (known == font) {
            return handle;
        }
    }
    LOGFONTW description{};
    description.lfHeight = -pixels;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = GB2312_CHARSET;
    const std::wstring wide = Utf8ToWide(face);
    std::wcsncpy(description.lfFaceName, wide.c_str(), LF_FACESIZE - 1);
    const HFONT handle = CreateFontIndirectW(&description);
    made.emplace_back(font, handle);
    return handle;
}

// Whether three of the font's widest digits fit between the field's margins:
// an edit box without ES_AUTOHSCROLL takes no more typing than it shows.
bool ThreeDigitsFit(HWND field) {
    const HDC dc = GetDC(field);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        SIZE size{};
        GetTextExtentPoint32W(dc, &digit, 1, &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(field, dc);
    RECT area;
    GetClientRect(field, &area);
    const auto margins = static_cast<DWORD>(SendMessageW(field, EM_GETMARGINS, 0, 0));
    return 3 * widest <= area.right - LOWORD(margins) - HIWORD(margins);
}

// The field's font; margins none where the field was spread.
void SetFieldFont(HWND field, HFONT font, bool spread) {
    SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (spread) {
        SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    }
}

// Wine lays out an address box's fields from its width alone and keeps them
// whatever the font: at 96 dpi 17 pixels of every 25, with a 1-pixel margin
// each side, which hold three digits of the Chinese face only at 9 pixels,
// where it loses strokes. Such fields are spread over the box: equal, inset
// from its sides as from its top, the room of a dot apart, without margins.
// Returns whether they were.
bool SpreadFields(HWND box, const std::vector<HWND>& fields, HFONT font) {
    RECT area;
    GetClientRect(box, &area);
    RECT first;
    GetWindowRect(fields.front(), &first);
    MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&first), 2);
    const HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE dot{};
    GetTextExtentPoint32W(dc, L".", 1, &dot);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    const auto count = static_cast<int>(fields.size());
    const int inside = area.right - 2 * first.top;
    const int width = (inside - (count - 1) * dot.cx) / count;
    if (width <= first.right - first.left) {
        return false;
    }
    int left = first.top + (inside - count * width - (count - 1) * dot.cx) / 2;
    for (const HWND field : fields) {
        SetWindowPos(field, nullptr, left, first.top, width, first.bottom - first.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        left += width + dot.cx;
    }
    return true;
}

// Each field gets the box's face at the largest height, up to the box's, at
// which three digits show; fields too narrow for the box's own height are
// spread first.
void GiveFieldsFont(HWND box, const layout::Font& font) {
    const layout::Font& wanted = Shown(font);
    const std::vector<HWND> fields = FieldsOf(box);
    if (fields.empty()) {
        return;
    }
    const HFONT full = MadeFont(wanted.face, Scaled(wanted.pixelHeight));
    SetFieldFont(fields.front(), full, false);  // the fields are equal
    const bool spread = !ThreeDigitsFit(fields.front()) && SpreadFields(box, fields, full);
    for (const HWND field : fields) {
        for (int pixels = Scaled(wanted.pixelHeight); pixels > 0; --pixels) {
            SetFieldFont(field, MadeFont(wanted.face, pixels), spread);
            if (ThreeDigitsFit(field)) {
                break;
            }
        }
    }
}

int TextHeight(HWND control) {
    HDC dc = GetDC(control);
    const int height = FontMetrics(dc, control).tmHeight;
    ReleaseDC(control, dc);
    return height;
}

}  // namespace

std::vector<HWND> FieldsOf(HWND box) {
    std::vector<HWND> fields;
    for (HWND field = GetWindow(box, GW_CHILD); field != nullptr;
         field = GetWindow(field, GW_HWNDNEXT)) {
        fields.push_back(field);
    }
    std::ranges::sort(fields, {}, [](HWND field) {
        RECT place;
        GetWindowRect(field, &place);
        return place.left;
    });
    return fields;
}

void WriteAddress(HWND box, const AddressFields& fields) {
    if (!fields[0]) {
        SendMessageW(box, IPM_CLEARADDRESS, 0, 0);
        return;
    }
    SendMessageW(
        box, IPM_SETADDRESS, 0,
        static_cast<LPARAM>(MAKEIPADDRESS(*fields[0], *fields[1], *fields[2], *fields[3])));
}

HWND BuiltWindow::Control(std::string_view name) const {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (layout::NameOf(spec->controls[i]) == name) {
            return controls[i];
        }
    }
    return nullptr;
}

int BuiltWindow::IndexHolding(HWND hwnd) const {
    for (; hwnd != nullptr && hwnd != window; hwnd = GetParent(hwnd)) {
        const auto found = std::find(controls.begin(), controls.end(), hwnd);
        if (found != controls.end()) {
            return static_cast<int>(found - controls.begin());
        }
    }
    return -1;
}

void AddBuiltWindow(BuiltWindow& window) {
    builtWindows.push_back(&window);
}

void RemoveBuiltWindow(BuiltWindow& window) {
    std::erase(builtWindows, &window);
}

BuiltWindow* BuiltWindowHolding(HWND hwnd) {
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    for (BuiltWindow* window : builtWindows) {
        if (window->window == root) {
            return window;
        }
    }
    return nullptr;
}

int ScreenDpi() {
    static const int dpi = [] {
        const HDC screen = GetDC(nullptr);
        const int found = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return found > 0 ? found : USER_DEFAULT_SCREEN_DPI;
    }();
    return dpi;
}

int Scaled(int pixels) {
    return MulDiv(pixels, ScreenDpi(), USER_DEFAULT_SCREEN_DPI);
}

RECT ScaledPlace(const layout::Place& place) {
    return {Scaled(place.left), Scaled(place.top), Scaled(place.left + place.width),
            Scaled(place.top + place.height)};
}

HFONT FontOf(const layout::Font& font) {
    return MadeFont(Shown(font).face, Scaled(Shown(font).pixelHeight));
}

HICON LoadPicture(int id, int size) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto bits = [&](HRSRC found) {
        return found != nullptr ? static_cast<PBYTE>(LockResource(LoadResource(instance, found)))
                                : nullptr;
    };
    const PBYTE directory = bits(FindResourceW(instance, MAKEINTRESOURCEW(id), RT_GROUP_ICON));
    if (directory == nullptr) {
        return nullptr;
    }
    const int entry = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    const HRSRC picture = FindResourceW(instance, MAKEINTRESOURCEW(entry), RT_ICON);
    if (picture == nullptr) {
        return nullptr;
    }
    // No size asked: the picture's own.
    return CreateIconFromResourceEx(bits(picture), SizeofResource(instance, picture), TRUE,
                                    0x00030000, 0, 0, LR_DEFAULTCOLOR);
}

SIZE PictureSize(HICON icon) {
    ICONINFO info{};
    BITMAP picture{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return {0, 0};
    }
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
    // A picture without colour holds its mask and its shape one above the other.
    const SIZE size{picture.bmWidth,
                    info.hbmColor != nullptr ? picture.bmHeight : picture.bmHeight / 2};
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

void RegisterWindowClass(const layout::WindowSpec& spec, WNDPROC procedure) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = Utf8ToWide(spec.className);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, name.c_str(), &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Both windows show the program icon where their frame has room for it.
    windowClass.hIcon = LoadPicture(PELNOR_PROGRAM_ICON, GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = LoadPicture(PELNOR_PROGRAM_ICON, GetSystemMetrics(SM_CXSMICON));
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);
}

HWND CreateTopWindow(const layout::WindowSpec& spec, DWORD style, DWORD exStyle, void* parameter) {
    // The client area is the layout's; the frame is what today's system
    // draws, usually thicker than the classic one that the outer size
    // assumes.
    RECT outer{0, 0, Scaled(spec.clientWidth), Scaled(spec.clientHeight)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExW(exStyle, Utf8ToWide(spec.className).c_str(),
                           Utf8ToWide(layout::InChosen(spec.title)).c_str(), style, left, top,
                           width, height, nullptr, nullptr, GetModuleHandleW(nullptr), parameter);
}

void CreateControls(BuiltWindow& window) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    window.controls.clear();
    for (std::size_t i = 0; i < window.spec->controls.size(); ++i) {
        const ControlSpec& spec = window.spec->controls[i];
        const KindClass kind = ClassOf(spec);
        const HWND parent = spec.parent.empty() ? window.window : window.Control(spec.parent);
        const DWORD style = WS_CHILD | WS_VISIBLE | kind.style |
                            (spec.tabOrder != layout::NotInTabCycle ? DWORD{WS_TABSTOP} : 0u);
        // The picture button shows no text; its name is what it reads out.
        const std::wstring text = Utf8ToWide(
            layout::InChosen(spec.kind == Kind::PictureButton ? layout::NameOf(spec) : spec.text));
        // At its final size: the address box lays out its fields only here.
        const RECT place = ScaledPlace(spec.place);
        const int width = place.right - place.left;
        const int height = place.bottom - place.top;
        const HWND control = CreateWindowExW(
            kind.exStyle, kind.className, text.c_str(), style, place.left, place.top, width, height,
            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + i)), instance,
            nullptr);
        window.controls.push_back(control);

        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(spec.font)), FALSE);

        switch (spec.kind) {
            case Kind::EditBox: {
                if (spec.maxLength > 0) {
                    SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(spec.maxLength), 0);
                }
                if (!spec.accepts.empty()) {
                    SetWindowSubclass(control, FilterTyping, 0, reinterpret_cast<DWORD_PTR>(&spec));
                }
                // A one-line box is at least as tall as its text and edges.
                const int least = TextHeight(control) + 2 * GetSystemMetrics(SM_CYEDGE);
                if (height < least) {
                    SetWindowPos(control, nullptr, 0, 0, width, least,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
                break;
            }
            case Kind::AddressBox:
                EnumChildWindows(control, WatchPaste, reinterpret_cast<LPARAM>(control));
                GiveFieldsFont(control, spec.font);
                break;
            case Kind::Label:
                NameByCaption(control);
                break;
            case Kind::CheckBox:
                SendMessageW(control, BM_SETCHECK,
                             layout::Has(spec, layout::Checked) ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case Kind::GroupBox:
                SetWindowSubclass(control, PassNotifications, 0, 0);
                break;
            case Kind::ProgressBar:
                SetWindowSubclass(control, LetPressesThrough, 0, 0);
                break;
            case Kind::PictureButton:
                SetWindowSubclass(control, ClickWithoutFocus, 0, 0);
                break;
            default:
                break;
        }
    }
}

void DragWindow(HWND window) {
    POINT at;
    GetCursorPos(&at);
    ReleaseCapture();
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
}

void PaintBackground(HWND window, HDC dc) {
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace pelnor::win32
