// Saving the host list through the menu in a test: the save dialog is
// answered with a path as soon as it opens.
#pragma once

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

namespace pelnor::testing {

// Triggers save, accepts the dialog with path; gives the name it proposed.
inline QString SaveThroughDialog(QObject* context, QAction* save, const QString& path) {
    QString proposed;
    QTimer::singleShot(0, context, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    save->trigger();
    return proposed;
}

}  // namespace pelnor::testing
