// Qt's own texts follow the window: its Chinese catalogue for the Chinese
// window, none for the English one. The save dialog here is Qt's own, as
// the offscreen platform has no native one.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"
#include "ui/qt/start_program.h"

namespace pelnor {
namespace {

bool HasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

QStringList EditMenu() {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

QStringList SaveDialogLabels() {
    // Qt's dialog writes its history to the user's QtProject.conf as it goes:
    // here into a folder of the test's own, gone after it.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QFileDialog dialog(nullptr, QStringLiteral("x"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

}  // namespace

class ToolkitLanguage : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        catalogue::Choose(catalogue::Chinese);
        SpeakToolkitInChosenLanguage();
    }

    void theChineseWindowHasQtSpeakChinese() {
        catalogue::Choose(catalogue::Chinese);
        QVERIFY(SpeakToolkitInChosenLanguage());
        const QStringList menu = EditMenu();
        QVERIFY2(!menu.isEmpty() && std::all_of(menu.begin(), menu.end(), HasChinese),
                 qPrintable(menu.join(QStringLiteral(", "))));
        const QStringList labels = SaveDialogLabels();
        QVERIFY2(std::any_of(labels.begin(), labels.end(), HasChinese),
                 qPrintable(labels.join(QStringLiteral(", "))));
    }

    void theEnglishWindowHasQtSpeakItsOwnEnglish() {
        catalogue::Choose(catalogue::Chinese);
        QVERIFY(SpeakToolkitInChosenLanguage());
        catalogue::Choose(catalogue::English);
        QVERIFY(!SpeakToolkitInChosenLanguage());
        const QStringList menu = EditMenu();
        QVERIFY2(menu.first().startsWith(QStringLiteral("&Undo")), qPrintable(menu.first()));
        QVERIFY(std::none_of(menu.begin(), menu.end(), HasChinese));
        const QStringList labels = SaveDialogLabels();
        QVERIFY(std::none_of(labels.begin(), labels.end(), HasChinese));
    }
};

}  // namespace pelnor

QTEST_MAIN(pelnor::ToolkitLanguage)
#include "toolkit_language_test.moc"
