#include "ui/win32/start_program.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cfenv>
#include <cstdlib>

#include "scan/scan.h"
#include "ui/win32/keyboard.h"
#include "ui/win32/main_window.h"
#include "ui/win32/message_queue.h"
#include "ui/win32/ui_languages.h"

namespace pelnor::win32 {

void RegisterControlClasses() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_INTERNET_CLASSES |
                                                     ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
}

std::int32_t StartProgram() {
    RegisterControlClasses();
    // Reals are rounded to nearest; the conversions that truncate do it
    // themselves.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);

    // The language first: the scan logic speaks from it from the start.
    catalogue::Choose(TableForUser());
    CreateScanGlobals();
    std::atexit(ReleaseScanGlobals);

    // The main loop, the modal loop and the pump handle keys alike.
    SetMessagePreprocessing(PreprocessMessage);
    const HWND window = OpenMainWindow(SystemEchoPort(), SystemAddressPort(), Win32EventPort());
    MarkMainLoopStarted();
    if (window == nullptr || !IsWindow(window)) {
        return 0;
    }
    // No idle-time work: the Win32 controls need none.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HandleMessage(message);
    }
    return 0;
}

}  // namespace pelnor::win32
