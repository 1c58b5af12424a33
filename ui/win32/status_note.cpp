#include "ui/win32/status_note.h"

#include <commctrl.h>
#include <oleacc.h>

#include "probe/system_library_windows.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {
namespace {

// The label lets the mouse through to the window, so the tool is the
// label's area of the window, not the label itself.
constexpr UINT_PTR ToolId = 1;

TTTOOLINFOW Tool(HWND window) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window;
    tool.uId = ToolId;
    return tool;
}

// oleacc's annotation service, from the system folder; null where there is
// none. Kept for the life of the process, as the annotations are.
IAccPropServices* Annotations() {
    static IAccPropServices* const services = [] {
        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        const HMODULE library = detail::LoadSystemLibrary(L"oleacc.dll");
        const auto get = library == nullptr
                             ? nullptr
                             : reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(
                                   GetProcAddress(library, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        IAccPropServices* made = nullptr;
        if (get != nullptr && SUCCEEDED(get(CLSID_AccPropServices, IID_IClassFactory,
                                            reinterpret_cast<void**>(&factory)))) {
            if (FAILED(factory->CreateInstance(nullptr, IID_IAccPropServices,
                                               reinterpret_cast<void**>(&made)))) {
                made = nullptr;
            }
            factory->Release();
        }
        return made;
    }();
    return services;
}

// Whether the label's font draws the caption wider than the label.
bool Cut(HWND label, const std::wstring& caption) {
    RECT area{};
    GetClientRect(label, &area);
    const HDC dc = GetDC(label);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return size.cx > area.right - area.left;
}

}  // namespace

StatusNote::StatusNote(HWND window, HWND label) : window_(window), label_(label) {}

void StatusNote::CaptionChanged() {
    note_.clear();
    Show();
}

void StatusNote::SetNote(const std::wstring& note) {
    note_ = note;
    Show();
}

void StatusNote::Show() {
    const std::wstring caption = WindowText(label_);
    std::wstring text;
    if (!note_.empty()) {
        text = caption + L"\n" + note_;
    } else if (Cut(label_, caption)) {
        text = caption;
    }
    if (text == text_) {
        return;
    }
    text_ = text;
    if (tip_ == nullptr && !text.empty()) {
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, Scaled(TipWidth));
        TTTOOLINFOW tool = Tool(window_);
        tool.uFlags = TTF_SUBCLASS;
        GetWindowRect(label_, &tool.rect);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&tool.rect), 2);
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (tip_ != nullptr) {
        TTTOOLINFOW tool = Tool(window_);
        tool.lpszText = text_.data();
        SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(tip_, TTM_ACTIVATE, text_.empty() ? FALSE : TRUE, 0);
    }
    // The name is the whole caption already: only a note describes more.
    if (IAccPropServices* services = Annotations()) {
        if (note_.empty()) {
            MSAAPROPID description = PROPID_ACC_DESCRIPTION;
            services->ClearHwndProps(label_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     &description, 1);
        } else {
            services->SetHwndPropStr(label_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_DESCRIPTION, text_.c_str());
        }
    }
}

void AnnounceStatus(HWND label, const std::wstring& caption) {
    SetWindowTextW(label, caption.c_str());
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, label, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace pelnor::win32
