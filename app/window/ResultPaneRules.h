// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColMemo/core/ColorRules.h"

namespace scribolt {

// Appends the page pane's three colour rules: HTML tags from "<" to ">" in a rule's default red,
// and the maker's name in navy, in mixed case and in capitals. The mixed-case rule lies on a higher
// layer (ZOrder) than the tags, so the name shows inside a tag; the capitals rule shares the tags'
// layer and wins there by coming after the tag rule. The lists are filled in place; the first
// CompileAll builds the tables from them.
void AddResultPaneRules(colmemo::TDrawRules& rules);

}  // namespace scribolt
