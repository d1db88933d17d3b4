// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colour memo's paint pipeline, free of any widget: it finds the painted stretch of rows,
// collects the ranges of the hot spots, tabs, caret line, rules and selection, merges them by
// layer into runs and draws the runs on a KeyCanvas.
//
// A paint's cost follows the rows shown, never the document's size: only the painted stretch
// is copied (with the one character before it that the case-sensitive keyword test reads), and
// every range is clipped to that stretch before the merge, so a select-all in a huge text
// costs no more than a short selection.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ColMemo/core/ColorRules.h"
#include "ColMemo/core/EditView.h"
#include "ColMemo/core/HotSpot.h"
#include "ColMemo/core/KeyCanvas.h"
#include "ColMemo/core/KeyDescr.h"
#include "ColMemo/core/MemoOwner.h"

namespace colmemo {

// Layers of the memo's own ranges; rules use 0 to 251 through their ZOrder.
inline constexpr std::uint8_t LayerHotSpotText = 252;
inline constexpr std::uint8_t LayerMarker = 253;
inline constexpr std::uint8_t LayerSelection = 254;  // never drawn
inline constexpr std::uint8_t LayerTab = 255;        // never drawn

// One character of the merge span; a zeroed cell is uncovered text.
struct TKeyCell {
    TColor KeyColor = 0;
    std::uint8_t Layer = 0;
    bool IsKeyword = false;
    bool Covered = false;
};

// Draws a one-row keyword run in place of the memo: Canvas in the run's colour, PKey the run's
// text, Rect its box, KColor the memo's font colour.
using TKeyDrawEvent =
    std::function<void(KeyCanvas& Canvas, std::string_view PKey, TRect Rect, TColor KColor)>;

// What the widget says of itself when a paint starts.
struct MemoLook {
    bool Showing = true;  // enabled, visible and placed in a parent
    bool WantTabs = false;
    TColor Color = clWindow;  // background
    TColor FontColor = 0;
};

class KeyPainter {
public:
    KeyPainter();
    KeyPainter(const KeyPainter&) = delete;
    KeyPainter& operator=(const KeyPainter&) = delete;

    TDrawRules& ColorRules() { return rules_; }
    const TDrawRules& ColorRules() const { return rules_; }
    THotSpot& HotSpot() { return hotSpot_; }
    const THotSpot& HotSpot() const { return hotSpot_; }

    std::int32_t ColorLimMax() const { return state_.ColorLimMax(); }
    void SetColorLimMax(std::int32_t N) { state_.SetColorLimMax(N); }
    std::span<TKeyDescr> DrawBuffer() { return state_.DrawBuffer(); }
    const TDrawEvent& OnDraw() const { return state_.OnDraw(); }
    void SetOnDraw(TDrawEvent Handler) { state_.SetOnDraw(std::move(Handler)); }

    bool RedrawAlways = false;
    TKeyDrawEvent OnDrawKey;

    // True when a paint would draw anything at all.
    bool WouldPaint(const MemoLook& Look) const;

    // Colours the visible stretch, or with CaretLineOnly the caret's row (and the rows above it
    // that rule 0's KeyMaxHeight asks for). Returns false when the preconditions do not hold.
    bool PaintKeys(EditView& View, KeyCanvas& Canvas, const MemoLook& Look, bool CaretLineOnly);

    // After a text change: whether the caret's row alone needs repainting (one character typed,
    // no row gained or lost). Remembers the text's shape for the next change; with
    // RedrawAlways the answer is always false and the shape is left as it was.
    bool CaretLineOnlyAfterChange(const EditView& View);

    // The last paint's records: its runs in text order up to the first void record.
    const TKeyDescrList& KeyList() const { return keyList_; }
    std::int32_t TextBufSize() const { return static_cast<std::int32_t>(textBuf_.size()); }
    std::int32_t CellBufSize() const { return static_cast<std::int32_t>(cellBuf_.size()); }

private:
    struct Stretch {
        std::int32_t From = 0;     // first position scanned (a row start)
        std::int32_t End = 0;      // first position not painted
        std::int32_t BufBase = 0;  // text position of textBuf_[0]
    };
    struct Selection {
        std::int32_t Start = 0;
        std::int32_t Length = 0;
    };

    Stretch FindStretch(const EditView& View, std::int32_t LineHeight, std::int32_t SelStart,
                        bool CaretLineOnly) const;
    void CopyStretch(const EditView& View, const Stretch& Part);
    std::int32_t CollectRanges(const EditView& View, const MemoLook& Look,
                               const Selection& Selected, const Stretch& Part);
    void AddOwnRange(TKeyDescr Range, const Stretch& Part, std::int32_t& Index);
    void MarkHotSpots(const Stretch& Part, std::int32_t& Index);
    void MarkTabs(const MemoLook& Look, const Stretch& Part, std::int32_t& Index);
    KeyExtent ToTextPositions(const Stretch& Part, std::int32_t Count);
    void MergeIntoRuns(const Stretch& Part, std::int32_t Count);

    void DrawRun(EditView& View, KeyCanvas& Canvas, const MemoLook& Look, const Stretch& Part,
                 std::int32_t LineHeight, TKeyDescr Run);
    void DrawAcrossRows(const EditView& View, KeyCanvas& Canvas, const Stretch& Part,
                        const TKeyDescr& Run, TPoint First, TPoint Last);
    void DrawOneRow(KeyCanvas& Canvas, const MemoLook& Look, const Stretch& Part,
                    std::int32_t LineHeight, const TKeyDescr& Run, TPoint At);
    void DrawText(KeyCanvas& Canvas, const Stretch& Part, TPoint At, std::int32_t Pos,
                  std::int32_t Count);
    std::string_view TextAt(const Stretch& Part, std::int32_t Pos, std::int32_t Count) const;

    MemoState state_;  // the rules report their extent, DrawBuffer and OnDraw through it
    TDrawRules rules_;
    THotSpot hotSpot_;
    std::vector<char> textBuf_;
    std::vector<TKeyCell> cellBuf_;
    TKeyDescrList keyList_;
    std::int32_t lastLineCount_ = 0;
    std::int32_t lastTextEnd_ = 0;
};

}  // namespace colmemo
