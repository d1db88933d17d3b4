// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/HotSpot.h"

#include <algorithm>
#include <string_view>

namespace colmemo {

// Copies hot-spot settings between objects and tests whether a client point falls in marked text.
// The test turns the point into a row and column, fetches that row alone and searches it for the
// markers, so a pair split over two rows never matches.
void THotSpot::Assign(const TPersistent& Source) {
    const auto* other = dynamic_cast<const THotSpot*>(&Source);
    if (other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    BeginChar = other->BeginChar;
    EndChar = other->EndChar;
    Color = other->Color;
    MarkerColor = other->MarkerColor;
    Active = other->Active;
    Underlined = other->Underlined;
}

namespace {

// Gives one byte per character, so an index here is a column; a missing row gives an empty string,
// which holds no marker.
std::string RowText(const EditView& View, std::int32_t Line) {
    const std::int32_t start = View.LineIndex(Line);
    if (start < 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(std::max(View.LineLength(start), 0)), '\0');
    View.CopyText(start, static_cast<std::int32_t>(text.size()), text.data());
    return text;
}

}  // namespace

bool HotSpotAt(const EditView& View, const THotSpot& HotSpot, TPoint Point, std::string* Text) {
    const TCharAtPoint at = View.CharFromPos(Point);
    const std::string row = RowText(View, at.Line);
    const std::string_view rowView = row;
    // A point left of or past the row's text gives the whole or an empty rest, never an error.
    const std::size_t column = static_cast<std::size_t>(std::clamp<std::int32_t>(
        at.Char - std::max(View.LineIndex(at.Line), 0), 0, static_cast<std::int32_t>(row.size())));
    const std::string_view rest = rowView.substr(column);
    const std::size_t end = rest.find(HotSpot.EndChar);
    const std::size_t begin = rest.find(HotSpot.BeginChar);
    // With '<' and '>' as markers, column 5 of "go <site> now" leaves "ite> now": end is 3 and
    // begin is npos, so inside. Column 3, the '<' itself, is outside.
    const bool inside =
        end != std::string_view::npos &&
        (begin == std::string_view::npos || begin > end || HotSpot.BeginChar == HotSpot.EndChar);
    if (inside && Text != nullptr) {
        std::string_view before = rowView.substr(0, column);
        const std::size_t lastBegin = before.rfind(HotSpot.BeginChar);
        // Without a begin marker to the left, the text starts at the row's start.
        if (lastBegin != std::string_view::npos) {
            before.remove_prefix(lastBegin + 1);
        }
        *Text = std::string(before).append(rest.substr(0, end));
    }
    return inside;
}

}  // namespace colmemo
