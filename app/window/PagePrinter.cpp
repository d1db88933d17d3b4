// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PagePrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <memory>

#include "convert/FileError.h"

namespace scribolt {

namespace {

void AppendRowsOf(const QTextBlock& block, QStringList& rows) {
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    if (layout->lineCount() == 0) {
        rows << text;
        return;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        QString row = text.mid(line.textStart(), line.textLength());
        if (row.endsWith(QChar::LineSeparator)) {
            row.chop(1);  // the break itself; printed it would start another, empty line
        }
        rows << row;
    }
}

// The error of a job that failed, named by where its output was to go.
FileError JobError(const QPrinter& printer) {
    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    const std::string name = target.toStdString();
    return printer.outputFileName().isEmpty() ? FileError::UnableToWrite(name)
                                              : FileError::CannotCreate(name);
}

// Lays `row` out as the printed lines it takes, wrapping at any character.
void LayOutRow(QTextLayout& layout, qreal pageWidth, qreal tabStop) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTabStopDistance(tabStop);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(pageWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// One laid-out line and where it prints on its page.
struct PrintedLine {
    QTextLine line;
    qreal y = 0;
};
using Page = std::vector<PrintedLine>;

// The lines of `layouts` in pages of `pageHeight`; a page takes at least one line. No text makes
// one empty page, as a job always prints one.
std::vector<Page> Paginate(const std::vector<std::unique_ptr<QTextLayout>>& layouts,
                           qreal pageHeight) {
    std::vector<Page> pages(1);
    qreal y = 0;
    for (const auto& layout : layouts) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (y > 0 && y + line.height() > pageHeight) {
                pages.emplace_back();
                y = 0;
            }
            pages.back().push_back({line, y});
            y += line.height();
        }
    }
    return pages;
}

}  // namespace

QStringList DisplayedRows(const QPlainTextEdit& pane) {
    const QTextDocument& document = *pane.document();
    QAbstractTextDocumentLayout& paneLayout = *document.documentLayout();
    QStringList rows;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The pane lays blocks out only as it shows them; asking for a block's bounds lays it
        // out at the pane's width.
        paneLayout.blockBoundingRect(block);
        AppendRowsOf(block, rows);
    }
    if (document.lastBlock().text().isEmpty()) {
        rows.removeLast();
    }
    return rows;
}

PageChoice PageChoiceOf(const QPrinter& printer) {
    PageChoice choice;
    if (printer.printRange() == QPrinter::PageRange) {
        choice.ranges = printer.pageRanges();
    }
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        choice.copies = std::max(printer.copyCount(), 1);
        choice.collate = printer.collateCopies();
        choice.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    }
    return choice;
}

std::vector<int> PrintedPages(int pageCount, const PageChoice& choice) {
    std::vector<int> chosen;
    for (int page = 1; page <= pageCount; ++page) {
        if (choice.ranges.isEmpty() || choice.ranges.contains(page)) {
            chosen.push_back(page);
        }
    }
    if (choice.lastPageFirst) {
        std::reverse(chosen.begin(), chosen.end());
    }
    std::vector<int> pages;
    if (choice.collate) {
        for (int copy = 0; copy < choice.copies; ++copy) {
            pages.insert(pages.end(), chosen.begin(), chosen.end());
        }
    } else {
        for (const int page : chosen) {
            pages.insert(pages.end(), static_cast<std::size_t>(choice.copies), page);
        }
    }
    return pages;
}

void ProposePrintFile(QPrinter& printer, const QString& file) {
    // On a real printer the dialog proposes the document's name with ".pdf" in its own folder.
    printer.setDocName(QFileInfo(file).completeBaseName());
    // A file name switches the printer to file output, so a printer the user picked before
    // keeps its place.
    if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty()) {
        printer.setOutputFileName(file);
    }
}

QString PrintFileFor(const QString& pageFile, const QString& homeFolder) {
    if (pageFile.isEmpty()) {
        return homeFolder + "page.pdf";
    }
    const QFileInfo page(pageFile);
    return page.dir().filePath(page.completeBaseName() + ".pdf");
}

int PrintRows(QPrinter& printer, const QStringList& rows, const QFont& font) {
    QFont printFont = font;
    printFont.setStyleStrategy(QFont::PreferNoShaping);  // no ligatures: "ff" stays two letters
    const qreal pageWidth = printer.width();
    // QTextLayout takes tab distances in units of 96 per inch and scales them to the device.
    const qreal tabStop =
        8 * QFontMetricsF(printFont, &printer).averageCharWidth() * 96.0 / printer.logicalDpiX();
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    layouts.reserve(static_cast<std::size_t>(rows.size()));
    for (const QString& row : rows) {
        layouts.push_back(std::make_unique<QTextLayout>(row, printFont, &printer));
        LayOutRow(*layouts.back(), pageWidth, tabStop);
    }
    const std::vector<Page> pages = Paginate(layouts, printer.height());
    const std::vector<int> printed =
        PrintedPages(static_cast<int>(pages.size()), PageChoiceOf(printer));
    if (printed.empty()) {
        return 0;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw JobError(printer);
    }
    painter.setPen(Qt::black);
    bool first = true;
    for (const int page : printed) {
        if (!first && !printer.newPage()) {
            throw JobError(printer);
        }
        first = false;
        for (const PrintedLine& line : pages[static_cast<std::size_t>(page - 1)]) {
            line.line.draw(&painter, QPointF(0, line.y - line.line.y()));
        }
    }
    if (!painter.end()) {
        throw JobError(printer);
    }
    return static_cast<int>(printed.size());
}

}  // namespace scribolt
