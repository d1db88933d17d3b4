// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The surface coloured runs are drawn on, and the canvas an OnDrawKey handler receives.

#include <cstdint>
#include <string_view>

#include "ColMemo/core/Colors.h"
#include "ColMemo/core/EditView.h"

namespace colmemo {

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

class KeyCanvas {
public:
    virtual ~KeyCanvas() = default;

    // Takes the memo's font (plain style); the row pitch of that font.
    virtual void ResetFont() = 0;
    virtual std::int32_t LineHeight() const = 0;

    virtual TColor FontColor() const = 0;
    virtual void SetFontColor(TColor Color) = 0;
    virtual TColor BrushColor() const = 0;
    virtual void SetBrushColor(TColor Color) = 0;
    virtual bool Underline() const = 0;
    virtual void SetUnderline(bool On) = 0;

    // Draws Text with its top-left corner At in the memo's font (underlined when Underline is
    // set): glyphs in the font colour on an opaque background of the brush colour. This is what
    // an OnDrawKey handler draws its own text with.
    virtual void TextOut(TPoint At, std::string_view Text) = 0;
    // Draws Text, the memo's own characters from position Pos on, in the colours of TextOut but
    // with the glyphs placed exactly as the edit control placed its own; At is where the control
    // reports Pos.
    virtual void DrawMemoText(TPoint At, std::int32_t Pos, std::string_view Text) = 0;
    virtual std::int32_t TextWidth(std::string_view Text) const = 0;
};

}  // namespace colmemo
