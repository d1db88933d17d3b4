// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageRanges>
#include <QStringList>
#include <vector>

class QFont;
class QPlainTextEdit;
class QPrinter;

namespace scribolt {

// The pane's lines as it displays them, from the first row to the last: a long paragraph is as
// many lines as the pane wraps it into, and a line break typed inside a paragraph (U+2028) ends
// its row without being part of it. An empty last line after a final line break is left out, so
// an empty pane has no lines. Lays out blocks the pane has not laid out yet.
QStringList DisplayedRows(const QPlainTextEdit& pane);

// What the print dialog asked for beyond the printer itself.
struct PageChoice {
    QPageRanges ranges;  // empty: every page
    int copies = 1;
    bool collate = true;  // whole copies one after the other, not each page N times
    bool lastPageFirst = false;
};

// The choice the dialog left on `printer`. Copies and order are left out where the print system
// makes them itself (a real printer takes them as job options); a PDF file gets them from us.
PageChoice PageChoiceOf(const QPrinter& printer);

// The pages to print, numbered from 1, in the order they come out of the printer.
std::vector<int> PrintedPages(int pageCount, const PageChoice& choice);

// Sets up `printer` so that printing to a file proposes `file`, which also names the job. A real
// printer the user picked before stays picked; Qt's dialog then proposes the name alone.
void ProposePrintFile(QPrinter& printer, const QString& file);

// The file a print to file proposes for the page saved as `pageFile`: its name with ".pdf",
// beside it; for a page not in a file (empty `pageFile`), "page.pdf" in `homeFolder`.
QString PrintFileFor(const QString& pageFile, const QString& homeFolder);

// Prints `rows` on `printer` as plain black text on white, one row per printed line from the top
// of the printable area: tabs stop at multiples of eight average character widths, a row wider
// than the page goes on in the next printed line, and a full page starts the next. `font` keeps
// its size in points on the printer and is printed without ligatures, so the text reads back
// as typed. Prints the pages, copies and order of PageChoiceOf(printer) and returns how many
// pages that made; when every chosen page lies past the last one, no job starts and it returns 0.
// Throws FileError when the job cannot be started or finished; the printer can start a new job
// afterwards.
int PrintRows(QPrinter& printer, const QStringList& rows, const QFont& font);

}  // namespace scribolt
