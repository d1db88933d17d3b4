// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/window/Paths.h"

namespace scribolt {

bool IsPrivateFolder(const QString& folder) {
    struct stat info {};
    const std::string path = LocalPath(folder);
    return !folder.isEmpty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

namespace {

// A program with the window module in its installed place beside it (bin/ and lib/scribolt/) is
// an installed one, whoever owns its folder: /usr/bin is private to root, but no place for files.
bool IsInstalledProgramFolder(const QString& folder) {
    return QFileInfo::exists(folder + SCRIBOLT_INSTALLED_WINDOW_MODULE);
}

}  // namespace

QString DefaultRecoveryFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.startsWith(u'/')) {
        state = QDir::homePath() + "/.local/state";
    }
    return state + "/scribolt/";
}

QStringList DefaultRecoveryFallbacks() {
    QStringList folders;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); runtime.startsWith(u'/')) {
        folders << runtime;
    }
    return folders << QDir::homePath();
}

Places ChoosePlaces(const QString& programPath) {
    Places places;
    places.programPath = programPath;
    places.homeFolder = QDir::homePath() + u'/';
    places.recoveryFolder = DefaultRecoveryFolder();
    places.recoveryFallbacks = DefaultRecoveryFallbacks();
    const QString programFolder = FolderOf(programPath);
    if (IsPrivateFolder(programFolder) && !IsInstalledProgramFolder(programFolder)) {
        places.settingsFile = programFolder + "scribolt.ini";
        places.previewFolder = programFolder;
        return places;
    }
    places.settingsFile =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/scribolt.ini";
    // Qt gives no runtime folder when the one it finds is not the user's own and private; the
    // user's cache folder in the home folder is the next private place.
    QString previewFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    previewFolder = previewFolder.isEmpty()
                        ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        : previewFolder;
    places.previewFolder = previewFolder + "/scribolt/";
    return places;
}

}  // namespace scribolt
