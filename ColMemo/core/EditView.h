// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the painter and the hot-spot test ask of the edit control. A line is a displayed row
// (word wrap makes several rows of one paragraph); a character position counts from the start
// of the whole text with every line break as the two characters CR LF. Implementations answer
// each query without walking or laying out the whole document.

#include <cstdint>

namespace colmemo {

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The character nearest a client point and the row that holds it.
struct TCharAtPoint {
    std::int32_t Char = 0;
    std::int32_t Line = 0;
};

class EditView {
public:
    virtual ~EditView() = default;

    virtual std::int32_t TextLength() const = 0;
    // Rows of the text, without an empty last row after a final line break.
    virtual std::int32_t LineCount() const = 0;
    // The topmost visible row.
    virtual std::int32_t FirstVisibleLine() const = 0;
    // First position of row Line; -1 when the row does not exist.
    virtual std::int32_t LineIndex(std::int32_t Line) const = 0;
    // Characters of the row that holds Pos, its line break excluded.
    virtual std::int32_t LineLength(std::int32_t Pos) const = 0;
    virtual std::int32_t LineFromChar(std::int32_t Pos) const = 0;
    // Client position of the top-left corner of character Pos: negative above or left of the
    // client area; for a CR or LF, the point after the row's last character; (-1, -1) for a
    // position outside the text.
    virtual TPoint PosFromChar(std::int32_t Pos) const = 0;
    virtual TCharAtPoint CharFromPos(TPoint Point) const = 0;
    // Copies Count characters from Pos as Windows-1252 bytes with CR LF breaks; a character
    // without a Windows-1252 byte becomes one placeholder byte so positions stay one to one.
    virtual void CopyText(std::int32_t Pos, std::int32_t Count, char* Out) const = 0;
    virtual std::int32_t ClientBottom() const = 0;

    virtual std::int32_t SelStart() const = 0;
    virtual std::int32_t SelLength() const = 0;
    // Moves the caret to Pos with nothing selected.
    virtual void CollapseSelection(std::int32_t Pos) = 0;
};

}  // namespace colmemo
