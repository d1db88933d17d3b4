// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/ResultPaneRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/colmemo_core/ScanHelpers.h"

namespace scribolt {
namespace {

using colmemo::clNavy;
using colmemo::clRed;
using colmemo::TKeyDescr;

// Runs the result pane's colour rules over a short page and compares the stretches they mark. The
// rules are added, compiled and then applied in turn to the same text.
TEST(ResultPaneRulesTest, ColourTagsRedAndTheMakersNameNavy) {
    colmemo::TDrawRules rules(nullptr);
    AddResultPaneRules(rules);
    ASSERT_EQ(rules.Count(), 3);
    rules.CompileAll();

    // "<p>Quorvel <b>QUORVEL</b></p>": tags at 0, 11, 21, 25; the name at 3 and 14.
    const colmemo::PaintedText page("<p>Quorvel <b>QUORVEL</b></p>");
    colmemo::TKeyDescrList list;
    std::int32_t index = 0;
    // Each rule starts storing at the index the one before it returned, so results stand in rule
    // order, not text order. Ends are inclusive: the seven letters from 3 end at 9.
    for (std::int32_t i = 0; i < rules.Count(); ++i) {
        index = rules.Items(i).FindKeys(index, page.Text(), page.Text(), page.Limit(), list);
    }
    EXPECT_THAT(colmemo::Recorded(list, 0, index),
                testing::ElementsAre(
                    TKeyDescr{0, 2, clRed, 0, false}, TKeyDescr{11, 13, clRed, 0, false},
                    TKeyDescr{21, 24, clRed, 0, false}, TKeyDescr{25, 28, clRed, 0, false},
                    TKeyDescr{3, 9, clNavy, 1, false}, TKeyDescr{14, 20, clNavy, 0, false}));
}

}  // namespace
}  // namespace scribolt
