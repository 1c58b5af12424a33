// The program's main window: the scan range, the host list, the ping series
// and the buttons that start them.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <memory>
#include <string_view>

#include "ui/qt/frame_pacer.h"
// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "probe/name_lookup_runner.h"
#include "scan/controls.h"
#include "scan/scan_ports.h"
#include "ui/app/session.h"
#include "ui/details/host_details.h"
#include "ui/layout/layout.h"
#include "ui/qt/qt_window_controls.h"
#endif

namespace pelnor {

class HostDetailsView;
class HostListMenu;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // Builds the window hidden, with its controls, and runs InitMainWindow.
    // The neighbour table and the name lookup are the system's unless a test
    // gives others.
    MainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events,
               details::NeighbourPort& neighbours = details::SystemNeighbourPort(),
               NameLookupRunner::Lookup lookup = {});
    ~MainWindow() override;

    // The controls as the scan logic writes them: through the session's rows.
    WindowControls& Controls() { return session_->Controls(); }
    FramePacer& Frames() { return frames_; }
    HostDetailsView& Details() { return *details_; }
    app::Session& Session() { return *session_; }
    const ControlWidgets& Widgets() const { return widgets_; }
    ScanPorts Ports() { return session_->Ports(); }
    // Moves the window so that its frame is centred on its screen.
    void Centre();
    // True once the user has closed the window.
    bool Closed() const { return controls_.Closed(); }

    // The widget of a control that the scan logic addresses, or null when
    // it is not a W.
    template <typename W = QWidget>
    W* WidgetOf(Control control) const {
        return pelnor::WidgetOf<W>(widgets_, control);
    }
    // Any control of the window by its name from the layout.
    template <typename W = QWidget>
    W* Named(std::string_view name) const {
        return findChild<W*>(QString::fromUtf8(name));
    }

  signals:
    // A press on the background, a label, the group box or the progress bar
    // starts moving the window.
    void moveRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    QWidget* MakeControl(const layout::ControlSpec& spec, QWidget* parent);
    void InitMainWindow();
    bool PressAccessKey(int key);

    QtWindowControls controls_;
    FramePacer frames_;
    std::unique_ptr<app::Session> session_;

    // Filled once while the controls are built, in the order of AllControls.
    ControlWidgets widgets_{};
    // Both end before the controls that they watch, the menu first; the
    // view after the session, whose lookup wakes it.
    std::unique_ptr<HostDetailsView> details_;
    std::unique_ptr<HostListMenu> listMenu_;
};

}  // namespace pelnor
