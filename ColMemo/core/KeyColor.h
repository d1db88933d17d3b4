// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "ColMemo/core/Colors.h"

namespace colmemo {

// The colour written after a key in a rule's list lines: one of the 16 basic HTML colour
// names in any case, or a hexadecimal RRGGBB value written bare or with "#" and/or "$".
// Only the first 10 characters (after trimming blanks) count. Anything unreadable is white,
// silently, so a typo in a rule never stops the painting.
TColor ParseKeyColor(std::string_view Text);

}  // namespace colmemo
