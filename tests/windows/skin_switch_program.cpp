// pelnor.exe for the window tests that try every skin scheme; never shipped.
// It is the program with one addition: the registered message
// "Pelnor.ControlSkinScheme" to its main window switches the control skin to
// the scheme in wParam (0: off) and answers the scheme in use.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string_view>

#include "core/text_codec_windows.h"
#include "ui/layout/layout.h"
#include "ui/win32/control_skin.h"
#include "ui/win32/start_program.h"

namespace {

const UINT SkinSchemeMessage = RegisterWindowMessageW(L"Pelnor.ControlSkinScheme");

LRESULT CALLBACK SwitchSkin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    if (message == SkinSchemeMessage) {
        pelnor::win32::EnableControlSkin(static_cast<std::int32_t>(wParam));
        return pelnor::win32::ControlSkinScheme();
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Takes the main window as it is created.
LRESULT CALLBACK OnCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (name == pelnor::Utf8ToWide(pelnor::layout::MainWindow.className)) {
            SetWindowSubclass(window, SwitchSkin, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetWindowsHookExW(WH_CBT, OnCreation, nullptr, GetCurrentThreadId());
    return pelnor::win32::StartProgram();
}
