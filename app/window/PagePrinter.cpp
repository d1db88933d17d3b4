#include "app/window/PagePrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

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
        rows << text.mid(line.textStart(), line.textLength());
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

void PrintRows(QPrinter& printer, const QStringList& rows, const QFont& font, const QColor& color) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw JobError(printer);
    }
    painter.setPen(color);
    const qreal pageWidth = printer.width();
    const qreal pageHeight = printer.height();
    // QTextLayout takes tab distances in units of 96 per inch and scales them to the device.
    const qreal tabStop =
        8 * QFontMetricsF(font, &printer).averageCharWidth() * 96.0 / printer.logicalDpiX();
    qreal y = 0;
    for (const QString& row : rows) {
        QTextLayout layout(row, font, &printer);
        LayOutRow(layout, pageWidth, tabStop);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (y > 0 && y + line.height() > pageHeight) {
                if (!printer.newPage()) {
                    throw JobError(printer);
                }
                y = 0;
            }
            line.draw(&painter, QPointF(0, y - line.y()));
            y += line.height();
        }
    }
    if (!painter.end()) {
        throw JobError(printer);
    }
}

}  // namespace scribolt
