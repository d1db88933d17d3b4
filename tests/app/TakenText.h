// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <string>

#include "app/window/DocumentTextCopy.h"
#include "app/window/PaneText.h"

namespace scribolt::testing {

// A pane's text as the program takes it for Make Web Page, Copy Result, Preview and the recovery
// copy: without the soft breaks of long lines, "\n" between lines.
inline QString TakenText(const QPlainTextEdit& pane) {
    DocumentTextCopy copy;
    copy.Follow(pane.document());
    copy.TakeAll();
    return DocumentTextCopy::JoinPieces(copy.Pieces());
}

// The same as the Windows-1252 text that Make Web Page converts.
inline std::string TakenWindows1252Text(const QPlainTextEdit& pane) {
    return Windows1252TextOf(TakenText(pane));
}

}  // namespace scribolt::testing
