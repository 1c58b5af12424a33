// The program's main window: the scan range, the host list, the ping series
// and the buttons that start them.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

#include "scan/control_rules.h"
// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "scan/scan_ports.h"
#include "ui/qt/qt_window_controls.h"
#endif

namespace pelnor {

class AddressBox;
class EditBox;
class EtchedLabel;
class HostList;
class PictureButton;

// The bar keeps the stored values of ProgressRule and shows its range and
// position.
class ProgressBox : public QProgressBar {
    Q_OBJECT

  public:
    explicit ProgressBox(QWidget* parent = nullptr);

    void WriteMaximum(std::int32_t maximum);
    void WritePosition(std::int32_t position);
    std::int32_t ReadPosition() const { return rule_.ReadPosition(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Show();

    ProgressRule rule_;
};

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // Builds the window hidden, with its controls, and runs InitMainWindow.
    MainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events);
    ~MainWindow() override;

    WindowControls& Controls() { return controls_; }
    ScanPorts Ports();
    // Moves the window so that its frame is centred on its screen.
    void Centre();
    // True once the user has closed the window.
    bool Closed() const { return closed_; }

    AddressBox* StartBox() const { return startBox_; }
    AddressBox* EndBox() const { return endBox_; }
    EditBox* DelayBox() const { return delayBox_; }
    HostList* List() const { return list_; }
    QCheckBox* OnlyAnswering() const { return onlyAnswering_; }
    QLabel* StatusLine() const { return status_; }
    ProgressBox* Progress() const { return progress_; }
    EditBox* HostBox() const { return hostBox_; }
    EditBox* CountBox() const { return countBox_; }
    QPushButton* PingButton() const { return pingButton_; }
    QPushButton* SearchButton() const { return searchButton_; }
    QPushButton* StopButton() const { return stopButton_; }
    QAbstractButton* HelpButton() const;

    // The client area; the window manager adds its own frame.
    static constexpr int ClientWidth = 452;
    static constexpr int ClientHeight = 330;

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
    void InitMainWindow();
    bool PressAccessKey(int key);

    EchoPort& echo_;
    AddressPort& addresses_;
    EventPort& events_;
    QtWindowControls controls_;
    bool closed_ = false;

    AddressBox* startBox_ = nullptr;
    AddressBox* endBox_ = nullptr;
    EditBox* delayBox_ = nullptr;
    QGroupBox* panel_ = nullptr;
    HostList* list_ = nullptr;
    QCheckBox* onlyAnswering_ = nullptr;
    QLabel* status_ = nullptr;
    ProgressBox* progress_ = nullptr;
    EditBox* hostBox_ = nullptr;
    EditBox* countBox_ = nullptr;
    QPushButton* pingButton_ = nullptr;
    EtchedLabel* version_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    PictureButton* helpButton_ = nullptr;
};

}  // namespace pelnor
