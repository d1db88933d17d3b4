// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RunWindow.h"

#include <malloc.h>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <utility>

#include "app/window/GuardedApplication.h"
#include "app/window/Places.h"
#include "app/window/QtDialogs.h"
#include "app/window/QtShell.h"
#include "app/window/Settings.h"
#include "app/window/SignalWatcher.h"
#include "app/window/WindowSet.h"
#include "convert/MemoryLimit.h"

// The icon lives in a static library; naming its resource here keeps the linker from dropping it.
static void InitResources() {
    Q_INIT_RESOURCE(scribolt);
}

namespace scribolt {
namespace {

// Qt's own texts (the buttons and labels of its file, print and message dialogs) from the
// system's Qt translations, and the program's own from the catalogues built into it, in the
// language of the user's locale. Without a catalogue for the language the texts stay English.
void InstallTranslations(const QString& catalogue, const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), catalogue, "_", folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

void SetUpApplication() {
    InitResources();
    // The name picks the config folder (~/.config/scribolt); the desktop file name lets the
    // desktop match the window to its icon and launcher.
    QApplication::setApplicationName("scribolt");
    QGuiApplication::setDesktopFileName("scribolt");
    QApplication::setWindowIcon(QIcon(":/scribolt/scribolt.png"));
    InstallTranslations("qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    InstallTranslations("scribolt", ":/scribolt/translations");
}

void MapLargeBlocksApart() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

int RunWindow(int argc, char** argv) {
    MapLargeBlocksApart();
    QtDialogs dialogs;
    GuardedApplication application(
        argc, argv, [&dialogs](const QString& text) { dialogs.Error(nullptr, text); });
    SetUpApplication();

    // Made before the window, so that a signal from now on keeps the page rather than end it.
    SignalWatcher signalWatcher;

    QtShell shell;
    // QApplication has taken its own options (such as -platform) out of the arguments.
    const QStringList parameters = QApplication::arguments().mid(1);
    Places places = ChoosePlaces(QApplication::applicationFilePath());
    // Set before any work runs in a thread.
    SetLargestFileToOpen(ReadLargestFileSetting(places.settingsFile));
    WindowSet windows(dialogs, shell, std::move(places));
    windows.Open(parameters);
    QObject::connect(&signalWatcher, &SignalWatcher::Arrived, &windows, &WindowSet::EndBySignal,
                     Qt::QueuedConnection);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &windows,
                     [&windows] { windows.KeepPagesNow(); });
    // Once the window shows: recovered pages are offered over it.
    QMetaObject::invokeMethod(
        &windows, [&windows, &parameters] { windows.OfferRecovery(parameters.isEmpty()); },
        Qt::QueuedConnection);
    return QApplication::exec();
}

}  // namespace scribolt
