#include "app/window/PaneText.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "convert/Cp1252.h"
#include "convert/TextFile.h"

namespace scribolt {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString PaneText(const QPlainTextEdit& pane) {
    // The raw text keeps no-break spaces, which toPlainText() would turn into spaces. Blocks are
    // separated by U+2029; Shift+Enter puts a U+2028 inside a block. Both are line breaks.
    QString text = pane.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

std::string PaneSystemText(const QPlainTextEdit& pane) {
    QString text = PaneText(pane);
    text.replace(u'\n', QStringLiteral("\r\n"));
    return Utf16ToSystemText(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

void SetPaneText(QPlainTextEdit& pane, std::string_view systemText) {
    const std::u16string wide = SystemTextToUtf16(systemText);
    QString text = QString::fromUtf16(wide.data(), qsizetype(wide.size()));
    // The system text holds CR only as part of CR LF; the document wants one break character.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    pane.setPlainText(text);
}

void LoadPaneFile(QPlainTextEdit& pane, const QString& path) {
    SetPaneText(pane, LoadTextFile(LocalPath(path)));
    pane.document()->setModified(false);
}

}  // namespace scribolt
