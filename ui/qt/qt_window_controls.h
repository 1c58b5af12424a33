// WindowControls on the real main window. Once the window has been closed
// or destroyed, writes are skipped and reads give the empty text or 0, so a
// sweep that was running when the user closed the window ends quietly.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

#include "scan/window_controls.h"

namespace pelnor {

class FramePacer;

// The widget of each control that the scan logic addresses, in the order of
// AllControls.
using ControlWidgets = std::array<QWidget*, ControlCount>;

// The widget of a control as a W, or null when it is not one.
template <typename W = QWidget>
W* WidgetOf(const ControlWidgets& widgets, Control control) {
    return qobject_cast<W*>(widgets[IndexOf(control)]);
}

class QtWindowControls : public WindowControls {
  public:
    // The window holds the widgets, filled once it has built them; the pacer
    // paints it while the long loops run.
    QtWindowControls(QWidget* window, const ControlWidgets& widgets, FramePacer& frames);

    // From now on writes are skipped and reads give nothing.
    void WindowClosed() { closed_ = true; }
    bool Closed() const { return closed_; }

    Text ReadText(Control control) override;
    void WriteText(Control control, const Text& text) override;
    void SetDisabled(Control control, std::int32_t disabled) override;
    std::int32_t IsChecked(Control control) override;

    void ClearHostList() override;
    std::int32_t AppendHostRow(const Text& title, std::int32_t icon) override;
    std::int32_t HostRowCount() override;
    void SetHostCell(std::int32_t row, std::int32_t column, const Text& text) override;

    std::int32_t ReadProgressPosition() override;
    void WriteProgressPosition(std::int32_t position) override;
    void WriteProgressMaximum(std::int32_t maximum) override;

    // A status of the window's own, in the toolkit's string: it may hold what
    // the program's code page cannot (a file's name).
    void WriteStatusLine(const QString& text);
    // What the status line's tooltip and accessible description tell after
    // its caption, until the caption changes; empty: nothing more.
    void WriteStatusNote(const QString& note);
    // The tooltip of a caption written while a long operation runs, which
    // waits for the next paint.
    void ShowCutCaption();

  private:
    // The window while it is there to be seen, else null.
    QWidget* Live() const;
    // A label's caption has changed: its tooltip follows it, and the status
    // line's description is its own again.
    void CaptionWritten(QLabel& label);

    QPointer<QWidget> window_;
    const ControlWidgets& widgets_;
    FramePacer& frames_;
    bool closed_ = false;
    bool noted_ = false;
    // The label whose caption has not been measured yet.
    QPointer<QLabel> unmeasured_;
    // The control that held the focus when it was disabled.
    QPointer<QWidget> parked_;
};

}  // namespace pelnor
