// A note on the status line beyond its caption: the label's tooltip and its
// accessible description, which tools read after its name (the caption).
#pragma once

#include <windows.h>

#include <string>

namespace pelnor::win32 {

class StatusNote {
  public:
    // label lies in window, which owns the tooltip and destroys it with
    // itself.
    StatusNote(HWND window, HWND label);

    // The empty text takes the note away.
    void Set(const std::wstring& text);
    const std::wstring& Text() const { return text_; }

  private:
    HWND window_;
    HWND label_;
    HWND tip_ = nullptr;
    std::wstring text_;
};

}  // namespace pelnor::win32
