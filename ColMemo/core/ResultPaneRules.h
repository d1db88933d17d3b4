#pragma once

#include "ColMemo/core/ColorRules.h"

namespace colmemo {

// Appends the result pane's three rules as its form declares them: HTML tags red from "<"
// to ">", and the maker's name navy in mixed case and in capitals. The name rule in mixed
// case ranks above the tags so the name shows inside a tag; the capitals rule wins there by
// coming after the tag rule. Lists are filled in place, as form loading fills them, so the
// tables are built by the first CompileAll.
void AddResultPaneRules(TDrawRules& Rules);

}  // namespace colmemo
