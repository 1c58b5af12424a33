// Texts at the window's edge: every text that the user sees goes through the
// wide-character API. The layout's texts are UTF-8 (Utf8ToWide), the
// program's own texts code page 936 (core/text_codec_windows.h).
#pragma once

#include <windows.h>

#include <string>

namespace pelnor::win32 {

// The window's text, or its caption.
std::wstring WindowText(HWND window);

// The metrics of the control's font, selected into dc for the call only.
TEXTMETRICW FontMetrics(HDC dc, HWND control);

}  // namespace pelnor::win32
