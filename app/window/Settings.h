#pragma once

#include <QString>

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

// Writes every value; throws FileError "Unable to write to %s" when the file cannot be written.
void WriteSettings(const QString& file, const Settings& settings);

}  // namespace scribolt
