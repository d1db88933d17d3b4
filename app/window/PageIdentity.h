// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "convert/TextFormat.h"

namespace scribolt {

// What the window knows of the page in the page pane beside its text: the file it came from or was
// saved to (empty while it is in none), how it is written (as it was read, or as Windows-1252
// text), the name the save dialog proposes and the window's caption.
struct PageIdentity {
    QString file;
    TextFormat format;
    QString proposedSaveName;
    QString caption;
};

}  // namespace scribolt
