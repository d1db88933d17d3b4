// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Colouring rules of the colour memo: what each rule looks for, in which colours, and how its
// lists compile into the tables the key scanner searches on every paint.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ColMemo/core/Colors.h"
#include "ColMemo/core/KeyDescr.h"
#include "ColMemo/core/MemoOwner.h"
#include "ColMemo/core/Persistent.h"

namespace colmemo {

// The lines of a rule's list, each as typed by whoever set up the rule.
using TStrings = std::vector<std::string>;

enum TKeyDrawingType : std::uint8_t {
    dtKeyShow,       // keywords from Keywords
    dtEventDraw,     // ranges supplied by the memo's OnDraw handler
    dtBeginEnd,      // from a begin key to its end key (KeyBegEndLst)
    dtBeginLineEnd,  // from a key to the end of its line (KeyLineEndLst)
};

inline constexpr std::size_t KeyLength = 6;       // longer keys are cut
inline constexpr std::int32_t KeyTableSize = 40;  // records of a new key table
inline constexpr std::size_t KeyColorCount = 41;  // distinct colours of one keyword rule

// One record of the key table; an empty BegKey ends the table.
struct TKeyPair {
    char BegKey[KeyLength + 1] = {};
    char EndKey[KeyLength + 1] = {};  // always empty for line keys
    TColor PairColor = 0;
    const char* LastFound = nullptr;  // scanner scratch: where BegKey was last found
};

// One compiled keyword line. Words are kept whole and apart rather than only inside the
// KeyPattern text, so a word that holds "*" or is longer than any fixed buffer is still found.
struct TKeyword {
    std::string Word;             // upper-cased unless the rule has KeyCase
    std::uint8_t ColorCode = 0;   // 1-based index into KeyColors
    std::size_t SearchIndex = 0;  // the byte of Word the scanner looks for first
};

class TColorRule : public TPersistent {
public:
    TColorRule() : TColorRule(nullptr) {}
    // Memo is the owner the scanner reports to; a rule without one records ranges all the
    // same but widens no extent and has no OnDraw.
    explicit TColorRule(MemoOwner* Memo);
    TColorRule(const TColorRule&) = delete;
    TColorRule& operator=(const TColorRule&) = delete;
    ~TColorRule() override;

    std::string_view ClassName() const override { return "TColorRule"; }

    // Copies another rule's settings and lists (parsing the lists with the copied KeyCase
    // and DefKeyColor); KeySelColor and IntChar stay. Any other source: EConvertError.
    void Assign(const TPersistent& Source) override;

    // Plain settings; a change of KeyCase or DefKeyColor shows after the next compile.
    std::uint8_t ZOrder = 0;  // Layer of every range this rule records
    // Kept: the form's design sets IntChar, KeySelColor and KeyBrushColor and streams them back;
    // nothing reads them, but a rule copied or saved must carry them unchanged.
    std::string IntChar;
    std::int32_t KeyMaxHeight = 1;
    TKeyDrawingType KeyDrawingType = dtBeginEnd;
    bool KeyCase = false;  // keywords match with their case
    bool Enabled = true;
    bool PartWord = false;  // a keyword also matches inside a longer word
    TColor DefKeyColor = clRed;
    TColor KeySelColor = clYellow;
    TColor KeyBrushColor = clWindow;

    // The three lists. Editing a list in place takes effect at a later CompileAll; the
    // setters parse at once and then take a copy of the lines.
    TStrings& Keywords() { return keywords_; }
    const TStrings& Keywords() const { return keywords_; }
    void SetKeywords(const TStrings& Value);

    TStrings& KeyBegEndLst() { return keyBegEndLst_; }
    const TStrings& KeyBegEndLst() const { return keyBegEndLst_; }
    void SetKeyBegEndLst(const TStrings& Value);

    TStrings& KeyLineEndLst() { return keyLineEndLst_; }
    const TStrings& KeyLineEndLst() const { return keyLineEndLst_; }
    void SetKeyLineEndLst(const TStrings& Value);

    // Rebuilds the tables from the own lists; true when the rule has any list entries.
    bool Compile();

    // The key table, shared by the begin/end and the line keys: whichever list was parsed
    // last fills it. It exists from the first parse on, with KeyTableSize records.
    std::span<const TKeyPair> KeyPairs() const { return keyPairs_; }
    std::int32_t KeyPairCapacity() const { return keyPairCapacity_; }
    void SetKeyPairCapacity(std::int32_t Count);

    // The compiled keywords, in list order, and their documented text form:
    // "*" then, per word, the word, "*+", the colour-code character and "*".
    std::span<const TKeyword> CompiledKeywords() const {
        return {keywordTable_.data(), keywordCount_};
    }
    const std::string& KeyPattern() const { return keyPattern_; }
    const std::array<TColor, KeyColorCount>& KeyColors() const { return keyColors_; }

    MemoOwner* Memo() const { return memo_; }

    // Length recorded for the upper-case copy of the scanned text; it only grows.
    std::int32_t UpperTextLen() const { return upperTextLen_; }

    // The key scanner: records the ranges of this rule found in the stretch from From
    // (a line start in Text) to the NUL at offset Limit, writing List records from Index
    // on. Positions count from Text. Returns the index after the last range recorded.
    // No search looks past the first NUL after From nor past offset Limit.
    std::int32_t FindKeys(std::int32_t Index, const char* Text, const char* From,
                          std::int32_t Limit, TKeyDescrList& List);

private:
    struct ScanArea;

    void PrepareKeyTable();
    void ParseBegEndList(const TStrings& Value);
    void ParseLineEndList(const TStrings& Value);
    void BuildKeyPattern(const TStrings& Value);
    std::uint8_t KeyColorCode(TColor Color, std::size_t& Used, std::uint8_t PreviousCode);
    TColor LineColor(std::string_view ColorText) const;

    std::int32_t ScanKeywords(ScanArea& Area);
    std::int32_t ScanDrawEvent(ScanArea& Area);
    std::int32_t ScanBeginEnd(ScanArea& Area);
    std::int32_t ScanBeginLineEnd(ScanArea& Area);
    std::int32_t ActiveKeyPairCount() const;
    void FindBeginKeys(const char* From, const char* End, std::int32_t PairCount, bool Refresh);
    TKeyPair* LeftmostBeginKey(std::int32_t PairCount);
    const char* UpperCaseCopy(const char* From, std::size_t Count);

    MemoOwner* memo_;
    TStrings keywords_;
    TStrings keyBegEndLst_;
    TStrings keyLineEndLst_;

    std::vector<TKeyPair> keyPairs_;
    std::int32_t keyPairCapacity_ = 0;

    std::string keyPattern_;
    std::array<TColor, KeyColorCount> keyColors_{};
    std::vector<TKeyword> keywordTable_;  // reused from compile to compile
    std::size_t keywordCount_ = 0;

    std::unique_ptr<char[]> upperText_;
    std::int32_t upperTextLen_ = 0;
};

// The memo's collection of rules, in the order the painter scans them.
class TDrawRules : public TPersistent {
public:
    explicit TDrawRules(MemoOwner* Memo) : memo_(Memo) {}

    std::string_view ClassName() const override { return "TDrawRules"; }

    // Replaces the rules by copies of another collection's (Assign of each rule).
    void Assign(const TPersistent& Source) override;

    MemoOwner* Memo() const { return memo_; }
    bool NeedsCompile() const { return needsCompile_; }

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    TColorRule& Items(std::int32_t Index) { return *items_.at(static_cast<std::size_t>(Index)); }
    const TColorRule& Items(std::int32_t Index) const {
        return *items_.at(static_cast<std::size_t>(Index));
    }

    TColorRule& Add();
    void Clear() { items_.clear(); }

    // Called at the start of every paint. While some rule has entries, only every second
    // call compiles, halving the cost; while none has, every call does.
    // Kept: handlers written for the memo may count on this rhythm. A list edited in place, or a
    // changed KeyCase, may show one paint late; the result pane's rules never change after
    // start-up, so nothing the user sees depends on it.
    void CompileAll();

private:
    MemoOwner* memo_;
    bool needsCompile_ = true;
    std::vector<std::unique_ptr<TColorRule>> items_;
};

}  // namespace colmemo
