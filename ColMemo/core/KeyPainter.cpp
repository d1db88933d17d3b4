// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/KeyPainter.h"

#include <algorithm>

namespace colmemo {
namespace {

constexpr std::int32_t kInitialTextBuf = 2048;
constexpr std::int32_t kTextBufSlack = 1024;

bool IsVoid(const TKeyDescr& Range) {
    return Range.StartPos == MaxInt;
}

// The merge takes only ranges that hold at least one character and have a real end.
bool IsMergeable(const TKeyDescr& Range) {
    return !IsVoid(Range) && Range.EndPos != MaxInt && Range.EndPos >= Range.StartPos;
}

// Cuts Range to the painted stretch; false when nothing of it is left.
bool ClipToStretch(TKeyDescr& Range, std::int32_t From, std::int32_t End) {
    Range.StartPos = std::max(Range.StartPos, From);
    Range.EndPos = std::min(Range.EndPos, End - 1);
    return Range.StartPos <= Range.EndPos;
}

bool SameLook(const TKeyCell& a, const TKeyCell& b) {
    return a.KeyColor == b.KeyColor && a.Layer == b.Layer && a.IsKeyword == b.IsKeyword;
}

}  // namespace

KeyPainter::KeyPainter() : rules_(&state_), textBuf_(kInitialTextBuf), keyList_(100) {}

bool KeyPainter::WouldPaint(const MemoLook& Look) const {
    return Look.Showing && (rules_.Count() > 0 || hotSpot_.Active);
}

bool KeyPainter::PaintKeys(EditView& View, KeyCanvas& Canvas, const MemoLook& Look,
                           bool CaretLineOnly) {
    if (!WouldPaint(Look)) {
        return false;
    }
    Canvas.ResetFont();
    Canvas.SetFontColor(Look.Color);
    Canvas.SetBrushColor(Look.Color);
    const std::int32_t lineHeight = Canvas.LineHeight();
    rules_.CompileAll();

    // Asked once: the view may answer each query with a lookup in a large document.
    const Selection selection{View.SelStart(), View.SelLength()};
    const Stretch part = FindStretch(View, lineHeight, selection.Start, CaretLineOnly);
    CopyStretch(View, part);
    const std::int32_t count = CollectRanges(View, Look, selection, part);
    const KeyExtent extent = ToTextPositions(part, count);
    // A range before the text (only an OnDraw handler makes one) leaves the ranges unmerged.
    if (extent.MinKeyPos >= 0 && extent.MaxKeyPos >= extent.MinKeyPos) {
        MergeIntoRuns(part, count);
    }
    for (const TKeyDescr& run : keyList_) {
        if (IsVoid(run)) {
            break;
        }
        DrawRun(View, Canvas, Look, part, lineHeight, run);
    }
    return true;
}

// Rows from the scan start down to the first row not wholly inside the client area; a partly
// visible bottom row is left uncoloured.
KeyPainter::Stretch KeyPainter::FindStretch(const EditView& View, std::int32_t LineHeight,
                                            std::int32_t SelStart, bool CaretLineOnly) const {
    const std::int32_t first =
        CaretLineOnly ? View.LineFromChar(SelStart) : View.FirstVisibleLine();
    const std::int32_t count = CaretLineOnly ? 1 : View.LineCount() - first;
    // Never below the first painted row: a KeyMaxHeight of 0 or less would otherwise start the
    // scan past the stretch, and past the last row the scan would fall back to the whole text.
    const std::int32_t reach =
        rules_.Count() > 0 ? std::max(rules_.Items(0).KeyMaxHeight - 1, 0) : 0;
    const std::int32_t scanLine = first > 0 ? std::max(first - reach, 0) : 0;

    Stretch part;
    part.From = std::max(View.LineIndex(scanLine), 0);
    std::int32_t lastLine = scanLine;
    std::int32_t end = -1;
    const std::int32_t bottom = View.ClientBottom();
    for (std::int32_t line = first; line < first + count; ++line) {
        const TPoint at = View.PosFromChar(View.LineIndex(line));
        if (at.Y < 0 || at.Y + LineHeight >= bottom) {
            end = View.LineIndex(line);
            break;
        }
        lastLine = line;
    }
    if (end < 0) {
        const std::int32_t start = View.LineIndex(lastLine);
        end = start + View.LineLength(start);
    }
    part.End = std::max(end, part.From);
    part.BufBase = part.From > 0 ? part.From - 1 : 0;
    return part;
}

// The buffer only grows, with slack, so steady painting allocates nothing.
void KeyPainter::CopyStretch(const EditView& View, const Stretch& Part) {
    const std::int32_t length = Part.End - Part.BufBase;
    if (length >= TextBufSize() - 2) {
        textBuf_.resize(static_cast<std::size_t>(length + kTextBufSlack));
    }
    View.CopyText(Part.BufBase, length, textBuf_.data());
    textBuf_[static_cast<std::size_t>(length)] = '\0';
}

// Records hold positions within textBuf_ while collecting, as the scanner reports them.
std::int32_t KeyPainter::CollectRanges(const EditView& View, const MemoLook& Look,
                                       const Selection& Selected, const Stretch& Part) {
    keyList_.VoidAll();
    state_.KeyPosExtent().Reset();
    std::int32_t index = 0;
    if (hotSpot_.Active && hotSpot_.BeginChar != '\0') {
        MarkHotSpots(Part, index);
    }
    if (Look.WantTabs) {
        MarkTabs(Look, Part, index);
    }
    const std::int32_t selStart = Selected.Start;
    const std::int32_t selLength = Selected.Length;
    if (RedrawAlways) {
        const std::int32_t rowStart = View.LineIndex(View.LineFromChar(selStart));
        AddOwnRange({rowStart, selStart, Look.FontColor, 0, false}, Part, index);
    }
    const char* text = textBuf_.data();
    const std::int32_t limit = Part.End - Part.BufBase;
    for (std::int32_t i = 0; i < rules_.Count(); ++i) {
        TColorRule& rule = rules_.Items(i);
        if (rule.Enabled) {
            index = rule.FindKeys(index, text, text + (Part.From - Part.BufBase), limit, keyList_);
        }
    }
    if (selLength > 0) {
        AddOwnRange({selStart, selStart + selLength - 1, 0, LayerSelection, false}, Part, index);
    }
    return index;
}

void KeyPainter::AddOwnRange(TKeyDescr Range, const Stretch& Part, std::int32_t& Index) {
    Range.StartPos -= Part.BufBase;
    Range.EndPos -= Part.BufBase;
    Index = RecordKeyRange(keyList_, Index, Range, state_.KeyPosExtent());
}

// Pairs of markers from the scan start, never past the stretch; a begin marker without its end
// marker is taken back, so it stays visible.
void KeyPainter::MarkHotSpots(const Stretch& Part, std::int32_t& Index) {
    const std::string_view text = TextAt(Part, Part.From, Part.End - Part.From);
    std::size_t at = 0;
    while (true) {
        const std::size_t begin = text.find(hotSpot_.BeginChar, at);
        if (begin == std::string_view::npos) {
            return;
        }
        const std::size_t end = text.find(hotSpot_.EndChar, begin + 1);
        if (end == std::string_view::npos) {
            return;
        }
        const auto beginPos = Part.From + static_cast<std::int32_t>(begin);
        const auto endPos = Part.From + static_cast<std::int32_t>(end);
        AddOwnRange({beginPos, beginPos, hotSpot_.MarkerColor, LayerMarker, false}, Part, Index);
        AddOwnRange({beginPos + 1, endPos - 1, hotSpot_.Color, LayerHotSpotText, false}, Part,
                    Index);
        AddOwnRange({endPos, endPos, hotSpot_.MarkerColor, LayerMarker, false}, Part, Index);
        at = end + 1;
    }
}

// Tabs split every range over them and are left to the edit control's own rendering.
void KeyPainter::MarkTabs(const MemoLook& Look, const Stretch& Part, std::int32_t& Index) {
    const std::string_view text = TextAt(Part, Part.From, Part.End - Part.From);
    for (std::size_t at = text.find('\t'); at != std::string_view::npos;
         at = text.find('\t', at + 1)) {
        const auto pos = Part.From + static_cast<std::int32_t>(at);
        AddOwnRange({pos, pos, Look.Color, LayerTab, false}, Part, Index);
    }
}

// Moves the collected records to text positions and returns their extent, widened in the
// order they were recorded.
KeyExtent KeyPainter::ToTextPositions(const Stretch& Part, std::int32_t Count) {
    KeyExtent extent;
    for (std::int32_t i = 0; i < Count; ++i) {
        TKeyDescr& range = keyList_[i];
        if (IsVoid(range)) {
            continue;
        }
        range.StartPos = WrappingAdd(range.StartPos, Part.BufBase);
        if (range.EndPos != MaxInt) {
            range.EndPos = WrappingAdd(range.EndPos, Part.BufBase);
        }
        extent.Widen(range.StartPos, range.EndPos);
    }
    return extent;
}

// Each character takes the range of the highest layer; among equal layers the later range
// wins. Maximal stretches of equal cells become the runs, written over the list in text order.
void KeyPainter::MergeIntoRuns(const Stretch& Part, std::int32_t Count) {
    const std::int32_t span = Part.End - Part.From;  // the sentinel cell ends the last run
    if (CellBufSize() < span + 1) {
        cellBuf_.resize(static_cast<std::size_t>(span + 1));
    }
    std::fill_n(cellBuf_.begin(), span + 1, TKeyCell{});
    for (std::int32_t i = 0; i < Count; ++i) {
        TKeyDescr range = keyList_[i];
        if (!IsMergeable(range) || !ClipToStretch(range, Part.From, Part.End)) {
            continue;
        }
        for (std::int32_t c = range.StartPos; c <= range.EndPos; ++c) {
            TKeyCell& cell = cellBuf_[static_cast<std::size_t>(c - Part.From)];
            if (range.Layer >= cell.Layer) {
                cell = {range.KeyColor, range.Layer, range.IsKeyword, true};
            }
        }
    }
    std::int32_t runs = 0;
    std::int32_t runStart = -1;
    for (std::int32_t c = 0; c <= span; ++c) {
        const TKeyCell& cell = cellBuf_[static_cast<std::size_t>(c)];
        if (runStart >= 0) {
            const TKeyCell& run = cellBuf_[static_cast<std::size_t>(runStart)];
            if (cell.Covered && SameLook(cell, run)) {
                continue;
            }
            keyList_.Put(runs++, {Part.From + runStart, Part.From + c - 1, run.KeyColor, run.Layer,
                                  run.IsKeyword});
            runStart = -1;
        }
        if (cell.Covered) {
            runStart = c;
        }
    }
    if (runs < keyList_.Count()) {
        keyList_[runs].StartPos = MaxInt;
    }
}

void KeyPainter::DrawRun(EditView& View, KeyCanvas& Canvas, const MemoLook& Look,
                         const Stretch& Part, std::int32_t LineHeight, TKeyDescr Run) {
    if (Run.StartPos < 0 || Run.EndPos == MaxInt || Run.Layer == LayerSelection ||
        Run.Layer == LayerTab || !ClipToStretch(Run, Part.From, Part.End)) {
        return;
    }
    Canvas.SetFontColor(Run.KeyColor);
    const TPoint first = View.PosFromChar(Run.StartPos);
    const TPoint last = View.PosFromChar(Run.EndPos);
    if (last.Y > first.Y) {
        DrawAcrossRows(View, Canvas, Part, Run, first, last);
    } else {
        DrawOneRow(Canvas, Look, Part, LineHeight, Run, first);
    }
    Canvas.SetFontColor(Look.Color);
}

// A run over several rows (word wrap makes rows of one paragraph) is drawn row by row, plainly
// in its colour. The walk stops at a row above the client area.
void KeyPainter::DrawAcrossRows(const EditView& View, KeyCanvas& Canvas, const Stretch& Part,
                                const TKeyDescr& Run, TPoint First, TPoint Last) {
    std::int32_t line = View.LineFromChar(Run.StartPos);
    const std::int32_t firstRowStart = View.LineIndex(line);
    const std::int32_t firstRowEnd = firstRowStart + View.LineLength(firstRowStart);
    DrawText(Canvas, Part, First, Run.StartPos, firstRowEnd - Run.StartPos);
    while (true) {
        const std::int32_t rowStart = View.LineIndex(++line);
        if (rowStart < 0) {
            return;
        }
        const TPoint at = View.PosFromChar(rowStart);
        if (at.Y < 0) {
            return;
        }
        const std::int32_t rowEnd = rowStart + View.LineLength(rowStart);
        if (at.Y >= Last.Y) {
            DrawText(Canvas, Part, at, rowStart, std::min(Run.EndPos + 1, rowEnd) - rowStart);
            return;
        }
        DrawText(Canvas, Part, at, rowStart, rowEnd - rowStart);
    }
}

void KeyPainter::DrawOneRow(KeyCanvas& Canvas, const MemoLook& Look, const Stretch& Part,
                            std::int32_t LineHeight, const TKeyDescr& Run, TPoint At) {
    std::int32_t count = Run.EndPos - Run.StartPos + 1;
    if (Run.IsKeyword && OnDrawKey) {
        const std::string_view key = TextAt(Part, Run.StartPos, count);
        const TRect box{At.X, At.Y, At.X + Canvas.TextWidth(key), At.Y + LineHeight};
        OnDrawKey(Canvas, key, box, Look.FontColor);
    } else if (Run.Layer == LayerMarker) {
        Canvas.SetBrushColor(Run.KeyColor);
        DrawText(Canvas, Part, At, Run.StartPos, count);
        Canvas.SetBrushColor(Look.Color);
    } else if (Run.Layer == LayerHotSpotText) {
        const bool underline = Canvas.Underline();
        Canvas.SetUnderline(underline || hotSpot_.Underlined);
        DrawText(Canvas, Part, At, Run.StartPos, count);
        Canvas.SetUnderline(underline);
    } else {
        if (count > 1 && TextAt(Part, Run.StartPos, count).ends_with("\r\n")) {
            count -= 2;
        }
        DrawText(Canvas, Part, At, Run.StartPos, count);
    }
}

void KeyPainter::DrawText(KeyCanvas& Canvas, const Stretch& Part, TPoint At, std::int32_t Pos,
                          std::int32_t Count) {
    if (Count > 0) {
        Canvas.DrawMemoText(At, Pos, TextAt(Part, Pos, Count));
    }
}

// The copied text of positions Pos to Pos + Count, cut to the painted stretch.
std::string_view KeyPainter::TextAt(const Stretch& Part, std::int32_t Pos,
                                    std::int32_t Count) const {
    const std::int32_t from = std::clamp(Pos, Part.BufBase, Part.End);
    const std::int32_t to = std::clamp(Pos + Count, from, Part.End);
    return {textBuf_.data() + (from - Part.BufBase), static_cast<std::size_t>(to - from)};
}

bool KeyPainter::CaretLineOnlyAfterChange(const EditView& View) {
    if (RedrawAlways) {
        return false;
    }
    const std::int32_t lines = View.LineCount();
    const std::int32_t lastStart = lines > 0 ? View.LineIndex(lines - 1) : 0;
    const std::int32_t textEnd = lines > 0 ? lastStart + View.LineLength(lastStart) : 0;
    const bool caretLineOnly = lines == lastLineCount_ && textEnd == lastTextEnd_ + 1;
    lastLineCount_ = lines;
    lastTextEnd_ = textEnd;
    return caretLineOnly;
}

}  // namespace colmemo
