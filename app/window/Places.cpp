#include "app/window/Places.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/window/FileKinds.h"

namespace scribolt {

Places ChoosePlaces(const QString& programPath) {
    Places places;
    places.programPath = programPath;
    places.homeFolder = QDir::homePath() + u'/';
    const QString programFolder = FolderOf(programPath);
    if (!programFolder.isEmpty() && QFileInfo(programFolder).isWritable()) {
        places.settingsFile = programFolder + "scribolt.ini";
        places.previewFile = programFolder + "temp.html";
    } else {
        places.settingsFile =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/scribolt.ini";
        places.previewFile = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                             "/scribolt/temp.html";
    }
    return places;
}

}  // namespace scribolt
