// Saving the host list through the menu in a test: the save dialog is
// answered with a path as soon as it opens.
#pragma once

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace pelnor::testing {

// Triggers save, accepts the dialog with path (over an existing file too);
// gives the name it proposed.
inline QString SaveThroughDialog(QObject* context, QAction* save, const QString& path) {
    QString proposed;
    QTimer::singleShot(0, context, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(path);
        // Over an existing file the dialog asks first; the answer is yes.
        QTimer::singleShot(0, context, [] {
            if (auto* ask = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ask->button(QMessageBox::Yes)->click();
            }
        });
        QMetaObject::invokeMethod(dialog, "accept");
    });
    save->trigger();
    return proposed;
}

}  // namespace pelnor::testing
