// SPDX-License-Identifier: GPL-3.0-or-later
// A page pane whose long lines are held as blocks joined by soft breaks edits as a plain
// QPlainTextEdit holding each line as one block: random edit scripts on lines of 5,000 to 200,000
// characters, and the scripts they once diverged in, kept as rows of a table. The number of
// random scripts comes from SCRIBOLT_EDIT_SCRIPTS (a few by default, many in CI), the first seed
// from SCRIBOLT_EDIT_SEED; a script that diverges is reported with its seed and its shortest
// diverging form, ready to become a row.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "tests/colmemo/PanePair.h"
#include "tests/support/CpuTime.h"
#include "tests/support/RowName.h"

namespace colmemo::memotest {
namespace {

int FromEnvironment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : otherwise;
}

// Runs a script drawn from `seed` step by step; the steps taken, and the run.
std::pair<std::vector<Step>, ScriptRun> RandomScript(std::uint32_t seed, const QString& page) {
    std::mt19937 random(seed);
    PanePair panes(page);
    std::vector<Step> steps;
    for (int n = 10 + int(random() % 21); n > 0; --n) {
        steps.push_back(NextStep(random, panes.TextLength(), panes.SoftBreakOffsets()));
        std::string what = panes.Apply(steps.back());
        if (!what.empty()) {
            return {steps, {int(steps.size()) - 1, std::move(what)}};
        }
    }
    return {steps, {}};
}

TEST(LongLineEditScripts, RandomScriptsEditAsAPlainEditorDoes) {
    const int scripts = FromEnvironment("SCRIBOLT_EDIT_SCRIPTS", 10);
    const auto first = std::uint32_t(FromEnvironment("SCRIBOLT_EDIT_SEED", 1));
    const double start = scribolt::testing::ThreadCpuSeconds();
    long steps = 0;
    int diverged = 0;
    for (std::uint32_t seed = first; seed < first + std::uint32_t(scripts); ++seed) {
        const QString page = PageOf(seed);
        auto [taken, run] = RandomScript(seed, page);
        steps += long(taken.size());
        if (run.divergedAt >= 0) {
            ++diverged;
            ADD_FAILURE() << "seed " << seed << ": after step " << run.divergedAt + 1 << ": "
                          << run.what << "\nshortest script:\n"
                          << SourceOf(Reduced(page, taken));
        }
    }
    std::printf("%d edit scripts, %ld steps, %d diverged, %.1f s of processor time\n", scripts,
                steps, diverged, scribolt::testing::ThreadCpuSeconds() - start);
}

// A script that once diverged: the page drawn from a seed and the steps taken in it.
struct Script {
    const char* name;
    std::uint32_t page;
    std::vector<Step> steps;
};

const Script kScripts[] = {
    {"DeleteAfterAHardCutInAFlagRun",
     1,
     {SelectStep(115998, false, 145412, true), KeyStep(Qt::Key_Home), KeyStep(Qt::Key_Delete)}},
    {"LeftAfterAHardCutInAFlagRun",
     30,
     {SelectStep(182271, true, 182287, true), KeyStep(Qt::Key_Home), KeyStep(Qt::Key_Left)}},
    {"WordLeftWithASelectionInALongWord",
     2,
     {SelectStep(9900, true, 8222, true), KeyStep(Qt::Key_Left, kCtrl)}},
    {"WordRightAcrossSeveralBlocks", 3, {PlaceStep(31414, false), KeyStep(Qt::Key_Right, kCtrl)}},
    {"WordRightWithASelection",
     4,
     {SelectStep(112872, true, 112860, false), KeyStep(Qt::Key_Right, kCtrl)}},
    {"WordRightJustAfterASoftBreak", 6, {PlaceStep(115822, true), KeyStep(Qt::Key_Right, kCtrl)}},
    {"SelectWordsOnPastASoftBreak",
     19,
     {PlaceStep(4125, false), KeyStep(Qt::Key_Right, kCtrlShift)}},
    {"SelectWordsBackThenMoveOn",
     22,
     {PlaceStep(58837, true), KeyStep(Qt::Key_Left, kCtrlShift), KeyStep(Qt::Key_Right, kCtrl)}},
    {"DeleteAWordJustAfterASoftBreak",
     13,
     {PlaceStep(10452, true), KeyStep(Qt::Key_Delete, kCtrl)}},
    {"DeleteAWordBackOverSeveralBlocks",
     15,
     {PlaceStep(36547, false), KeyStep(Qt::Key_Backspace, kCtrl)}},
    {"PasteNothingOverASelectionFromASoftBreak",
     2,
     {ClipStep(QString()), SelectStep(8220, true, 8230, false), KeyStep(Qt::Key_V, kCtrl)}},
    {"CopyFromJustAfterASoftBreak",
     2,
     {SelectStep(8220, true, 8230, false), KeyStep(Qt::Key_C, kCtrl)}},
    {"TypeAMarkJustAfterASoftBreak",
     2,
     {PlaceStep(8220, true), TypeStep(u"\x0301"), KeyStep(Qt::Key_Left), KeyStep(Qt::Key_Delete)}},
    {"TypeIntoAFlagRunThenDelete",
     11,
     {TypeStep(u"a>"), SelectStep(141112, false, 39865, false),
      TypeStep(u"\x0301\x00e9\xd83c\xdf0a"), KeyStep(Qt::Key_Delete)}},
    {"TypeIntoAFlagRunThenUndo",
     340,
     {PlaceStep(3785, true), TypeStep(u"aa"), KeyStep(Qt::Key_Z, kCtrl)}},
    {"TabIntoAFlagRunThenUndo",
     25,
     {KeyStep(Qt::Key_Delete), PlaceStep(40118, true), KeyStep(Qt::Key_Tab),
      KeyStep(Qt::Key_Z, kCtrl)}},
    {"BreakAllThenUndo",
     141,
     {KeyStep(Qt::Key_A, kCtrl), KeyStep(Qt::Key_Return), KeyStep(Qt::Key_Z, kCtrl)}},
    {"DeleteThenSelectBackAcrossAJoin",
     317,
     {SelectStep(18472, false, 45836, false), KeyStep(Qt::Key_Delete),
      SelectStep(26664, true, 26673, false), KeyStep(Qt::Key_Left, kShift)}},
    {"MarkAndPairsAfterASoftBreakThenUndo",
     114,
     {PlaceStep(87921, true), TypeStep(u"< <"), KeyStep(Qt::Key_Delete), PlaceStep(87924, true),
      TypeStep(u"\x0301\xd83c\xdf0a\xd83c\xdf0a"), KeyStep(Qt::Key_Z, kCtrl)}},

    {"TypeAfterALoneCharacterInAFlagRunThenUndo",
     1019,
     {PlaceStep(18467, false), TypeStep(u" \x00e9b"), KeyStep(Qt::Key_Z, kCtrl)}},
    {"BackspaceInAFlagRunThenUndo",
     1083,
     {PlaceStep(67637, false), KeyStep(Qt::Key_Backspace), KeyStep(Qt::Key_Z, kCtrl)}},
    {"BackspaceInAFlagRunAfterALargeDeleteThenUndo",
     1084,
     {SelectStep(53308, true, 40776, true), KeyStep(Qt::Key_Backspace), PlaceStep(57688, false),
      KeyStep(Qt::Key_Backspace), KeyStep(Qt::Key_Z, kCtrl)}},
    {"BackspaceAtARowStartInAFlagRunThenUndo",
     1164,
     {SelectStep(12320, true, 12314, false), KeyStep(Qt::Key_Home), KeyStep(Qt::Key_Backspace),
      KeyStep(Qt::Key_Z, kCtrl)}},
    {"DeleteFromTheMiddleOfAFlag", 1028, {PlaceStep(22836, false), KeyStep(Qt::Key_Delete)}},
    {"DeleteFromTheMiddleOfASurrogatePair",
     1071,
     {TypeStep(u"\x0301\x00a0"), PlaceStep(8201, true), KeyStep(Qt::Key_Delete)}},
    {"BackspaceAfterAMarkedSoftBreak",
     1181,
     {TypeStep(u"b\x0301"), KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Return, kShift),
      TypeStep(u"< \x00e9"), SelectStep(147107, true, 147107, false), KeyStep(Qt::Key_Backspace)}},
    {"WordDeletesAndUndosThenBackspaceOverAJoin",
     1114,
     {KeyStep(Qt::Key_Delete, kCtrl), KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Delete, kCtrl),
      KeyStep(Qt::Key_Z, kCtrl), KeyStep(Qt::Key_Z, kCtrl), KeyStep(Qt::Key_Backspace),
      SelectStep(32776, false, 32777, true), KeyStep(Qt::Key_Backspace, kCtrl)}},
    // The text layout leaves the first flag half after a pictograph alone and pairs from the
    // second: a step in the run reads the code point before it.
    {"SelectLeftInAFlagRunAfterAPictograph",
     239,
     {PlaceStep(11665, true), KeyStep(Qt::Key_Left, kShift)}},
    {"LeftInAFlagRunAfterAPictograph", 1947, {PlaceStep(22589, true), KeyStep(Qt::Key_Left)}},
    {"DeleteInAFlagRunAfterAPictograph", 1683, {PlaceStep(13314, true), KeyStep(Qt::Key_Delete)}},
    {"RightInAFlagRun", 10149, {PlaceStep(38475, false), KeyStep(Qt::Key_Right)}},
    {"LeftJustAfterASoftBreakInAFlagRun", 10255, {PlaceStep(4124, true), KeyStep(Qt::Key_Left)}},
    {"DeleteFromTheSecondHalfOfAPairInAFlagRun",
     1289,
     {PlaceStep(6529, true), TypeStep(u"b>\xd83c\xdf0a"), SelectStep(16509, false, 16505, true),
      KeyStep(Qt::Key_Right), KeyStep(Qt::Key_Delete)}},
    // Erasures on both sides of a soft break are one undo step, as Qt joins them in one block.
    {"DeletesOverASoftBreakThenUndo",
     20023,
     {PlaceStep(27563, false), KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Delete),
      KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Z, kCtrl)}},
    {"BackspaceThenDeleteAtASoftBreakThenUndo",
     1860,
     {SelectStep(8218, false, 8207, true), KeyStep(Qt::Key_Delete, kCtrl),
      KeyStep(Qt::Key_Z, kCtrl), KeyStep(Qt::Key_Backspace), KeyStep(Qt::Key_Delete),
      KeyStep(Qt::Key_Z, kCtrl)}},
    // A key that erases the last character of a block takes out its soft break in the key's
    // own undo step (page 2 holds soft breaks at 4125 and 8222).
    {"DeleteTheLastCharacterOfABlockThenUndoAndRedo",
     2,
     {SelectStep(4125, true, 8221, false), KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Delete),
      KeyStep(Qt::Key_Z, kCtrl), KeyStep(Qt::Key_Z, kCtrlShift)}},
    {"BackspaceTheLastCharacterOfABlockThenUndoAndRedo",
     2,
     {SelectStep(4126, true, 8222, false), KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Backspace),
      KeyStep(Qt::Key_Z, kCtrl), KeyStep(Qt::Key_Z, kCtrlShift)}},
    // Backspace over a typed character, then Delete: Qt keeps them apart, the characters not
    // following each other in its store of text, and so does the pane.
    {"BackspaceOverTypedTextThenDeleteThenUndo",
     14,
     {SelectStep(129622, false, 129607, false), TypeStep(u"b"), KeyStep(Qt::Key_Backspace),
      KeyStep(Qt::Key_Delete), KeyStep(Qt::Key_Z, kCtrl)}},
    // Text typed on after an edit whose blocks were cut anew joins the edit's undo step.
    {"TypeOverALargeSelectionThenUndo",
     20177,
     {TypeStep(u">\x00e9\xd83c\xdf0a"), SelectStep(22750, false, 92238, true),
      TypeStep(u"bb\x00e9"), KeyStep(Qt::Key_Z, kCtrl)}},
    {"TypeAfterALongPasteThenUndo",
     1975,
     {ClipStep(QStringLiteral("<b>long paste</b> ").repeated(600)), KeyStep(Qt::Key_V, kCtrl),
      TypeStep(u"<"), KeyStep(Qt::Key_Z, kCtrl)}},
    // Typed after moving back into a long paste: a step of its own, as Qt joins typing to an
    // insertion only at its end.
    {"TypeAfterMovingBackIntoALongPasteThenUndo",
     10376,
     {SelectStep(186304, true, 135152, false), KeyStep(Qt::Key_X, kCtrl), KeyStep(Qt::Key_V, kCtrl),
      KeyStep(Qt::Key_Left), TypeStep(u">\x00e9"), KeyStep(Qt::Key_Z, kCtrl)}},
    // Typing that makes a block too long: the re-cut joins the typed run's undo step.
    {"TypeUntilARecutThenUndo",
     390,
     {KeyStep(Qt::Key_Delete), SelectStep(122122, false, 90597, true), KeyStep(Qt::Key_Backspace),
      TypeStep(u"b\x00e9\xd83c\xdf0a"), KeyStep(Qt::Key_Z, kCtrl)}},

};

void PrintTo(const Script& script, std::ostream* out) {
    *out << script.name;
}

class LongLineEditTable : public ::testing::TestWithParam<Script> {};

TEST_P(LongLineEditTable, EditsAsAPlainEditorDoes) {
    const ScriptRun run = RunSteps(PageOf(GetParam().page), GetParam().steps);
    EXPECT_EQ(run.divergedAt, -1) << run.what;
}

INSTANTIATE_TEST_SUITE_P(Scripts, LongLineEditTable, ::testing::ValuesIn(kScripts),
                         scribolt::testing::RowName{});

}  // namespace
}  // namespace colmemo::memotest
