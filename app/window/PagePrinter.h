#pragma once

#include <QStringList>

class QColor;
class QFont;
class QPlainTextEdit;
class QPrinter;

namespace scribolt {

// The pane's lines as it displays them, from the first row to the last: a long paragraph is as
// many lines as the pane wraps it into. An empty last line after a final line break is left out,
// so an empty pane has no lines. Lays out blocks the pane has not laid out yet.
QStringList DisplayedRows(const QPlainTextEdit& pane);

// Prints `rows` on `printer` as plain text, one row per printed line from the top of the
// printable area: tabs stop at multiples of eight average character widths, a row wider than
// the page goes on in the next printed line, and a full page starts the next. `font` keeps its
// size in points on the printer. Throws FileError when the job cannot be started or finished;
// the printer can start a new job afterwards.
void PrintRows(QPrinter& printer, const QStringList& rows, const QFont& font, const QColor& color);

}  // namespace scribolt
