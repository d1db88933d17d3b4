// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

namespace scribolt {

// What "scribolt.ini" remembers between runs: [window] left, top, width, height and
// [dir] open, save. Each value that is missing, or a window value that is not a whole number,
// takes the default below.
struct Settings {
    int left = 100;
    int top = 100;
    int width = 509;
    int height = 165;
    QString openFolder;  // the open dialog's folder, ending in "/"
    QString saveFolder;  // the save dialog's folder, ending in "/"
};

// Reads the file; both folders default to `defaultFolder`. A missing file gives all defaults.
Settings ReadSettings(const QString& file, const QString& defaultFolder);

// The window values limited to the screens, given as the areas they leave to windows. A place is
// kept when some screen shows the window's top edge far enough to grab its title bar; a size when
// it fits that screen. Values outside take the defaults, so that a damaged file can neither hide
// the window nor grow it beyond the screen. The size is at least `least`, what the controls need;
// at the default place the window is moved to show whole (a large scale factor leaves a small
// area), where a place the user chose may lie partly off the screen.
Settings FitToScreens(Settings settings, const QList<QRect>& screens, QSize least = {});

// The largest file the window opens, in bytes, from [limits] largestFileMB; 0 when the value is
// missing, not a whole number of at least 1, or 0: the limit then follows the machine's memory.
// The window never writes this value, and a save of the others keeps it.
std::uint64_t ReadLargestFileSetting(const QString& file);

// Writes every value; throws FileError "Unable to write to %s" when the file cannot be written.
void WriteSettings(const QString& file, const Settings& settings);

}  // namespace scribolt
