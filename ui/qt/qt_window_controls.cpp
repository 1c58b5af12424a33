#include "ui/qt/qt_window_controls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include "ui/qt/address_box.h"
#include "ui/qt/edit_box.h"
#include "ui/qt/frame_pacer.h"
#include "ui/qt/host_list.h"
#include "ui/qt/plain_tips.h"
#include "ui/qt/progress_box.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/window_builder.h"

namespace pelnor {

QtWindowControls::QtWindowControls(QWidget* window, const ControlWidgets& widgets,
                                   FramePacer& frames)
    : window_(window), widgets_(widgets), frames_(frames) {}

QWidget* QtWindowControls::Live() const {
    QWidget* window = window_.data();
    return window != nullptr && !closed_ ? window : nullptr;
}

Text QtWindowControls::ReadText(Control control) {
    QWidget* window = Live();
    if (window == nullptr) {
        return {};
    }
    QWidget* widget = WidgetOf(widgets_, control);
    if (auto* box = qobject_cast<AddressBox*>(widget)) {
        return box->ReadText();
    }
    if (auto* edit = qobject_cast<EditBox*>(widget)) {
        return FromQString(edit->text());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return FromQString(label->text());
    }
    return {};
}

void QtWindowControls::WriteText(Control control, const Text& text) {
    QWidget* window = Live();
    if (window == nullptr) {
        return;
    }
    QWidget* widget = WidgetOf(widgets_, control);
    if (auto* box = qobject_cast<AddressBox*>(widget)) {
        box->WriteText(text);
    } else if (auto* edit = qobject_cast<EditBox*>(widget)) {
        edit->WriteContent(ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(text));
        CaptionWritten(*label);
        // The long loops block right after writing the status: show it now,
        // or with the next frame while they run.
        frames_.PaintIfDue();
    }
}

void QtWindowControls::WriteStatusLine(const QString& text) {
    if (Live() != nullptr) {
        auto* label = WidgetOf<QLabel>(widgets_, Control::在线主机数);
        label->setText(text);
        CaptionWritten(*label);
    }
}

void QtWindowControls::CaptionWritten(QLabel& label) {
    // Measuring a caption shapes its text, which costs more than a fast
    // probe: while the long loops run, only the last caption of a frame is
    // measured, before the frame paints.
    if (unmeasured_ != nullptr && unmeasured_ != &label) {
        ShowCutCaption();
    }
    unmeasured_ = &label;
    if (!frames_.Running()) {
        ShowCutCaption();
    }
    if (noted_ && &label == WidgetOf(widgets_, Control::在线主机数)) {
        DescribeLabelByItsName(label);
        noted_ = false;
    }
}

void QtWindowControls::WriteStatusNote(const QString& note) {
    if (Live() == nullptr) {
        return;
    }
    auto* label = WidgetOf<QLabel>(widgets_, Control::在线主机数);
    if (note.isEmpty()) {
        CaptionWritten(*label);
        return;
    }
    // The note's tooltip replaces the one the caption waits for.
    if (unmeasured_ == label) {
        unmeasured_ = nullptr;
    }
    // The accessible name stays the caption, which assistive tools read.
    const QString told = label->text() + QLatin1Char('\n') + note;
    label->setToolTip(told);
    label->setAccessibleDescription(told);
    noted_ = true;
}

void QtWindowControls::ShowCutCaption() {
    QLabel* label = unmeasured_;
    unmeasured_ = nullptr;
    if (label != nullptr && Live() != nullptr) {
        ShowWholeTextWhenCut(*label);
    }
}

void QtWindowControls::SetDisabled(Control control, std::int32_t disabled) {
    QWidget* window = Live();
    if (window == nullptr) {
        return;
    }
    QWidget* widget = WidgetOf(widgets_, control);
    if (widget == nullptr) {
        return;
    }
    if (disabled != 0 && window->focusWidget() == widget) {
        // Qt would pass the focus on to the next control, so that keys typed
        // during a sweep land in the start box; it waits on the window
        // instead (also while the window is inactive), and comes back when
        // the control is enabled again.
        window->setFocus(Qt::OtherFocusReason);
        parked_ = widget;
    }
    widget->setEnabled(disabled == 0);
    if (disabled == 0 && widget == parked_) {
        parked_ = nullptr;
        if (window->focusWidget() == window) {
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
}

std::int32_t QtWindowControls::IsChecked(Control control) {
    auto* box = Live() == nullptr ? nullptr : WidgetOf<QCheckBox>(widgets_, control);
    return box != nullptr && box->isChecked() ? 1 : 0;
}

void QtWindowControls::ClearHostList() {
    if (Live() != nullptr) {
        WidgetOf<HostList>(widgets_, Control::列表)->ClearHostList();
    }
}

std::int32_t QtWindowControls::AppendHostRow(const Text& title, std::int32_t icon) {
    return Live() == nullptr
               ? 0
               : WidgetOf<HostList>(widgets_, Control::列表)->AppendHostRow(title, icon);
}

std::int32_t QtWindowControls::HostRowCount() {
    return Live() == nullptr ? 0 : WidgetOf<HostList>(widgets_, Control::列表)->HostRowCount();
}

void QtWindowControls::SetHostCell(std::int32_t row, std::int32_t column, const Text& text) {
    if (Live() != nullptr) {
        WidgetOf<HostList>(widgets_, Control::列表)->SetHostCell(row, column, text);
    }
}

std::int32_t QtWindowControls::ReadProgressPosition() {
    return Live() == nullptr ? 0 : WidgetOf<ProgressBox>(widgets_, Control::进度)->ReadPosition();
}

void QtWindowControls::WriteProgressPosition(std::int32_t position) {
    if (Live() != nullptr) {
        WidgetOf<ProgressBox>(widgets_, Control::进度)->WritePosition(position);
    }
}

void QtWindowControls::WriteProgressMaximum(std::int32_t maximum) {
    if (Live() != nullptr) {
        WidgetOf<ProgressBox>(widgets_, Control::进度)->WriteMaximum(maximum);
    }
}

}  // namespace pelnor
