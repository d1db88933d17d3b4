// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace scribolt {

// Where the window finds the things it keeps outside its panes.
struct Places {
    QString programPath;   // the program file's full path, shown in the caption
    QString settingsFile;  // "scribolt.ini"
    // Where each window makes a folder of its own for its preview file "temp.html"; ends in "/".
    QString previewFolder;
    QString homeFolder;  // where both file dialogs start by default, ending in "/"
    // Where the recovery copies of unsaved pages are kept (RecoveryFile.h); empty for nowhere.
    QString recoveryFolder;
    // Where a page goes when the program ends and that folder takes no copy, in order.
    QStringList recoveryFallbacks;
};

// "$XDG_STATE_HOME/scribolt/", or "~/.local/state/scribolt/" when the variable is unset or not
// an absolute path.
QString DefaultRecoveryFolder();
// "$XDG_RUNTIME_DIR" when it is an absolute path, then the home folder.
QStringList DefaultRecoveryFallbacks();

// True for a folder the user owns and may write, and that neither its group nor others may write:
// no one else can plant or replace a file in it.
bool IsPrivateFolder(const QString& folder);

// The settings and preview files live beside the program when its folder is private (a copy
// built somewhere of the user's own). An installed program's folder (one with the window module
// in ../lib/scribolt/), or one that others may write, is not, so the settings go to the user's
// config folder and the preview files to a private per-user runtime folder: never a fixed name in a
// folder where another user could plant a link or a file of their own.
Places ChoosePlaces(const QString& programPath);

}  // namespace scribolt
