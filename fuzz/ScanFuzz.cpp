// SPDX-License-Identifier: GPL-3.0-or-later
// Differential fuzz target of the key scanner: a random rule of any kind scans a random text
// and must record exactly what a deliberately naive scanner, written from the rules' plain
// description, records. The text sits in a buffer that ends with the NUL at the limit, so
// the address sanitizer stops any search that reads past it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ColMemo/core/ColorRules.h"

namespace {

using namespace colmemo;

// Each input becomes one rule, filled by SetUpRule, and two scans by ScanOnce, which runs FindKeys
// and then the Naive function for the same drawing type on the same text. The Naive functions
// append to a Reference in the order in which the scanner has to write its list, so records are
// compared by place as well as by content. All values are drawn from one byte stream in call
// order, so moving a draw changes what a saved input means. A failed Check aborts, which the
// fuzzer reports as a crash.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ScanFuzz: %s\n", what);
        std::abort();
    }
}

// Few distinct characters make keys and texts meet often; the high bytes probe the
// case and letter tests outside ASCII.
char Pick(std::uint8_t byte, bool allowNul) {
    // The characters @, [, ` and { are the direct neighbours of the ASCII letter ranges. The
    // modulus below leaves out the literal's own NUL: with 23 characters, byte 23 gives 'a' again.
    static constexpr char kAlphabet[] = "aAbBeE;<>/*@_ \r\nz[`{#\xE9\xC9";
    if (byte == 255) {
        return allowNul ? '\0' : 'Z';
    }
    return kAlphabet[byte % (sizeof kAlphabet - 1)];
}

std::string PickString(FuzzedDataProvider& data, std::size_t maxLength, bool allowNul) {
    std::string text;
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
        text.push_back(Pick(data.ConsumeIntegral<std::uint8_t>(), allowNul));
    }
    return text;
}

// ---- the naive reference --------------------------------------------------------------

// The first occurrence of key at or after p, trying every position and stopping at the NUL.
const char* NaiveFind(const char* p, const std::string& key) {
    // Without this an empty key would match at once, and NaiveKeyShow, which goes on at p plus the
    // key's length, would never move.
    if (key.empty()) {
        return nullptr;
    }
    for (; *p != '\0'; ++p) {
        std::size_t i = 0;
        while (i < key.size() && p[i] == key[i]) {
            ++i;
        }
        if (i == key.size()) {
            return p;
        }
    }
    return nullptr;
}

bool NaiveLetter(char c) {
    const int code = static_cast<unsigned char>(c);
    // The range starts at '@', so a word next to '@' does not stand alone. The cast turns \xE9
    // into 233, outside both ranges.
    return (code >= 'A' - 1 && code <= 'Z') || (code >= 'a' && code <= 'z');
}

struct Reference {
    const char* text;
    const char* from;
    std::int32_t limit;
    std::vector<TKeyDescr> ranges;

    // Offsets count from the start of the text, not of the scan, and endPos is the last character
    // inside the range.
    void Record(const char* start, std::int32_t endPos, TColor color, std::uint8_t layer,
                bool keyword) {
        ranges.push_back({static_cast<std::int32_t>(start - text), endPos, color, layer, keyword});
    }
};

struct NaiveKeyword {
    std::string word;
    int code;
};

// Reads the words back out of the documented pattern text, when no word hides a "*".
std::vector<NaiveKeyword> KeywordsOf(const TColorRule& rule) {
    std::vector<NaiveKeyword> keywords;
    bool starInWord = false;
    for (const TKeyword& keyword : rule.CompiledKeywords()) {
        starInWord = starInWord || keyword.Word.find('*') != std::string::npos;
        keywords.push_back({keyword.Word, keyword.ColorCode});
    }
    // A star inside a word could be taken for a separator, so such a pattern is not split and the
    // compiled words are used without the cross-check.
    if (starInWord) {
        return keywords;
    }
    std::vector<NaiveKeyword> fromPattern;
    const std::string& pattern = rule.KeyPattern();
    Check(!pattern.empty() && pattern[0] == '*', "pattern starts with *");
    // After the leading star each word is followed by *+, one code character and a star. For the
    // word AB the mark is found at 3, the code is at 5, the closing star at 6, and at becomes 7,
    // the pattern's end.
    std::size_t at = 1;
    while (at < pattern.size()) {
        const std::size_t mark = pattern.find("*+", at);
        Check(mark != std::string::npos && mark + 3 < pattern.size(), "pattern form");
        fromPattern.push_back({pattern.substr(at, mark - at), pattern[mark + 2]});
        Check(pattern[mark + 3] == '*', "pattern entry ends with *");
        at = mark + 4;
    }
    Check(fromPattern.size() == keywords.size(), "pattern and compiled words agree in number");
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        Check(fromPattern[i].word == keywords[i].word && fromPattern[i].code == keywords[i].code,
              "pattern and compiled words agree");
    }
    return fromPattern;
}

void NaiveKeyShow(const TColorRule& rule, Reference& ref) {
    const std::vector<NaiveKeyword> keywords = KeywordsOf(rule);
    if (keywords.empty()) {
        return;
    }
    std::string upper;
    // Only a to z are folded, one character for one, so an offset in this copy is the same offset
    // from ref.from.
    for (const char* p = ref.from; *p != '\0'; ++p) {
        upper.push_back(*p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 32) : *p);
    }
    const char* s = rule.KeyCase ? ref.from : upper.c_str();
    // Ranges come word by word, then by position. The search goes on behind each hit, accepted or
    // not, so AA is found once in AAA, while hits of different words may overlap.
    for (const NaiveKeyword& keyword : keywords) {
        const std::size_t length = keyword.word.size();
        for (const char* p = NaiveFind(s, keyword.word); p != nullptr;
             p = NaiveFind(p + length, keyword.word)) {
            // The upper-case copy has nothing before the scan's first character, so that place
            // counts as a word's edge. A case-sensitive scan looks at the original text instead
            // and sees the character before ref.from, if there is one.
            bool before = true;
            if (p > s) {
                before = !NaiveLetter(p[-1]);
            } else if (rule.KeyCase && ref.from > ref.text) {
                before = !NaiveLetter(ref.from[-1]);
            }
            const bool after = !NaiveLetter(p[length]);
            if (rule.PartWord || (before && after)) {
                const char* start = ref.from + (p - s);
                ref.Record(start, static_cast<std::int32_t>(start - ref.text + length - 1),
                           rule.KeyColors()[static_cast<std::size_t>(keyword.code - 1)],
                           rule.ZOrder, true);
            }
        }
    }
}

// The leftmost begin key from c, the earlier record between equals.
const TKeyPair* NaiveWinner(const TColorRule& rule, const char* c, const char*& found) {
    const TKeyPair* winner = nullptr;
    found = nullptr;
    // The first record with an empty begin key ends the table, even when filled ones follow.
    for (std::int32_t i = 0;
         i < rule.KeyPairCapacity() && static_cast<std::size_t>(i) < rule.KeyPairs().size() &&
         rule.KeyPairs()[static_cast<std::size_t>(i)].BegKey[0] != '\0';
         ++i) {
        const TKeyPair& pair = rule.KeyPairs()[static_cast<std::size_t>(i)];
        const char* at = NaiveFind(c, pair.BegKey);
        if (at != nullptr && (winner == nullptr || at < found)) {
            winner = &pair;
            found = at;
        }
    }
    return winner;
}

void NaiveBeginEnd(const TColorRule& rule, Reference& ref) {
    const char* c = ref.from;
    do {
        const char* p = nullptr;
        const TKeyPair* winner = NaiveWinner(rule, c, p);
        if (winner == nullptr) {
            return;
        }
        const std::string endKey = winner->EndKey;
        // Starting at p + 1 lets the end key overlap the begin key but not share its first
        // character. An empty end key is never found, and a begin key without an end stops the
        // whole scan.
        const char* e = NaiveFind(p + 1, endKey);
        if (e == nullptr) {
            return;
        }
        ref.Record(p, static_cast<std::int32_t>(e - ref.text + endKey.size() - 1),
                   winner->PairColor, rule.ZOrder, false);
        // Going on one character after the end key's start lets its tail open the next range. With
        // the keys ab and ba the text abxbabxba gives 0 to 4, then 4 to 8.
        c = e + 1;
    } while (c - ref.text <= ref.limit);
}

void NaiveBeginLineEnd(const TColorRule& rule, Reference& ref) {
    const char* c = ref.from;
    do {
        const char* p = nullptr;
        const TKeyPair* winner = NaiveWinner(rule, c, p);
        if (winner == nullptr) {
            return;
        }
        const char* l = NaiveFind(p, "\r\n");
        if (l == nullptr) {
            l = p + std::strlen(p);
        }
        // Only the length of the end key counts here; its characters are not compared. With the
        // break at 9 a two-character end key gives 10, so the range takes in CR and LF.
        ref.Record(p, static_cast<std::int32_t>(l - ref.text + std::strlen(winner->EndKey)) - 1,
                   winner->PairColor, rule.ZOrder, false);
        // The random text may hold a NUL before the limit, where the loop's condition alone would
        // let the scan go on behind it.
        if (*l == '\0') {
            return;
        }
        c = l + 1;
    } while (c - ref.text <= ref.limit);
}

// ---- the run ----------------------------------------------------------------------------

struct DrawScript {
    std::vector<TKeyDescr> records;
    std::int32_t itemsCount = 0;
    bool called = false;
};

void NaiveEventDraw(const TColorRule& rule, MemoState& memo, const DrawScript& script,
                    Reference& ref) {
    const std::int32_t base = static_cast<std::int32_t>(ref.from - ref.text);
    // A negative count gives no ranges. A large one is cut to ColorLimMax, at most 6, which also
    // keeps k within the six scripted records.
    for (std::int32_t k = 0; k < script.itemsCount && k < memo.ColorLimMax(); ++k) {
        const TKeyDescr& given = script.records[static_cast<std::size_t>(k)];
        // The handler's positions count from the scan's start. The 64-bit sum is cut back to 32
        // bits, so the largest start plus 1 wraps to the smallest value without signed overflow. A
        // layer of 0 stands for the rule's own ZOrder.
        ref.ranges.push_back(
            {static_cast<std::int32_t>(static_cast<std::int64_t>(given.StartPos) + base),
             static_cast<std::int32_t>(static_cast<std::int64_t>(given.EndPos) + base),
             given.KeyColor, given.Layer != 0 ? given.Layer : rule.ZOrder, false});
    }
}

void SetUpRule(FuzzedDataProvider& data, TColorRule& rule) {
    rule.KeyDrawingType = static_cast<TKeyDrawingType>(data.ConsumeIntegralInRange(0, 3));
    rule.KeyCase = data.ConsumeBool();
    rule.PartWord = data.ConsumeBool();
    rule.ZOrder = data.ConsumeIntegral<std::uint8_t>();
    rule.DefKeyColor = data.ConsumeIntegral<TColor>();
    TStrings lines(data.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (std::string& line : lines) {
        line = PickString(data, 10, false);
    }
    if (data.ConsumeBool()) {
        rule.Keywords() = lines;
        rule.KeyBegEndLst() = lines;
        rule.KeyLineEndLst() = lines;
        rule.Compile();
    } else {
        rule.SetKeywords(lines);
        rule.SetKeyLineEndLst(lines);
        rule.SetKeyBegEndLst(lines);
    }
}

void ScanOnce(FuzzedDataProvider& data, TColorRule& rule, MemoState& memo) {
    const std::string whole = PickString(data, 300, true);
    const std::size_t limit = data.ConsumeIntegralInRange<std::size_t>(0, whole.size());
    const std::size_t fromOffset = data.ConsumeIntegralInRange<std::size_t>(0, limit);
    std::unique_ptr<char[]> text(new char[limit + 1]);
    std::memcpy(text.get(), whole.data(), limit);
    text[limit] = '\0';
    const char* from = text.get() + fromOffset;

    DrawScript script;
    memo.SetColorLimMax(data.ConsumeIntegralInRange(-1, 6));
    script.records.resize(6);
    for (TKeyDescr& record : script.records) {
        record = {data.ConsumeIntegral<std::int32_t>(), data.ConsumeIntegral<std::int32_t>(),
                  data.ConsumeIntegral<TColor>(), data.ConsumeIntegral<std::uint8_t>(), false};
    }
    script.itemsCount = data.ConsumeIntegralInRange(-2, 10);
    // The handler refers to this call's locals, so every ScanOnce sets a new one before FindKeys
    // runs.
    memo.SetOnDraw([&](TColorRule& sender, const char* fromPos, std::span<TKeyDescr> a,
                       std::int32_t& itemsCount) {
        Check(&sender == &rule && fromPos == from && itemsCount == 0, "OnDraw arguments");
        for (std::size_t k = 0; k < a.size(); ++k) {
            Check(a[k] == TKeyDescr{}, "OnDraw buffer zeroed");
            a[k] = script.records[k];
        }
        itemsCount = script.itemsCount;
        script.called = true;
    });

    TKeyDescrList list;
    // Each old record carries its own index, so one that is overwritten or moved shows up below.
    const std::int32_t stale = data.ConsumeIntegralInRange(0, 12);
    for (std::int32_t i = 0; i < stale; ++i) {
        list.Put(i, {MaxInt, i, i, 0, false});
    }
    const std::int32_t index = data.ConsumeIntegralInRange(0, stale);
    // The extent lives in the memo and would otherwise still hold the first scan's ranges in the
    // second.
    memo.KeyPosExtent().Reset();

    const std::int32_t next =
        rule.FindKeys(index, text.get(), from, static_cast<std::int32_t>(limit), list);

    Reference ref{text.get(), from, static_cast<std::int32_t>(limit), {}};
    switch (rule.KeyDrawingType) {
        case dtKeyShow:
            NaiveKeyShow(rule, ref);
            break;
        case dtEventDraw:
            Check(script.called == (memo.ColorLimMax() > 0),
                  "OnDraw called when there is a buffer");
            NaiveEventDraw(rule, memo, script, ref);
            break;
        case dtBeginEnd:
            NaiveBeginEnd(rule, ref);
            break;
        case dtBeginLineEnd:
            NaiveBeginLineEnd(rule, ref);
            break;
    }

    Check(next == index + static_cast<std::int32_t>(ref.ranges.size()), "number of ranges");
    KeyExtent extent;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        // With 5 old records, index 2 and two ranges, next is 4: records 2 and 3 are new, while 0,
        // 1 and 4 must be unchanged.
        if (i < index || i >= next) {
            Check(list[i] == TKeyDescr{MaxInt, i, i, 0, false}, "records of other writers kept");
        } else {
            const TKeyDescr& expected = ref.ranges[static_cast<std::size_t>(i - index)];
            Check(list[i] == expected, "range as the reference records it");
            extent.Widen(expected.StartPos, expected.EndPos);
        }
    }
    Check(list.Count() == std::max(stale, next), "list grows only to the last range");
    Check(memo.MinKeyPos() == extent.MinKeyPos && memo.MaxKeyPos() == extent.MaxKeyPos,
          "extent of the ranges");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    MemoState memo;
    TDrawRules rules(&memo);
    TColorRule& rule = rules.Add();
    SetUpRule(data, rule);
    // Two scans of one rule: the second reuses the upper-case buffer and the key table.
    ScanOnce(data, rule, memo);
    ScanOnce(data, rule, memo);
    return 0;
}
