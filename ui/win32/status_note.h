// What the status line's label tells beyond what it shows: its tooltip and
// its accessible description, which tools read after its name (the
// caption). The tooltip gives the whole caption where the label cuts it,
// and a note after it (the hosts that answered ARP but not ping).
#pragma once

#include <windows.h>

#include <string>

namespace pelnor::win32 {

class StatusNote {
  public:
    // label lies in window, which owns the tooltip and destroys it with
    // itself.
    StatusNote(HWND window, HWND label);

    // The label's caption changed: a note on the old one goes.
    void CaptionChanged();
    // A note on the caption as it stands; the empty text takes it away.
    void SetNote(const std::wstring& note);
    // The tooltip's text; empty for no tooltip.
    const std::wstring& Text() const { return text_; }

  private:
    void Show();

    HWND window_;
    HWND label_;
    HWND tip_ = nullptr;
    std::wstring note_;
    std::wstring text_;
};

// Writes the status line's caption outside the scan's own texts and tells
// accessibility tools that the label's name changed.
void AnnounceStatus(HWND label, const std::wstring& caption);

}  // namespace pelnor::win32
