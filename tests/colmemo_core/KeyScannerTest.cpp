// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "ColMemo/core/ColorRules.h"
#include "PageLikeRules.h"
#include "ScanHelpers.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

using Span = std::pair<std::int32_t, std::int32_t>;

// Drops colour, layer and flag so that tables can compare positions alone. Ends are inclusive: {2,
// 4} covers three characters.
std::vector<Span> Spans(const std::vector<TKeyDescr>& ranges) {
    std::vector<Span> spans;
    for (const TKeyDescr& range : ranges) {
        spans.emplace_back(range.StartPos, range.EndPos);
    }
    return spans;
}

// One scan and the ranges it should record, in recording order. The last three members default to
// a case-blind, whole-word scan from the start of the text.
struct ScanCase {
    std::string name;
    TKeyDrawingType kind;
    TStrings lines;
    std::string text;
    std::vector<Span> expected;
    std::int32_t from = 0;
    bool keyCase = false;
    bool partWord = false;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, FindsTheRanges) {
    const ScanCase& c = GetParam();
    TColorRule rule;
    rule.KeyDrawingType = c.kind;
    rule.KeyCase = c.keyCase;
    rule.PartWord = c.partWord;
    // All three lists get the same lines, so a table row needs only one list whatever its kind is.
    rule.Keywords() = c.lines;
    rule.KeyBegEndLst() = c.lines;
    rule.KeyLineEndLst() = c.lines;
    // The lists were filled through references, so the rule is compiled after the last change and
    // before the scan.
    rule.Compile();
    const ScanResult result = Scan(rule, c.text, c.from);
    EXPECT_EQ(Spans(result.ranges), c.expected);
    // The returned index is one past the last record written, which equals the number of ranges
    // here.
    EXPECT_EQ(result.next, static_cast<std::int32_t>(c.expected.size()));
}

// The three characters of "end" start at 0, 4, 12, 17 and 22. As whole words the tests expect
// those after '_' and '9' but not the one after '@', which counts as a letter here.
const std::string kEndText = "End endif x_end @end 9end";
const std::string kLongWord(40, 'w');

INSTANTIATE_TEST_SUITE_P(
    BeginEnd, ScanTest,
    testing::Values(
        ScanCase{"unterminated_begin_gives_nothing", dtBeginEnd, {"[;]"}, "a [b] c [d", {{2, 4}}},
        ScanCase{"equal_begins_first_record_wins", dtBeginEnd, {"ab;x", "a;y"}, "abcxy", {{0, 3}}},
        ScanCase{"equal_begins_in_reverse_order", dtBeginEnd, {"a;y", "ab;x"}, "abcxy", {{0, 4}}},
        ScanCase{"end_key_looked_for_after_the_begin_start",
                 dtBeginEnd,
                 {"';'"},
                 "'a' 'b'",
                 {{0, 2}, {4, 6}}},
        ScanCase{"end_key_inside_the_begin_key", dtBeginEnd, {"/*;*/"}, "/*/", {{0, 2}}},
        ScanCase{"empty_end_key_stops_the_scan", dtBeginEnd, {"x;", "<;>"}, "<a> x <b>", {{0, 2}}},
        ScanCase{
            "next_begin_after_the_end_key_start", dtBeginEnd, {"<;>"}, "<a><b>", {{0, 2}, {3, 5}}},
        ScanCase{"two_pairs_interleaved",
                 dtBeginEnd,
                 {"<;>", "[;]"},
                 "<a> [b] <c> [d]",
                 {{0, 2}, {4, 6}, {8, 10}, {12, 14}}},
        ScanCase{"a_later_key_overtaken_is_found_again",
                 dtBeginEnd,
                 {"<;>", "b;c"},
                 "b<c> b c",
                 {{0, 2}, {5, 7}}},
        ScanCase{"nothing_before_from", dtBeginEnd, {"<;>"}, "<a> <b>", {{4, 6}}, 1},
        ScanCase{"no_keys", dtBeginEnd, {}, "<a>", {}}),
    scribolt::testing::RowName());

// Ranges stop just before CR LF, or at the last character when none follows: in "a // b\r\nc // d"
// the break at 6 ends the first range at 5. A CR or LF alone does not end one. The line ";;"
// matches the single ';' at 2, ahead of the "//" at 6.
INSTANTIATE_TEST_SUITE_P(
    BeginLineEnd, ScanTest,
    testing::Values(
        ScanCase{"to_the_line_break_and_to_the_end",
                 dtBeginLineEnd,
                 {"//"},
                 "a // b\r\nc // d",
                 {{2, 5}, {10, 13}}},
        ScanCase{
            "one_range_per_line", dtBeginLineEnd, {"//"}, "// a // b\r\n//", {{0, 8}, {11, 12}}},
        ScanCase{"key_ending_the_text", dtBeginLineEnd, {"rem"}, "x rem", {{2, 4}}},
        ScanCase{"lone_cr_is_no_line_break", dtBeginLineEnd, {"#"}, "#a\rb\nc", {{0, 5}}},
        ScanCase{"leftmost_key_wins", dtBeginLineEnd, {"//", ";;"}, "a ; b // c\r\n", {{2, 9}}}),
    scribolt::testing::RowName());

// Ranges come grouped by keyword, not sorted by position, so different keywords may overlap:
// "endif" gives {0, 2} and then {0, 4}. One keyword's own matches do not overlap, and "aa" in
// "aaaa" gives only {0, 1} and {2, 3}. The character before the starting point matters only with
// case: from 1 in "xend" the case-blind scan finds the word, while the scan with case sees the 'x'
// and rejects it.
INSTANTIATE_TEST_SUITE_P(
    KeyShow, ScanTest,
    testing::Values(
        ScanCase{
            "whole_words_any_case", dtKeyShow, {"end"}, kEndText, {{0, 2}, {12, 14}, {22, 24}}},
        ScanCase{"part_words",
                 dtKeyShow,
                 {"end"},
                 kEndText,
                 {{0, 2}, {4, 6}, {12, 14}, {17, 19}, {22, 24}},
                 0,
                 false,
                 true},
        ScanCase{"with_case", dtKeyShow, {"end"}, kEndText, {{12, 14}, {22, 24}}, 0, true},
        ScanCase{"grouped_by_keyword_and_overlapping",
                 dtKeyShow,
                 {"end", "endif"},
                 "endif",
                 {{0, 2}, {0, 4}},
                 0,
                 false,
                 true},
        ScanCase{"occurrences_of_one_word_never_overlap",
                 dtKeyShow,
                 {"aa"},
                 "aaaa",
                 {{0, 1}, {2, 3}},
                 0,
                 false,
                 true},
        ScanCase{"case_blind_copy_starts_clean_at_from", dtKeyShow, {"end"}, "xend", {{1, 3}}, 1},
        ScanCase{
            "with_case_the_letter_before_from_counts", dtKeyShow, {"end"}, "xend", {}, 1, true},
        ScanCase{
            "with_case_a_non_letter_before_from", dtKeyShow, {"end"}, "_end", {{1, 3}}, 1, true},
        ScanCase{"upper_case_letters_past_z_are_not_word_letters",
                 dtKeyShow,
                 {"end"},
                 "[end]",
                 {{1, 3}}},
        ScanCase{"star_in_a_keyword", dtKeyShow, {"a*b"}, "x a*b", {{2, 4}}},
        ScanCase{"keyword_longer_than_31_searched_whole",
                 dtKeyShow,
                 {kLongWord},
                 "." + kLongWord,
                 {{1, 40}}},
        ScanCase{"long_keyword_prefix_alone_not_found",
                 dtKeyShow,
                 {kLongWord},
                 kLongWord.substr(0, 31),
                 {}},
        ScanCase{"no_keywords", dtKeyShow, {}, "anything", {}}),
    scribolt::testing::RowName());

TEST(KeyShowTest, RecordsTheColourOfEachWordAsAKeywordOnTheRulesLayer) {
    TColorRule rule;
    rule.KeyDrawingType = dtKeyShow;
    rule.ZOrder = 4;
    rule.SetKeywords({"if;navy", "then"});
    // The colour after the semicolon goes into the record, and "then", which names none, gets
    // clRed. Layer 4 comes from ZOrder, and the final true marks a keyword.
    EXPECT_THAT(
        Scan(rule, "if x then").ranges,
        testing::ElementsAre(TKeyDescr{0, 1, clNavy, 4, true}, TKeyDescr{5, 8, clRed, 4, true}));
}

TEST(KeyShowTest, UpperCaseBufferOnlyGrows) {
    TColorRule rule;
    rule.KeyDrawingType = dtKeyShow;
    rule.SetKeywords({"end"});
    const std::string longText(50, 'x');
    Scan(rule, longText);
    EXPECT_EQ(rule.UpperTextLen(), 50);
    // The shorter text leaves old characters behind it in the buffer. Were they read, the 'X'
    // after "END" would make it part of a longer word and the match would be lost.
    EXPECT_EQ(Spans(Scan(rule, "end").ranges), (std::vector<Span>{{0, 2}}));
    EXPECT_EQ(rule.UpperTextLen(), 50);
    Scan(rule, longText + "1234");
    EXPECT_EQ(rule.UpperTextLen(), 54);
}

// The painter cuts the text at the end of the painted stretch; PaintedText makes the
// buffer end there, so the sanitizer build also proves nothing past it is read.
struct LimitCase {
    std::string name;
    TKeyDrawingType kind;
    TStrings lines;
    std::vector<Span> expected;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class LimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, NoSearchSeesPastTheLimit) {
    const std::string text = "<a> end <b> // x\r\n";
    TColorRule rule;
    rule.KeyDrawingType = GetParam().kind;
    rule.PartWord = true;
    // One list serves all three kinds, as in ScanTest; the chain assigns from right to left.
    rule.Keywords() = rule.KeyBegEndLst() = rule.KeyLineEndLst() = GetParam().lines;
    rule.Compile();

    const PaintedText painted(text, 6);  // "<a> en"
    TKeyDescrList list;
    std::int32_t next = rule.FindKeys(0, painted.Text(), painted.Text(), painted.Limit(), list);
    EXPECT_EQ(Spans(Recorded(list, 0, next)), GetParam().expected);

    // Without the NUL the limit alone bounds the searches: a buffer of exactly 6 characters.
    const auto unterminated = std::make_unique<char[]>(6);
    std::memcpy(unterminated.get(), text.data(), 6);
    // Recording starts again at index 0, so the second run overwrites the first one's records, and
    // next bounds what is compared.
    next = rule.FindKeys(0, unterminated.get(), unterminated.get(), 6, list);
    EXPECT_EQ(Spans(Recorded(list, 0, next)), GetParam().expected);
}

// In "<a> en" the begin key 'e' at 4 has its 'd' past the limit, so "e;d" gives nothing. The
// line-end rule instead runs to the last visible character, 5. "end" is cut short and not found,
// while "e" still matches at 4.
INSTANTIATE_TEST_SUITE_P(
    Table, LimitTest,
    testing::Values(LimitCase{"begin_end", dtBeginEnd, {"<;>", "e;d"}, {{0, 2}}},
                    LimitCase{"line_end_runs_to_the_limit", dtBeginLineEnd, {"e"}, {{4, 5}}},
                    LimitCase{"keyword_cut_by_the_limit", dtKeyShow, {"end", "e"}, {{4, 4}}}),
    scribolt::testing::RowName());

// A handler-drawn rule on layer 3 that belongs to a memo whose draw buffer holds two records.
class DrawEventTest : public testing::Test {
protected:
    DrawEventTest() : rules_(&memo_), rule_(rules_.Add()) {
        rule_.KeyDrawingType = dtEventDraw;
        rule_.ZOrder = 3;
        memo_.SetColorLimMax(2);
    }

    // Starting at 100 in 120 blanks leaves 20 characters for the handler and makes a missing
    // offset show up in the results.
    ScanResult ScanFrom100() { return Scan(rule_, std::string(120, ' '), 100); }

    // Members are built in this order and destroyed in reverse: rules_ takes the address of memo_,
    // and rule_ refers to an element of rules_.
    MemoState memo_;
    TDrawRules rules_;
    TColorRule& rule_;
};

TEST_F(DrawEventTest, MovesTheHandlersRangesToFromAndFillsInTheLayer) {
    std::string textAtFromPos;
    TColorRule* seenSender = nullptr;
    memo_.SetOnDraw([&](TColorRule& sender, const char* fromPos, std::span<TKeyDescr> a,
                        std::int32_t& itemsCount) {
        seenSender = &sender;
        // Copies up to the NUL, so the later comparison also checks where the text ends.
        textAtFromPos = fromPos;
        EXPECT_EQ(a.size(), 2u);
        // Two contrasting records: the first leaves its layer at 0 and sets the keyword flag, the
        // second names a layer of its own.
        a[0] = {0, 3, clBlue, 0, true};
        a[1] = {5, 5, clNavy, 9, false};
        itemsCount = 2;
    });
    const ScanResult result = ScanFrom100();
    // Positions move by 100. Layer 0 is replaced by the rule's 3 while layer 9 stays, and the
    // keyword flag set by the handler is cleared.
    EXPECT_THAT(result.ranges, testing::ElementsAre(TKeyDescr{100, 103, clBlue, 3, false},
                                                    TKeyDescr{105, 105, clNavy, 9, false}));
    EXPECT_EQ(seenSender, &rule_);
    EXPECT_EQ(textAtFromPos, std::string(20, ' ')) << "FromPos points at From";
    EXPECT_EQ(memo_.MinKeyPos(), 100);
    EXPECT_EQ(memo_.MaxKeyPos(), 105);
}

TEST_F(DrawEventTest, HandsTheHandlerAZeroedBuffer) {
    // Dirties a record first, so the check fails if the buffer is handed over as it was.
    memo_.DrawBuffer()[1] = {1, 2, 3, 4, true};
    memo_.SetOnDraw([](TColorRule&, const char*, std::span<TKeyDescr> a, std::int32_t&) {
        EXPECT_EQ(a[1], TKeyDescr{});
    });
    // The handler leaves its count alone, which must record nothing.
    EXPECT_EQ(ScanFrom100().next, 0);
}

struct CountCase {
    std::string name;
    std::int32_t itemsCount;
    std::int32_t expectedNext;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

// DrawEventTest is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DrawEventCountTest : public DrawEventTest, public testing::WithParamInterface<CountCase> {};

TEST_P(DrawEventCountTest, TakesNoMoreRecordsThanTheBufferHolds) {
    memo_.SetOnDraw([](TColorRule&, const char*, std::span<TKeyDescr> a, std::int32_t& itemsCount) {
        // Fills the whole buffer with valid records, so only the count decides how many are taken.
        for (TKeyDescr& record : a) {
            record = {1, 1, clBlue, 1, false};
        }
        itemsCount = GetParam().itemsCount;
    });
    EXPECT_EQ(ScanFrom100().next, GetParam().expectedNext);
}

// The count is held between 0 and the buffer's two records: -5 gives 0 and 1000 gives 2.
INSTANTIATE_TEST_SUITE_P(Table, DrawEventCountTest,
                         testing::Values(CountCase{"none", 0, 0}, CountCase{"negative", -5, 0},
                                         CountCase{"one", 1, 1}, CountCase{"all", 2, 2},
                                         CountCase{"above_ColorLimMax", 1000, 2}),
                         scribolt::testing::RowName());

TEST_F(DrawEventTest, TakesOnlyWhatTheBufferHoldsAfterTheHandler) {
    memo_.SetOnDraw(
        [&](TColorRule&, const char*, std::span<TKeyDescr> a, std::int32_t& itemsCount) {
            // Must come before SetColorLimMax, because the span still refers to the old buffer.
            a[0] = a[1] = {1, 1, clBlue, 1, false};
            memo_.SetColorLimMax(1);  // replaces the buffer under the scanner's feet
            memo_.DrawBuffer()[0] = {2, 2, clBlue, 1, false};
            itemsCount = 2;
        });
    // The count of 2 is cut to the new size of 1, and the record comes from the new buffer: 2 +
    // 100 = 102.
    EXPECT_THAT(ScanFrom100().ranges, testing::ElementsAre(TKeyDescr{102, 102, clBlue, 1, false}));
}

// Checks three separate reasons to record nothing: no handler, a buffer of size 0, and a rule
// without a memo. With no buffer the handler must not even be called, though it would report one
// item.
TEST_F(DrawEventTest, RecordsNothingWithoutHandlerOrBuffer) {
    EXPECT_EQ(ScanFrom100().next, 0) << "no handler";
    bool called = false;
    memo_.SetOnDraw([&](TColorRule&, const char*, std::span<TKeyDescr>, std::int32_t& itemsCount) {
        called = true;
        itemsCount = 1;
    });
    memo_.SetColorLimMax(0);
    EXPECT_EQ(ScanFrom100().next, 0) << "no buffer";
    EXPECT_FALSE(called);

    TColorRule orphan;
    orphan.KeyDrawingType = dtEventDraw;
    EXPECT_EQ(Scan(orphan, "text").next, 0) << "no memo";
}

// Three rules in a row, as the painter runs them, over a list that still holds records
// from an earlier paint.
TEST(RulesInARowTest, WriteConsecutiveRecordsAndWidenTheExtent) {
    MemoState memo;
    TDrawRules rules(&memo);
    AddPageLikeRules(rules);
    TColorRule& nothingFound = rules.Add();
    nothingFound.KeyBegEndLst() = {"{;}"};
    // Compiles once the last rule has its keys; the scans below rely on it.
    rules.CompileAll();

    TKeyDescrList list;
    const TKeyDescr stale{MaxInt, 0, 0, 0, false};
    // Ten old records are more than this run needs, so any growth of the list or write past the
    // final index shows up.
    for (std::int32_t i = 0; i < 10; ++i) {
        list.Put(i, stale);
    }
    const TKeyDescr memoRange{1, 1, clYellow, 254, false};
    // Takes record 0 and sets the extent to 1..1, so the first rule starts writing at index 1.
    std::int32_t index = RecordKeyRange(list, 0, memoRange, memo.KeyPosExtent());

    const PaintedText page("x <p>Quorvel</p> QUORVEL <br>");
    std::vector<std::int32_t> indexes{index};
    for (std::int32_t i = 0; i < rules.Count(); ++i) {
        // Each rule starts at the index the previous one returned, which keeps the records free of
        // gaps. The scan begins at position 2, after "x ".
        index = rules.Items(i).FindKeys(index, page.Text(), page.Text() + 2, page.Limit(), list);
        indexes.push_back(index);
    }
    // The first rule adds three records, the next two add one each, and the last finds nothing and
    // returns its index unchanged.
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{1, 4, 5, 6, 6}));
    EXPECT_EQ(list.Count(), 10) << "records reused, none added";
    EXPECT_EQ(list[0], memoRange) << "records below Index are left alone";
    EXPECT_EQ(Spans(Recorded(list, 1, 6)),
              (std::vector<Span>{{2, 4}, {12, 15}, {25, 28}, {5, 11}, {17, 23}}));
    EXPECT_EQ(list[6], stale);
    // The smallest start is the memo range's 1, since the rules find nothing before 2; 28 is the
    // end of "<br>".
    EXPECT_EQ(memo.MinKeyPos(), 1);
    EXPECT_EQ(memo.MaxKeyPos(), 28);
}

// An index equal to the count appends and a lower one overwrites; a higher one throws, so the list
// has no unset records in between. VoidAll leaves the record readable but moves its start to
// MaxInt.
TEST(KeyDescrListTest, AppendsAtTheCountAndRefusesAGap) {
    TKeyDescrList list;
    list.Put(0, {1, 2, 0, 0, false});
    list.Put(0, {3, 4, 0, 0, false});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].StartPos, 3);
    EXPECT_THROW(list.Put(2, {}), std::out_of_range);
    list.VoidAll();
    EXPECT_EQ(list[0].StartPos, MaxInt);
}

struct ExtentCase {
    std::string name;
    std::vector<Span> ranges;
    Span expected;
};

void PrintTo(const ExtentCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyExtentTest : public testing::TestWithParam<ExtentCase> {};

TEST_P(KeyExtentTest, HoldsTheSmallestStartAndLargestEnd) {
    KeyExtent extent;
    // Order matters here, because a negative minimum is replaced by the next range instead of
    // being widened.
    for (const auto& [start, end] : GetParam().ranges) {
        extent.Widen(start, end);
    }
    EXPECT_EQ(Span(extent.MinKeyPos, extent.MaxKeyPos), GetParam().expected);
}

// An extent with no ranges is -1, -1. Zero is a real position and must not pass for unset: {4, 4}
// followed by {0, 0} gives {0, 4}.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyExtentTest,
    testing::Values(ExtentCase{"none", {}, {-1, -1}}, ExtentCase{"one", {{5, 7}}, {5, 7}},
                    ExtentCase{"widened_both_ways", {{5, 7}, {2, 3}, {6, 9}}, {2, 9}},
                    ExtentCase{"range_at_zero", {{4, 4}, {0, 0}}, {0, 4}},
                    // A handler's range before the text makes the extent negative, which
                    // the next range replaces: the painter then merges nothing.
                    ExtentCase{"negative_start_then_replaced", {{-3, 2}, {5, 6}}, {5, 6}}),
    scribolt::testing::RowName());

}  // namespace
}  // namespace colmemo
