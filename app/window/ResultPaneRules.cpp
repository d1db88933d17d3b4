// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/ResultPaneRules.h"

namespace scribolt {

using colmemo::clNavy;
using colmemo::TColorRule;

// Appends three colour rules to the caller's list, each with one pair of begin and end marks, in
// an order that decides which wins on a shared layer.
void AddResultPaneRules(colmemo::TDrawRules& rules) {
    TColorRule& tags = rules.Add();
    tags.KeyBegEndLst().push_back("<;>");

    TColorRule& name = rules.Add();
    name.ZOrder = 1;
    name.DefKeyColor = clNavy;
    // The semicolon parts the begin mark "Quo" from the end mark "rvel".
    name.KeyBegEndLst().push_back("Quo;rvel");

    TColorRule& nameInCapitals = rules.Add();
    nameInCapitals.DefKeyColor = clNavy;
    nameInCapitals.KeyBegEndLst().push_back("QUO;RVEL");
}

}  // namespace scribolt
