// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColMemo/core/ColorRules.h"

namespace colmemo {

// Rules as a page editor sets them, for the component's own tests: tags from "<" to ">" in the
// default red; a name in navy on a higher layer, so that it shows inside a tag; the name in
// capitals on the tags' layer, where it wins by coming after them.
inline void AddPageLikeRules(TDrawRules& rules) {
    rules.Add().KeyBegEndLst().push_back("<;>");
    TColorRule& name = rules.Add();
    name.ZOrder = 1;
    name.DefKeyColor = clNavy;
    name.KeyBegEndLst().push_back("Quo;rvel");
    TColorRule& nameInCapitals = rules.Add();
    nameInCapitals.DefKeyColor = clNavy;
    nameInCapitals.KeyBegEndLst().push_back("QUO;RVEL");
}

}  // namespace colmemo
