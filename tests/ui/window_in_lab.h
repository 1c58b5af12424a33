// The real window in a lab network: the lab that the Qt lab tests build, the
// test's thread moved into its scan namespace (so that every probe, read and
// lookup of the window stays in the lab), and the ways the tests reach the
// window's controls. A test class derives from it beside QObject.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_codec.h"
#include "scan/scan_globals.h"
#include "testbed/fake_ports.h"
#include "testbed/lab.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"

namespace pelnor::testing {

class WindowInLab {
  protected:
    // The lab for initTestCase, once lab::Lab::Available() said yes; null
    // with the reason in *error.
    lab::Lab* BuildLab(const lab::LabOptions& options, std::string* error) {
        lab_ = lab::Lab::Create(options, error);
        return lab_.get();
    }
    // From here on this thread lives in the lab's scan namespace, and the
    // window finds ownAddress its own.
    void EnterLab(const Text& ownAddress) {
        inScan_.emplace(lab_->EnterScan());
        CreateScanGlobals();
        addresses_.addresses = {ownAddress};
    }
    // For cleanupTestCase: what EnterLab and BuildLab made, in reverse.
    void LeaveLab() {
        window_.reset();
        if (inScan_) {
            ReleaseScanGlobals();
        }
        inScan_.reset();
        lab_.reset();
    }
    // Shows the window and waits until it is on the screen.
    void Show(std::unique_ptr<MainWindow> window) {
        window_ = std::move(window);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    MainWindow& W() { return *window_; }
    HostList& List() { return *W().WidgetOf<HostList>(Control::列表); }
    QLabel& Status() { return *W().WidgetOf<QLabel>(Control::在线主机数); }
    // The list menu's item of the command, by its caption.
    QAction* Item(layout::ListCommand command) {
        for (QAction* action : List().findChild<QMenu*>()->actions()) {
            for (const layout::MenuItem& item : layout::HostListMenu) {
                if (item.command == command &&
                    action->text() == QString::fromUtf8(std::string_view(item.text))) {
                    return action;
                }
            }
        }
        return nullptr;
    }
    // What the item of the command puts on the clipboard.
    QString Copied(layout::ListCommand command) {
        QApplication::clipboard()->clear();
        Item(command)->trigger();
        return QApplication::clipboard()->text();
    }
    QString Cell(int row, int column) {
        const QTableWidgetItem* cell = List().item(row, column);
        return cell == nullptr ? QString() : cell->text();
    }
    // Sweeps first to last by a click on 搜索, which returns when the sweep
    // has ended.
    void Sweep(const std::string& first, const std::string& last, bool answeringOnly,
               const char* delay = "100") {
        W().Controls().WriteText(Control::起始地址, Utf8ToText(first));
        W().Controls().WriteText(Control::终止地址, Utf8ToText(last));
        W().Controls().WriteText(Control::延迟, delay);
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(answeringOnly);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
    }

    std::unique_ptr<lab::Lab> lab_;
    std::optional<lab::Lab::Entered> inScan_;
    FixedAddresses addresses_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace pelnor::testing
