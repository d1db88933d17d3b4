// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hot spots: text between two marker characters on one row, drawn as a link and clickable.

#include <string>

#include "ColMemo/core/Colors.h"
#include "ColMemo/core/EditView.h"
#include "ColMemo/core/Persistent.h"

namespace colmemo {

class THotSpot : public TPersistent {
public:
    std::string_view ClassName() const override { return "THotSpot"; }

    // Copies the six settings of another THotSpot; any other source is refused.
    void Assign(const TPersistent& Source) override;

    char BeginChar = 30;  // character 0 switches marking off
    char EndChar = 31;    // may equal BeginChar
    TColor Color = clBlue;
    TColor MarkerColor = clWindow;  // on the memo's own background the markers vanish
    bool Active = false;
    bool Underlined = true;
};

// The hot-spot test at a client point: looking only right of the character under the point,
// within its row, the point is inside when an end marker comes before any begin marker (or the
// two markers are the same character). When inside and Text is given, it receives the hot
// spot's text: the row's text from the last begin marker left of the point to the end marker.
bool HotSpotAt(const EditView& View, const THotSpot& HotSpot, TPoint Point,
               std::string* Text = nullptr);

}  // namespace colmemo
