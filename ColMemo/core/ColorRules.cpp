// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/ColorRules.h"

#include <algorithm>
#include <cstring>

#include "ColMemo/core/KeyColor.h"
#include "ColMemo/core/TextSearch.h"

namespace colmemo {
namespace {

void CopyKey(char (&to)[KeyLength + 1], std::string_view key) {
    const std::size_t length = std::min(key.size(), KeyLength);
    std::memcpy(to, key.data(), length);
    to[length] = '\0';
}

// The setters parse whatever list they are given; the rule keeps its own copy of the lines.
void TakeLines(TStrings& own, const TStrings& value) {
    if (&own != &value) {
        own = value;
    }
}

// The text after the first ";" at or after from, or empty when there is none.
std::string_view TextAfterSemicolon(std::string_view line, std::size_t semicolon) {
    return semicolon == std::string_view::npos ? std::string_view() : line.substr(semicolon + 1);
}

}  // namespace

TColorRule::TColorRule(MemoOwner* Memo) : memo_(Memo) {}

TColorRule::~TColorRule() = default;

void TColorRule::Assign(const TPersistent& Source) {
    const auto* source = dynamic_cast<const TColorRule*>(&Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    KeyDrawingType = source->KeyDrawingType;
    ZOrder = source->ZOrder;
    KeyMaxHeight = source->KeyMaxHeight;
    KeyCase = source->KeyCase;
    Enabled = source->Enabled;
    PartWord = source->PartWord;
    DefKeyColor = source->DefKeyColor;
    KeyBrushColor = source->KeyBrushColor;
    // In this order, so each list is parsed with the settings just copied and the key table
    // ends with the begin/end pairs.
    SetKeywords(source->keywords_);
    SetKeyLineEndLst(source->keyLineEndLst_);
    SetKeyBegEndLst(source->keyBegEndLst_);
}

void TColorRule::SetKeywords(const TStrings& Value) {
    BuildKeyPattern(Value);
    TakeLines(keywords_, Value);
}

void TColorRule::SetKeyBegEndLst(const TStrings& Value) {
    ParseBegEndList(Value);
    TakeLines(keyBegEndLst_, Value);
}

void TColorRule::SetKeyLineEndLst(const TStrings& Value) {
    ParseLineEndList(Value);
    TakeLines(keyLineEndLst_, Value);
}

bool TColorRule::Compile() {
    bool has = !keyBegEndLst_.empty();
    ParseBegEndList(keyBegEndLst_);
    if (KeyDrawingType == dtKeyShow) {
        BuildKeyPattern(keywords_);
        has = has || !keywords_.empty();
    }
    if (KeyDrawingType == dtBeginLineEnd) {
        ParseLineEndList(keyLineEndLst_);
        has = has || !keyLineEndLst_.empty();
    }
    return has;
}

void TColorRule::SetKeyPairCapacity(std::int32_t Count) {
    if (Count == keyPairCapacity_) {
        return;
    }
    keyPairs_ = std::vector<TKeyPair>(static_cast<std::size_t>(Count > 0 ? Count : 0));
    keyPairCapacity_ = Count;
}

// The table is made on the first parse and cleared before each one, so a list shorter than
// the previous one leaves no stale keys behind.
void TColorRule::PrepareKeyTable() {
    if (keyPairs_.empty()) {
        SetKeyPairCapacity(KeyTableSize);
    }
    std::fill(keyPairs_.begin(), keyPairs_.end(), TKeyPair{});
}

TColor TColorRule::LineColor(std::string_view ColorText) const {
    return TrimBlanks(ColorText).empty() ? DefKeyColor : ParseKeyColor(ColorText);
}

// Lines are "begin;end;colour". A line with no ";" after its first character stays an empty
// record, which ends the table.
void TColorRule::ParseBegEndList(const TStrings& Value) {
    PrepareKeyTable();
    const std::size_t lines = std::min(Value.size(), keyPairs_.size());
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string_view line = Value[i];
        const std::size_t first = line.find(';');
        if (first == std::string_view::npos || first == 0) {
            continue;
        }
        const std::string_view rest = line.substr(first + 1);
        const std::size_t second = rest.find(';');
        TKeyPair& pair = keyPairs_[i];
        CopyKey(pair.BegKey, line.substr(0, first));
        CopyKey(pair.EndKey, rest.substr(0, second));
        pair.PairColor = LineColor(TextAfterSemicolon(rest, second));
    }
}

// Lines are "key;colour" or a bare key. ";;colour" and a lone ";" make ";" the key; a line
// that starts with one ";" and goes on is a key as a whole. An empty line ends the table.
void TColorRule::ParseLineEndList(const TStrings& Value) {
    PrepareKeyTable();
    const std::size_t lines = std::min(Value.size(), keyPairs_.size());
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string_view line = Value[i];
        std::size_t semicolon = line.find(';');
        std::string_view key = line.substr(0, semicolon);
        if (semicolon == 0) {
            const bool doubled = line.size() > 1 && line[1] == ';';
            key = doubled ? line.substr(0, 1) : line;
            semicolon = doubled ? 1 : std::string_view::npos;
        }
        TKeyPair& pair = keyPairs_[i];
        CopyKey(pair.BegKey, key);
        pair.PairColor = LineColor(TextAfterSemicolon(line, semicolon));
    }
}

// Colours get codes 1 to 41 in order of first use; a 42nd distinct colour cannot get a code
// of its own and takes the previous line's.
std::uint8_t TColorRule::KeyColorCode(TColor Color, std::size_t& Used, std::uint8_t PreviousCode) {
    const auto used = keyColors_.begin() + static_cast<std::ptrdiff_t>(Used);
    const auto known = std::find(keyColors_.begin(), used, Color);
    if (known != used) {
        return static_cast<std::uint8_t>(known - keyColors_.begin() + 1);
    }
    if (Used < KeyColorCount) {
        keyColors_[Used++] = Color;
        return static_cast<std::uint8_t>(Used);
    }
    return PreviousCode;
}

// Lines are "word;colour" or a bare word, kept verbatim with any blanks around it; blank
// lines and lines without a word add nothing.
void TColorRule::BuildKeyPattern(const TStrings& Value) {
    keyPattern_.assign("*");
    keywordCount_ = 0;
    std::size_t colorsUsed = 0;
    std::uint8_t code = 0;
    for (const std::string& text : Value) {
        const std::string_view line = text;
        if (TrimBlanks(line).empty()) {
            continue;
        }
        const std::size_t semicolon = line.find(';');
        const std::string_view word = line.substr(0, semicolon);
        if (TrimBlanks(word).empty()) {
            continue;
        }
        code = KeyColorCode(LineColor(TextAfterSemicolon(line, semicolon)), colorsUsed, code);
        if (keywordCount_ == keywordTable_.size()) {
            keywordTable_.emplace_back();
        }
        TKeyword& keyword = keywordTable_[keywordCount_++];
        keyword.Word.assign(word);
        if (!KeyCase) {
            std::transform(keyword.Word.begin(), keyword.Word.end(), keyword.Word.begin(),
                           ToUpperAscii);
        }
        keyword.ColorCode = code;
        keyword.SearchIndex = RarestByteIndex(keyword.Word);
        keyPattern_.append(keyword.Word).append("*+").push_back(static_cast<char>(code));
        keyPattern_.push_back('*');
    }
}

TColorRule& TDrawRules::Add() {
    items_.push_back(std::make_unique<TColorRule>(memo_));
    return *items_.back();
}

void TDrawRules::Assign(const TPersistent& Source) {
    const auto* source = dynamic_cast<const TDrawRules*>(&Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this) {  // clearing first would lose every rule
        return;
    }
    Clear();
    for (const auto& rule : source->items_) {
        Add().Assign(*rule);
    }
}

void TDrawRules::CompileAll() {
    bool any = false;
    if (needsCompile_) {
        for (const auto& rule : items_) {
            any = rule->Compile() || any;  // every rule compiles, no short cut
        }
    }
    needsCompile_ = !any;
}

}  // namespace colmemo
