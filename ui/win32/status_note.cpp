#include "ui/win32/status_note.h"

#include <commctrl.h>
#include <oleacc.h>

#include "probe/system_library_windows.h"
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

}  // namespace

StatusNote::StatusNote(HWND window, HWND label) : window_(window), label_(label) {}

void StatusNote::Set(const std::wstring& text) {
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
    if (IAccPropServices* services = Annotations()) {
        if (text_.empty()) {
            MSAAPROPID description = PROPID_ACC_DESCRIPTION;
            services->ClearHwndProps(label_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     &description, 1);
        } else {
            services->SetHwndPropStr(label_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_DESCRIPTION, text_.c_str());
        }
    }
}

}  // namespace pelnor::win32
