#include "app/window/RunWindow.h"

#include <QApplication>
#include <QIcon>

#include "app/window/MainWindow.h"
#include "app/window/Places.h"
#include "app/window/QtDialogs.h"
#include "app/window/QtShell.h"

// The icon lives in a static library; naming its resource here keeps the linker from dropping it.
static void InitResources() {
    Q_INIT_RESOURCE(scribolt);
}

namespace scribolt {

int RunWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    InitResources();
    // The name picks the config folder (~/.config/scribolt); the desktop file name lets the
    // desktop match the window to its icon and launcher.
    QApplication::setApplicationName("scribolt");
    QGuiApplication::setDesktopFileName("scribolt");
    QApplication::setWindowIcon(QIcon(":/scribolt/scribolt.png"));

    QtDialogs dialogs;
    QtShell shell;
    // QApplication has taken its own options (such as -platform) out of the arguments.
    const QStringList parameters = QApplication::arguments().mid(1);
    TForm1 Form1(dialogs, shell, ChoosePlaces(QApplication::applicationFilePath()), parameters);
    Form1.show();
    return QApplication::exec();
}

}  // namespace scribolt
