#pragma once

#include <QString>

namespace scribolt {

// Where the window finds the things it keeps outside its panes.
struct Places {
    QString programPath;   // the program file's full path, shown in the caption
    QString settingsFile;  // "scribolt.ini"
    QString previewFile;   // "temp.html", overwritten by every preview
    QString homeFolder;    // where both file dialogs start by default, ending in "/"
};

// The settings and preview files live beside the program when its folder is writable (a copy
// unpacked or built somewhere of the user's own). An installed program's folder is not, so the
// settings go to the user's config folder and the preview file to a private per-user runtime
// folder: never a fixed name in a shared, world-writable folder that another user could plant.
Places ChoosePlaces(const QString& programPath);

}  // namespace scribolt
