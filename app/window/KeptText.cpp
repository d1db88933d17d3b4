// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/KeptText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include "ColMemo/SoftBreaks.h"
#include "convert/TextFormat.h"

namespace scribolt {
namespace {

// The object type of a kept code's mark is kKeptObject plus the code's place among the kept codes.
constexpr int kKeptObject = QTextFormat::UserObject + 0x1000;
// A kept code is stored as its distance from kFirstCode: 0xE085 becomes the object type
// kKeptObject + 0x85, and CodeOf adds the distance back. Distances of kCodeSpan or more are not
// read as marks.
constexpr char16_t kFirstCode = 0xE000;
constexpr int kCodeSpan = 0x1000;

// Set on a document once it holds a mark: a document without one is read as it is.
constexpr char kHoldsKeptCodes[] = "scribolt.keptCodes";

void AppendKept(QTextDocument& document, char16_t code) {
    QTextCursor cursor(&document);
    cursor.beginEditBlock();  // a cursor put anywhere outside one lays out its line
    // The count includes the document's final separator, so one less is the end of the text: 0 in
    // an empty document.
    cursor.setPosition(document.characterCount() - 1);
    QTextCharFormat mark = cursor.charFormat();
    mark.setObjectType(kKeptObject + (code - kFirstCode));
    if (IsKeptLineEnd(code)) {
        // The mark goes into the character format of the new block, the one after the line end,
        // which is where AppendBreakBefore looks for it.
        cursor.insertBlock(cursor.blockFormat(), mark);
    } else {
        cursor.insertText(QString(QChar(ShownUnitOf(code))), mark);
    }
    cursor.endEditBlock();
    document.setProperty(kHoldsKeptCodes, true);
}

// Where the kept code at or after `from` starts, or -1.
qsizetype NextKept(QStringView text, qsizetype from) {
    // A lead unit without a kept code after it is ordinary text. The search goes on at the very
    // next unit, so of two leads followed by a code, the second one is found.
    for (qsizetype at = text.indexOf(QChar(kKeptLead), from); at >= 0;
         at = text.indexOf(QChar(kKeptLead), at + 1)) {
        if (at + 1 < text.size() && IsKeptCode(text[at + 1].unicode())) {
            return at;
        }
    }
    return -1;
}

void AppendPlain(QTextDocument& document, QStringView text) {
    if (!text.isEmpty()) {
        colmemo::AppendText(document, text);
    }
}

}  // namespace

bool HoldsKeptCodes(QStringView text) {
    return NextKept(text, 0) >= 0;
}

// Stays true after an edit has removed the last mark; reading then takes the longer way to the
// same text.
bool MayHoldKeptCodes(const QTextDocument& document) {
    return document.property(kHoldsKeptCodes).toBool();
}

void AppendPaneText(QTextDocument& document, QStringView text) {
    // One edit block around all: the document tells its layout and watchers of the change once,
    // not once for every kept code.
    QTextCursor whole(&document);
    whole.beginEditBlock();
    qsizetype at = 0;
    // For "ab", a lead, a code and "c", the first turn appends "ab" and the mark and sets `at` to
    // 4; "c" is left for the call after the loop.
    for (qsizetype kept = NextKept(text, 0); kept >= 0; kept = NextKept(text, at)) {
        AppendPlain(document, text.sliced(at, kept - at));
        AppendKept(document, text[kept + 1].unicode());
        at = kept + 2;
    }
    AppendPlain(document, text.sliced(at));
    whole.endEditBlock();
}

KeptTextReader::KeptTextReader(const QTextDocument& document)
    : marked_(document.property(kHoldsKeptCodes).toBool()),
      softBreaks_(colmemo::MayHoldSoftBreaks(document)) {}

char16_t KeptTextReader::CodeOf(int formatIndex, const QTextCharFormat& format) {
    // Format indexes mean something only within one document, so a reader serves just the one it
    // was made for. A format without a mark is remembered too, as 0.
    const auto [known, added] = codes_.try_emplace(formatIndex, 0);
    if (added) {
        const int place = format.objectType() - kKeptObject;
        // The range is checked before the cast to char16_t, which would wrap a larger number round
        // to some other code.
        if (place >= 0 && place < kCodeSpan && IsKeptCode(char16_t(kFirstCode + place))) {
            known->second = char16_t(kFirstCode + place);
        }
    }
    return known->second;
}

void KeptTextReader::AppendBlock(QString& out, const QTextBlock& block) {
    if (!marked_) {
        out += block.text();
        return;
    }
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const char16_t code = CodeOf(fragment.charFormatIndex(), fragment.charFormat());
        if (code == 0 || IsKeptLineEnd(code)) {
            out += fragment.text();
            continue;
        }
        // Neighbouring characters of equal format share one fragment, so the same code kept three
        // times in a row may come as one fragment of length 3, and its pair is written three
        // times.
        for (int i = 0; i < fragment.length(); ++i) {
            out += QChar(kKeptLead);
            out += QChar(code);
        }
    }
}

void KeptTextReader::AppendBreakBefore(QString& out, const QTextBlock& block) {
    if (softBreaks_ && colmemo::ContinuesLine(block)) {
        return;
    }
    if (marked_) {
        const char16_t code = CodeOf(block.charFormatIndex(), block.charFormat());
        if (IsKeptLineEnd(code)) {
            out += QChar(kKeptLead);
            out += QChar(code);
            return;
        }
    }
    out += u'\n';
}

QString KeptTextOf(const QTextDocument& document) {
    if (!document.property(kHoldsKeptCodes).toBool()) {
        return colmemo::TextWithoutSoftBreaks(document);
    }
    QString text;
    text.reserve(document.characterCount());
    KeptTextReader reader(document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Breaks stand only between blocks, so the first has none before it.
        if (block != document.begin()) {
            reader.AppendBreakBefore(text, block);
        }
        reader.AppendBlock(text, block);
    }
    return text;
}

void ShowKeptCodes(QString& text) {
    qsizetype kept = NextKept(text, 0);
    if (kept < 0) {
        return;
    }
    // Each pair shrinks to one unit, so `to` never passes `from` and no unread unit is
    // overwritten: "x", a lead, a code and "y" go from four units to three.
    QChar* const units = text.data();
    qsizetype to = kept;
    for (qsizetype from = kept; from < text.size();) {
        if (units[from] == QChar(kKeptLead) && from + 1 < text.size() &&
            IsKeptCode(units[from + 1].unicode())) {
            units[to++] = QChar(ShownUnitOf(units[from + 1].unicode()));
            from += 2;
        } else {
            units[to++] = units[from++];
        }
    }
    text.truncate(to);
}

}  // namespace scribolt
