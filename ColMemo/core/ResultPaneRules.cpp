// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/ResultPaneRules.h"

namespace colmemo {

void AddResultPaneRules(TDrawRules& Rules) {
    TColorRule& tags = Rules.Add();
    // The semicolon parts the begin key from the end key, here "<" and ">". No colour is set, so
    // the rule's default applies.
    tags.KeyBegEndLst().push_back("<;>");

    TColorRule& name = Rules.Add();
    name.ZOrder = 1;
    name.DefKeyColor = clNavy;
    name.KeyBegEndLst().push_back("Quo;rvel");

    TColorRule& nameInCapitals = Rules.Add();
    nameInCapitals.DefKeyColor = clNavy;
    nameInCapitals.KeyBegEndLst().push_back("QUO;RVEL");
}

}  // namespace colmemo
