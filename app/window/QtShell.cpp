#include "app/window/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace scribolt {

bool QtShell::Open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace scribolt
