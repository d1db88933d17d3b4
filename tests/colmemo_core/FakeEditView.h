// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An edit control on a fixed grid for driving the painter: every character one column of 8
// pixels, rows 16 pixels high, lines wrapped at a set number of columns, a client area of a set
// height, and a first visible row. Positions count CR LF as two characters.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ColMemo/core/EditView.h"
#include "ColMemo/core/KeyCanvas.h"

namespace colmemo {

// Lets tests drive drawing and mouse code without a window. The view splits its text into rows
// once, in the constructor, and afterwards answers line, position and pixel queries from that
// table together with the scroll row and selection a test sets directly. The canvas holds the
// current colours and underline and stamps them on the text handed to it, so a test can compare
// the recorded pieces. Both work from the cell size below, which keeps pixel positions from one in
// step with text widths from the other.
inline constexpr std::int32_t kColumnWidth = 8;
inline constexpr std::int32_t kRowHeight = 16;

class FakeEditView : public EditView {
public:
    // Columns must be at least 1, since with 0 a non-empty line would never advance rowStart.
    FakeEditView(std::string Text, std::int32_t Columns, std::int32_t ClientHeight)
        : text_(std::move(Text)), clientBottom_(ClientHeight) {
        std::size_t lineStart = 0;
        while (true) {
            const std::size_t lineEnd = std::min(text_.find("\r\n", lineStart), text_.size());
            std::size_t rowStart = lineStart;
            // The body runs before the test, so an empty line still gets a row of length 0. With 2
            // columns "abcde" gives {0, 2}, {2, 2}, {4, 1}, while "abcd" ends after two full rows
            // with no empty third.
            do {
                const std::size_t length =
                    std::min<std::size_t>(lineEnd - rowStart, static_cast<std::size_t>(Columns));
                rows_.push_back(
                    {static_cast<std::int32_t>(rowStart), static_cast<std::int32_t>(length)});
                rowStart += length;
            } while (rowStart < lineEnd);
            if (lineEnd == text_.size()) {
                break;
            }
            lineStart = lineEnd + 2;
        }
    }

    std::int32_t FirstVisible = 0;
    std::int32_t Start = 0;
    std::int32_t Length = 0;

    void Select(std::int32_t From, std::int32_t Count) {
        Start = From;
        Length = Count;
    }

    std::int32_t TextLength() const override { return static_cast<std::int32_t>(text_.size()); }
    std::int32_t LineCount() const override {
        const auto count = static_cast<std::int32_t>(rows_.size());
        // An empty row after a final CR LF is not counted: "ab\r\n" has rows {0, 2} and {4, 0} but
        // counts 1, and an empty text counts 0.
        return rows_.back().Length == 0 && count > 0 && rows_.back().Start == TextLength()
                   ? count - 1
                   : count;
    }
    std::int32_t FirstVisibleLine() const override { return FirstVisible; }
    std::int32_t LineIndex(std::int32_t Line) const override {
        // Checks against the stored rows and not LineCount, so the uncounted last row still has a
        // start.
        return Line >= 0 && Line < static_cast<std::int32_t>(rows_.size()) ? Row(Line).Start : -1;
    }
    // Takes a character position, not a line number; the length leaves out CR LF.
    std::int32_t LineLength(std::int32_t Pos) const override {
        return Row(LineFromChar(Pos)).Length;
    }
    std::int32_t LineFromChar(std::int32_t Pos) const override {
        // Finds the first row starting after Pos and steps back one, which relies on row starts
        // ascending. In "ab\r\ncd" position 3, the LF, falls before the start at 4 and so belongs
        // to row 0.
        const auto after =
            std::upper_bound(rows_.begin(), rows_.end(), Pos,
                             [](std::int32_t p, const Span& r) { return p < r.Start; });
        return static_cast<std::int32_t>(std::max<std::ptrdiff_t>(after - rows_.begin() - 1, 0));
    }
    TPoint PosFromChar(std::int32_t Pos) const override {
        if (Pos < 0 || Pos >= TextLength()) {
            return {-1, -1};
        }
        const std::int32_t line = LineFromChar(Pos);
        // CR and LF both land on the column just after the row's last character.
        const std::int32_t column = std::min(Pos - Row(line).Start, Row(line).Length);
        return {column * kColumnWidth, (line - FirstVisible) * kRowHeight};
    }
    TCharAtPoint CharFromPos(TPoint Point) const override {
        // Points outside the text are pulled to the nearest row and column. With FirstVisible 2,
        // point (35, 20) gives row 3, column 4.
        const std::int32_t line = std::clamp(FirstVisible + Point.Y / kRowHeight, 0,
                                             static_cast<std::int32_t>(rows_.size()) - 1);
        const std::int32_t column = std::clamp(Point.X / kColumnWidth, 0, Row(line).Length);
        return {Row(line).Start + column, line};
    }
    void CopyText(std::int32_t Pos, std::int32_t Count, char* Out) const override {
        // Writes no terminating NUL and checks no bounds; the caller keeps Pos + Count within the
        // text and Out large enough.
        std::memcpy(Out, text_.data() + Pos, static_cast<std::size_t>(Count));
        Copied += Count;
    }
    mutable std::int32_t Copied = 0;  // characters copied out, over all calls
    std::int32_t ClientBottom() const override { return clientBottom_; }
    std::int32_t SelStart() const override { return Start; }
    std::int32_t SelLength() const override { return Length; }
    void CollapseSelection(std::int32_t Pos) override { Select(Pos, 0); }

private:
    struct Span {
        std::int32_t Start;
        std::int32_t Length;
    };
    const Span& Row(std::int32_t Line) const { return rows_[static_cast<std::size_t>(Line)]; }

    std::string text_;
    std::int32_t clientBottom_;
    std::vector<Span> rows_;
};

// One piece of text as the canvas saw it.
struct DrawnText {
    TPoint At;
    std::int32_t Pos = 0;
    std::string Text;
    TColor Font = 0;
    TColor Brush = 0;
    bool Underline = false;

    friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

class RecordingCanvas : public KeyCanvas {
public:
    std::vector<DrawnText> Drawn;
    std::int32_t FontResets = 0;

    void ResetFont() override {
        // Colours survive a reset; only the underline is cleared.
        ++FontResets;
        underline_ = false;
    }
    std::int32_t LineHeight() const override { return kRowHeight; }
    TColor FontColor() const override { return font_; }
    void SetFontColor(TColor Color) override { font_ = Color; }
    TColor BrushColor() const override { return brush_; }
    void SetBrushColor(TColor Color) override { brush_ = Color; }
    bool Underline() const override { return underline_; }
    void SetUnderline(bool On) override { underline_ = On; }
    void DrawMemoText(TPoint At, std::int32_t Pos, std::string_view Text) override {
        // The text is copied because a string_view does not keep its characters alive.
        Drawn.push_back({At, Pos, std::string(Text), font_, brush_, underline_});
    }
    // A handler's own text has no position in the memo.
    void TextOut(TPoint At, std::string_view Text) override {
        Drawn.push_back({At, -1, std::string(Text), font_, brush_, underline_});
    }
    std::int32_t TextWidth(std::string_view Text) const override {
        return static_cast<std::int32_t>(Text.size()) * kColumnWidth;
    }

private:
    TColor font_ = 0;
    TColor brush_ = 0;
    bool underline_ = false;
};

}  // namespace colmemo
