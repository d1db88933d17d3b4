/*
 * Creates the Qt application, shows a modal message that points to the command-line conversion,
 * and returns 0 once it is dismissed.
 */
#include "app/RunWindow.h"

#include <QApplication>
#include <QMessageBox>

namespace scribolt {

int RunWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quorvel Scribolt");
    QMessageBox::information(nullptr, "Quorvel Scribolt",
                             "The window is not built yet; use scribolt --convert.");
    return 0;
}

}  // namespace scribolt
