#include "ui/win32/caption_name.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

#include "probe/system_library_windows.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

// oleacc and ole32 from the system folder, once; null where missing.
template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
    const HMODULE module = detail::LoadSystemLibrary(library);
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using CreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using FromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using InitCom = HRESULT(WINAPI*)(LPVOID, DWORD);
using AllocString = BSTR(WINAPI*)(const OLECHAR*, UINT);

// The system's proxy with its name replaced; everything else is the proxy's.
class CaptionNamed final : public IAccessible {
  public:
    CaptionNamed(HWND label, IAccessible* proxy) : label_(label), proxy_(proxy) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return proxy_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            proxy_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return proxy_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return proxy_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return proxy_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrong) override {
        return proxy_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name == nullptr) {
            return E_POINTER;
        }
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) {
            return proxy_->get_accName(child, name);
        }
        // Loaded, as the rest of COM, when a tool first asks.
        static const auto allocString =
            SystemFunction<AllocString>(L"oleaut32.dll", "SysAllocStringLen");
        if (allocString == nullptr) {
            return proxy_->get_accName(child, name);
        }
        const std::wstring caption = WindowText(label_);
        *name = caption.empty() ? nullptr
                                : allocString(caption.data(), static_cast<UINT>(caption.size()));
        return caption.empty() ? S_FALSE : (*name != nullptr ? S_OK : E_OUTOFMEMORY);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return proxy_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return proxy_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return proxy_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return proxy_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return proxy_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return proxy_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return proxy_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return proxy_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return proxy_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return proxy_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return proxy_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return proxy_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return proxy_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return proxy_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return proxy_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return proxy_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return proxy_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return proxy_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return proxy_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return proxy_->put_accValue(child, value);
    }

  private:
    ~CaptionNamed() = default;

    HWND label_;
    IAccessible* proxy_;
    LONG references_ = 1;
};

// The object for WM_GETOBJECT, or 0 for the system's own answer.
LRESULT Answer(HWND label, WPARAM wParam) {
    static const auto createStd =
        SystemFunction<CreateStd>(L"oleacc.dll", "CreateStdAccessibleObject");
    static const auto fromObject = SystemFunction<FromObject>(L"oleacc.dll", "LresultFromObject");
    if (createStd == nullptr || fromObject == nullptr) {
        return 0;
    }
    IAccessible* proxy = nullptr;
    if (FAILED(createStd(label, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&proxy)))) {
        return 0;
    }
    auto* named = new CaptionNamed(label, proxy);
    LRESULT result = fromObject(IID_IAccessible, wParam, named);
    if (FAILED(static_cast<HRESULT>(result))) {
        // Handing the object to another process needs COM on this thread:
        // started on the first such ask, for the thread's life.
        static const auto initCom = SystemFunction<InitCom>(L"ole32.dll", "CoInitializeEx");
        if (initCom != nullptr && SUCCEEDED(initCom(nullptr, COINIT_APARTMENTTHREADED))) {
            result = fromObject(IID_IAccessible, wParam, named);
        }
    }
    named->Release();
    return FAILED(static_cast<HRESULT>(result)) ? 0 : result;
}

LRESULT CALLBACK AnswerByCaption(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT answer = Answer(label, wParam); answer != 0) {
            return answer;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(label, AnswerByCaption, 0);
    }
    return DefSubclassProc(label, message, wParam, lParam);
}

}  // namespace

void NameByCaption(HWND label) {
    SetWindowSubclass(label, AnswerByCaption, 0, 0);
}

}  // namespace pelnor::win32
