// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/ColorRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PageLikeRules.h"
#include "ScanHelpers.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

// A copy of one key record in strings, so that whole tables can be compared with == and written as
// brace lists in the cases.
struct Pair {
    std::string beg;
    std::string end;
    TColor color;
    bool operator==(const Pair&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages, where a pair would
// otherwise show as raw bytes.
void PrintTo(const Pair& pair, std::ostream* os) {
    *os << "{\"" << pair.beg << "\", \"" << pair.end << "\", " << pair.color << "}";
}

Pair PairAt(const TColorRule& rule, std::size_t index) {
    const TKeyPair& pair = rule.KeyPairs()[index];
    return {pair.BegKey, pair.EndKey, pair.PairColor};
}

// The records up to the first empty begin key: the keys the scanner will look for.
std::vector<Pair> ActivePairs(const TColorRule& rule) {
    std::vector<Pair> pairs;
    // The size is checked first because a full table has no empty record to stop at, and a rule
    // not yet parsed has no records at all.
    for (std::size_t i = 0; i < rule.KeyPairs().size() && rule.KeyPairs()[i].BegKey[0]; ++i) {
        pairs.push_back(PairAt(rule, i));
    }
    return pairs;
}

// Both list suites use this: the lines go in as a list, and `expected` holds the records in table
// order up to the first empty begin key.
struct ListCase {
    std::string name;
    TStrings lines;
    std::vector<Pair> expected;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// DefKeyColor is blue so a default colour cannot pass for a parsed red.
class BegEndListTest : public testing::TestWithParam<ListCase> {};

TEST_P(BegEndListTest, FillsTheKeyTable) {
    TColorRule rule;
    // The default colour has to be set before the list, because parsing writes it into the
    // records.
    rule.DefKeyColor = clBlue;
    rule.SetKeyBegEndLst(GetParam().lines);
    EXPECT_EQ(ActivePairs(rule), GetParam().expected);
    // The list reads back as it was given, even where the table holds less: "abcdefgh;12345678"
    // stays whole while its keys are cut to "abcdef" and "123456".
    EXPECT_EQ(rule.KeyBegEndLst(), GetParam().lines);
}

// The first two semicolons part begin key, end key and colour; what follows is all colour text, so
// "a;b;red;x" asks for the colour "red;x" and gets 0xFFFFFF. A line without a begin key or without
// a semicolon stops the table, and the "[;]" after it is not read.
INSTANTIATE_TEST_SUITE_P(
    Table, BegEndListTest,
    testing::Values(
        ListCase{"tag_pair", {"<;>"}, {{"<", ">", clBlue}}},
        ListCase{"letter_and_semicolon_has_empty_end_key", {"x;"}, {{"x", "", clBlue}}},
        ListCase{"keys_cut_to_6", {"abcdefgh;12345678"}, {{"abcdef", "123456", clBlue}}},
        ListCase{"colour_after_second_semicolon", {"<;>;#00FF00"}, {{"<", ">", 0x00FF00}}},
        ListCase{"blank_colour_is_default", {"<;>;  "}, {{"<", ">", clBlue}}},
        ListCase{"keys_keep_their_blanks", {" < ; > "}, {{" < ", " > ", clBlue}}},
        ListCase{"colour_text_keeps_further_semicolons", {"a;b;red;x"}, {{"a", "b", 0xFFFFFF}}},
        ListCase{
            "line_without_semicolon_ends_the_table", {"<;>", "plain", "[;]"}, {{"<", ">", clBlue}}},
        ListCase{"line_starting_with_semicolon_ends_the_table", {";x", "[;]"}, {}},
        ListCase{"empty_list", {}, {}}),
    scribolt::testing::RowName());

class LineEndListTest : public testing::TestWithParam<ListCase> {};

// Line keys go into the same table as the pairs, with an empty end key.
TEST_P(LineEndListTest, FillsTheKeyTableWithLineKeys) {
    TColorRule rule;
    rule.DefKeyColor = clBlue;
    rule.SetKeyLineEndLst(GetParam().lines);
    EXPECT_EQ(ActivePairs(rule), GetParam().expected);
}

// Here the first semicolon parts key and colour, so "#;;red" has the colour text ";red" and gets
// 0xFFFFFF. A line that starts with a semicolon differs: ";;navy" is the key ";" in navy, while
// ";word" is one key with the default colour. Red is 0x0000FF because a TColor keeps red in its
// low byte.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEndListTest,
    testing::Values(
        ListCase{"two_semicolons_and_a_colour", {";;navy"}, {{";", "", clNavy}}},
        ListCase{"lone_semicolon", {";"}, {{";", "", clBlue}}},
        ListCase{"semicolon_and_word_is_a_key_as_a_whole", {";word"}, {{";word", "", clBlue}}},
        ListCase{"key_and_colour", {"//;red"}, {{"//", "", 0x0000FF}}},
        ListCase{"bare_key", {"rem"}, {{"rem", "", clBlue}}},
        ListCase{"second_semicolon_is_part_of_the_colour", {"#;;red"}, {{"#", "", 0xFFFFFF}}},
        ListCase{"key_cut_to_6", {"abcdefgh;red"}, {{"abcdef", "", 0x0000FF}}},
        ListCase{"empty_line_ends_the_table", {"//", "", "rem"}, {{"//", "", clBlue}}}),
    scribolt::testing::RowName());

TEST(KeyTableTest, TakesAtMost40LinesAndClearsBeforeEachParse) {
    TStrings lines;
    // The keys run from k0 to k40, one more than the table takes, so k40 is the line left out and
    // k39 the last record.
    for (int i = 0; i < 41; ++i) {
        lines.push_back("k" + std::to_string(i) + ";e");
    }
    TColorRule rule;
    EXPECT_EQ(rule.KeyPairCapacity(), 0) << "no table before the first parse";
    rule.SetKeyBegEndLst(lines);
    ASSERT_EQ(rule.KeyPairCapacity(), 40);
    EXPECT_EQ(ActivePairs(rule).size(), 40u);
    EXPECT_EQ(PairAt(rule, 39).beg, "k39");

    // A single key after forty shows the clearing: if the old records stayed, "k1" would follow
    // "//" in the active pairs.
    rule.SetKeyLineEndLst({"//"});
    EXPECT_EQ(ActivePairs(rule), (std::vector<Pair>{{"//", "", clRed}}))
        << "the line keys replace the pairs, and nothing stale is left behind";
}

TEST(KeyTableTest, SetKeyPairCapacityResizesAndLimitsTheLines) {
    TColorRule rule;
    // A capacity set before the parse is kept, where a rule without a table would get 40 records.
    // The third line then finds no room.
    rule.SetKeyPairCapacity(2);
    rule.SetKeyBegEndLst({"a;b", "c;d", "e;f"});
    EXPECT_EQ(ActivePairs(rule), (std::vector<Pair>{{"a", "b", clRed}, {"c", "d", clRed}}));
    // The scanner goes by the table and not by the list, so the dropped pair colours nothing.
    EXPECT_EQ(Scan(rule, "e..f").ranges.size(), 0u);
}

// `words` and `codes` run in parallel, one entry for each keyword expected to be compiled, so
// skipped lines have none.
struct KeywordCase {
    std::string name;
    bool keyCase;
    TStrings lines;
    std::vector<std::string> words;
    std::vector<int> codes;
};

void PrintTo(const KeywordCase& c, std::ostream* os) {
    *os << c.name;
}

class KeywordsTest : public testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordsTest, CompilesWordsWithTheirColourCodes) {
    TColorRule rule;
    // KeyCase must be set before the keywords: the words are put into upper case, or left as they
    // are, while they are parsed.
    rule.KeyCase = GetParam().keyCase;
    rule.SetKeywords(GetParam().lines);
    std::vector<std::string> words;
    std::vector<int> codes;
    std::string pattern = "*";
    for (const TKeyword& keyword : rule.CompiledKeywords()) {
        words.push_back(keyword.Word);
        codes.push_back(keyword.ColorCode);
        // The code goes in as a single character with that value, not as digits: "x;navy" gives
        // "*X*+", the character 1, then "*". Without keywords the pattern is a lone "*".
        pattern += keyword.Word + "*+" + static_cast<char>(keyword.ColorCode) + "*";
    }
    EXPECT_EQ(words, GetParam().words);
    EXPECT_EQ(codes, GetParam().codes);
    EXPECT_EQ(rule.KeyPattern(), pattern);
}

// Codes count from 1 in the order colours first appear. In the first case navy takes 1, "end"
// without a colour takes 2 for the default, and "if;navy" gets 1 again; the blank line between
// them uses no code. A star inside a word enters the pattern as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, KeywordsTest,
    testing::Values(
        KeywordCase{"colours_in_order_of_first_use",
                    false,
                    {"begin;navy", "end", "   ", "if;navy"},
                    {"BEGIN", "END", "IF"},
                    {1, 2, 1}},
        KeywordCase{"case_kept_with_key_case", true, {"Begin", "end"}, {"Begin", "end"}, {1, 1}},
        KeywordCase{"blanks_around_the_word_kept", false, {" to do ;red"}, {" TO DO "}, {1}},
        KeywordCase{
            "line_without_a_word_skipped", false, {";red", "  ;navy", "x;navy"}, {"X"}, {1}},
        KeywordCase{"star_inside_a_word", false, {"a*b;navy"}, {"A*B"}, {1}},
        KeywordCase{"empty_list", false, {}, {}, {}}),
    scribolt::testing::RowName());

TEST(KeywordsTest, Uses41ColoursAndGivesThe42ndTheCodeOfTheLineBefore) {
    TStrings lines;
    for (int i = 0; i < 42; ++i) {
        // Room for the "#", six hex digits and the closing null.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06X", i);
        lines.push_back("w" + std::to_string(i) + ";" + colour);
    }
    // This is the colour of w0, the first in the list, used again after the colours have run out.
    lines.push_back("again;#000000");
    TColorRule rule;
    rule.SetKeywords(lines);
    const auto keywords = rule.CompiledKeywords();
    ASSERT_EQ(keywords.size(), 43u);
    // Codes start at 1 and indices at 0, so w40 has code 41 and its colour is in KeyColors()[40].
    EXPECT_EQ(keywords[40].ColorCode, 41);
    EXPECT_EQ(rule.KeyColors()[40], 0x280000) << "#000028 read as RRGGBB";
    EXPECT_EQ(keywords[41].ColorCode, 41) << "no 42nd colour: the code of the line before";
    EXPECT_EQ(keywords[42].ColorCode, 1) << "a colour in use keeps its code";
}

TEST(CompileTest, CompilesTheListsOfTheRulesKind) {
    TColorRule rule;
    // Editing the lists through these references compiles nothing; the tables change when Compile
    // is called.
    rule.Keywords() = {"end"};
    rule.KeyBegEndLst() = {"<;>"};
    rule.KeyLineEndLst() = {"//"};

    rule.KeyDrawingType = dtBeginEnd;
    EXPECT_TRUE(rule.Compile());
    EXPECT_EQ(ActivePairs(rule), (std::vector<Pair>{{"<", ">", clRed}}));
    // The keyword list holds "end" all the while, but it is compiled only after the kind becomes
    // dtKeyShow below.
    EXPECT_EQ(rule.CompiledKeywords().size(), 0u) << "keywords only for keyword rules";

    rule.KeyDrawingType = dtKeyShow;
    rule.Compile();
    EXPECT_EQ(rule.CompiledKeywords().size(), 1u);

    rule.KeyDrawingType = dtBeginLineEnd;
    rule.Compile();
    // Pairs and line keys share one table, so compiling for the line kind replaces "<" and ">"
    // with "//".
    EXPECT_EQ(ActivePairs(rule), (std::vector<Pair>{{"//", "", clRed}}));
}

// The three lists are filled independently of the kind, so a case can put entries where its kind
// does not look.
struct HasEntriesCase {
    std::string name;
    TKeyDrawingType kind;
    TStrings keywords, begEnd, lineEnd;
    bool expected;
};

void PrintTo(const HasEntriesCase& c, std::ostream* os) {
    *os << c.name;
}

class CompileResultTest : public testing::TestWithParam<HasEntriesCase> {};

TEST_P(CompileResultTest, TellsWhetherTheRuleHasEntries) {
    TColorRule rule;
    rule.KeyDrawingType = GetParam().kind;
    rule.Keywords() = GetParam().keywords;
    rule.KeyBegEndLst() = GetParam().begEnd;
    rule.KeyLineEndLst() = GetParam().lineEnd;
    EXPECT_EQ(rule.Compile(), GetParam().expected);
}

// The result goes by the lines in the lists, not by what they compile to: the single blank of the
// last case yields no keyword and still counts. Pairs count even for dtEventDraw, keywords only
// for dtKeyShow.
INSTANTIATE_TEST_SUITE_P(
    Table, CompileResultTest,
    testing::Values(
        HasEntriesCase{"empty", dtBeginEnd, {}, {}, {}, false},
        HasEntriesCase{"pairs_count_for_every_kind", dtEventDraw, {}, {"<;>"}, {}, true},
        HasEntriesCase{"keywords_count_for_keyword_rules", dtKeyShow, {"a"}, {}, {}, true},
        HasEntriesCase{"keywords_alone_do_not_count_elsewhere", dtBeginEnd, {"a"}, {}, {}, false},
        HasEntriesCase{"line_keys_count_for_line_rules", dtBeginLineEnd, {}, {}, {"//"}, true},
        HasEntriesCase{"a_blank_line_is_an_entry", dtKeyShow, {" "}, {}, {}, true}),
    scribolt::testing::RowName());

// A list edited in place shows in the table only when a CompileAll compiles.
TEST(CompileAllTest, CompilesEverySecondCallWhileARuleHasEntries) {
    TDrawRules rules(nullptr);
    TColorRule& rule = rules.Add();
    rules.Add();  // an empty rule does not change the rhythm
    std::vector<int> compiledOnCalls;
    for (int call = 1; call <= 5; ++call) {
        // Each call gets a key of its own, so the first record shows whether this very call
        // compiled. On call 2 the table still holds k1, on call 3 it moves to k3.
        const std::string key = "k" + std::to_string(call);
        rule.KeyBegEndLst() = {key + ";x"};
        rules.CompileAll();
        if (PairAt(rule, 0).beg == key) {
            compiledOnCalls.push_back(call);
        }
    }
    EXPECT_EQ(compiledOnCalls, (std::vector<int>{1, 3, 5}));
}

TEST(CompileAllTest, CompilesEveryCallWhileNoRuleHasEntries) {
    TDrawRules rules(nullptr);
    TColorRule& rule = rules.Add();
    for (int call = 1; call <= 3; ++call) {
        // The table is emptied before each call. A compile brings it back to 40 records even with
        // empty lists, so the capacity tells that it ran.
        rule.SetKeyPairCapacity(0);
        rules.CompileAll();
        EXPECT_EQ(rule.KeyPairCapacity(), 40) << "call " << call << " compiled";
    }
}

TEST(AssignTest, CopiesSettingsAndListsButKeepsSelectionColourAndIntChar) {
    TColorRule source;
    // The settings checked below differ from those of a fresh rule, so one that Assign left out
    // would show.
    source.KeyDrawingType = dtBeginLineEnd;
    source.ZOrder = 7;
    source.KeyMaxHeight = 3;
    source.KeyCase = true;
    source.Enabled = false;
    source.PartWord = true;
    source.DefKeyColor = clNavy;
    source.KeySelColor = clBlue;
    source.KeyBrushColor = 0x123456;
    source.IntChar = "source";
    source.Keywords() = {"Word"};
    source.KeyBegEndLst() = {"<;>"};
    source.KeyLineEndLst() = {"//"};

    TColorRule target;
    // Source and target both have values of their own here, which tells keeping the target's apart
    // from copying the source's.
    target.KeySelColor = 0x654321;
    target.IntChar = "target";
    target.Assign(source);

    EXPECT_EQ(target.KeyDrawingType, dtBeginLineEnd);
    EXPECT_EQ(target.ZOrder, 7);
    EXPECT_EQ(target.KeyMaxHeight, 3);
    EXPECT_TRUE(target.KeyCase);
    EXPECT_FALSE(target.Enabled);
    EXPECT_TRUE(target.PartWord);
    EXPECT_EQ(target.DefKeyColor, clNavy);
    EXPECT_EQ(target.KeyBrushColor, 0x123456);
    EXPECT_EQ(target.KeySelColor, 0x654321);
    EXPECT_EQ(target.IntChar, "target");
    EXPECT_EQ(target.Keywords(), source.Keywords());
    EXPECT_EQ(target.KeyBegEndLst(), source.KeyBegEndLst());
    EXPECT_EQ(target.KeyLineEndLst(), source.KeyLineEndLst());
    // Parsed with the copied KeyCase and DefKeyColor; the pairs are parsed last.
    ASSERT_EQ(target.CompiledKeywords().size(), 1u);
    // The word is not in upper case, so KeyCase was copied before the keywords were parsed.
    EXPECT_EQ(target.CompiledKeywords()[0].Word, "Word");
    EXPECT_EQ(target.KeyColors()[0], clNavy);
    // The copied kind is dtBeginLineEnd, yet the table holds the begin and end pair and not "//",
    // until a Compile goes by the kind.
    EXPECT_EQ(ActivePairs(target), (std::vector<Pair>{{"<", ">", clNavy}}));
}

TEST(AssignTest, RefusesAnythingButARule) {
    TColorRule rule;
    TDrawRules rules(nullptr);
    EXPECT_THROW(
        {
            try {
                rule.Assign(rules);
            } catch (const EConvertError& error) {
                // The message names both classes. The inner handler checks it and throws again so
                // that EXPECT_THROW still sees the type.
                EXPECT_STREQ(error.what(), "Cannot assign a TDrawRules to a TColorRule");
                throw;
            }
        },
        EConvertError);
    EXPECT_THROW(rules.Assign(rule), EConvertError);
}

TEST(AssignTest, CollectionRecreatesTheRulesUnderItsOwnMemo) {
    MemoState memo;
    TDrawRules target(&memo);
    // A rule already in the target must go: with it kept, the count after Assign would be 4 and
    // not 3.
    target.Add().ZOrder = 9;
    TDrawRules source(nullptr);
    AddPageLikeRules(source);

    target.Assign(source);
    ASSERT_EQ(target.Count(), 3);
    for (std::int32_t i = 0; i < target.Count(); ++i) {
        // The source has no memo, so a rule taken over as it is would return null here.
        EXPECT_EQ(target.Items(i).Memo(), &memo);
        EXPECT_EQ(target.Items(i).KeyBegEndLst(), source.Items(i).KeyBegEndLst());
        EXPECT_EQ(target.Items(i).ZOrder, source.Items(i).ZOrder);
    }
    // Emptying the target before reading the source would lose the rules when both are the same
    // collection.
    target.Assign(target);
    EXPECT_EQ(target.Count(), 3) << "assigning a collection to itself keeps its rules";
}

TEST(RuleDefaultsTest, AreThoseOfAFreshRule) {
    TColorRule rule;
    EXPECT_EQ(rule.ZOrder, 0);
    EXPECT_EQ(rule.KeyMaxHeight, 1);
    EXPECT_EQ(rule.KeyDrawingType, dtBeginEnd);
    EXPECT_FALSE(rule.KeyCase);
    EXPECT_TRUE(rule.Enabled);
    EXPECT_FALSE(rule.PartWord);
    // This is the clRed that the tests above expect wherever they set no default colour.
    EXPECT_EQ(rule.DefKeyColor, 255);
    EXPECT_EQ(rule.KeySelColor, 65535);
    // As an unsigned 32-bit value this is 0x80000005; the high bit makes it negative in a TColor.
    EXPECT_EQ(rule.KeyBrushColor, -2147483643);
    // A rule that has never parsed keywords has no pattern at all, unlike one given an empty list,
    // whose pattern is "*".
    EXPECT_EQ(rule.KeyPattern(), "");
    EXPECT_EQ(rule.KeyColors(), (std::array<TColor, KeyColorCount>{}));
}

}  // namespace
}  // namespace colmemo
