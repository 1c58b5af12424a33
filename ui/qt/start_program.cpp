#include "ui/qt/start_program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cfenv>
#include <cstdlib>

#include "scan/catalogue_zh_cn.h"
#include "scan/scan.h"
#include "ui/app/languages.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"

namespace pelnor {
namespace {

// Qt reads LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, and needs no
// generated locale for it; "C" where none is set.
const catalogue::Table& TableForUser() {
    std::vector<std::string> tags;
    for (const QString& tag : QLocale::system().uiLanguages()) {
        tags.push_back(tag.toStdString());
    }
    return app::TableFor(tags);
}

}  // namespace

bool SpeakToolkitInChosenLanguage() {
    static QPointer<QTranslator> chinese;
    if (&catalogue::Chosen() != &catalogue::Chinese) {
        if (chinese) {
            QCoreApplication::removeTranslator(chinese);
        }
        return false;
    }
    if (!chinese) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return false;
        }
        chinese = translator;
    }
    return QCoreApplication::installTranslator(chinese);
}

void ChooseUsersLanguage() {
    catalogue::Choose(TableForUser());
    SpeakToolkitInChosenLanguage();
}

std::int32_t RunMainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events,
                           const std::function<void(MainWindow&)>& shown) {
    // The language first: the scan logic speaks from it from the start.
    ChooseUsersLanguage();
    CreateScanGlobals();
    // Registered once, however often this runs; it releases the globals when
    // the process ends in order.
    static const bool registered = std::atexit(ReleaseScanGlobals) == 0;
    static_cast<void>(registered);

    MainWindow window(echo, addresses, events);
    window.show();
    window.Centre();
    if (shown) {
        shown(window);
    }
    // Closing the window, the program's last one, ends the loop.
    if (!window.isVisible()) {
        return 0;
    }
    QApplication::exec();
    return 0;
}

std::int32_t RunMainWindow(const std::function<void(MainWindow&)>& shown) {
    return RunMainWindow(SystemEchoPort(), SystemAddressPort(), QtEventPort(), shown);
}

std::int32_t StartProgram(int argc, char** argv) {
    QApplication application(argc, argv);
    // Reals are rounded to nearest; the conversions that truncate do it
    // themselves.
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    return RunMainWindow();
}

}  // namespace pelnor
