// SPDX-License-Identifier: GPL-3.0-or-later
// The key scanner: finds the ranges of one rule in the stretch of text being painted.

#include <algorithm>
#include <cstring>

#include "ColMemo/core/ColorRules.h"
#include "ColMemo/core/TextSearch.h"

namespace colmemo {
namespace {

std::int32_t OffsetIn(const char* text, const char* at) {
    return static_cast<std::int32_t>(at - text);
}

constexpr std::string_view kLineBreak = "\r\n";

// The end of the searched stretch: the first NUL after from, and never past offset limit,
// so a caller that forgot the NUL still gets no read beyond it.
const char* StretchEnd(const char* text, const char* from, std::int32_t limit) {
    const std::ptrdiff_t room = limit - (from - text);
    if (room <= 0) {
        return from;
    }
    const void* nul = std::memchr(from, '\0', static_cast<std::size_t>(room));
    return nul != nullptr ? static_cast<const char*>(nul) : from + room;
}

}  // namespace

// The searched stretch and where the ranges go.
struct TColorRule::ScanArea {
    const char* Text;
    const char* From;
    const char* End;  // the first NUL after From, or Text + Limit
    std::int32_t Limit;
    TKeyDescrList& List;
    KeyExtent& Extent;
    std::int32_t Index;

    void Record(const TKeyDescr& range) { Index = RecordKeyRange(List, Index, range, Extent); }
};

std::int32_t TColorRule::FindKeys(std::int32_t Index, const char* Text, const char* From,
                                  std::int32_t Limit, TKeyDescrList& List) {
    KeyExtent noMemoExtent;
    KeyExtent& extent = memo_ != nullptr ? memo_->KeyPosExtent() : noMemoExtent;
    ScanArea area{Text, From, StretchEnd(Text, From, Limit), Limit, List, extent, Index};
    switch (KeyDrawingType) {
        case dtKeyShow:
            return ScanKeywords(area);
        case dtEventDraw:
            return ScanDrawEvent(area);
        case dtBeginEnd:
            return ScanBeginEnd(area);
        case dtBeginLineEnd:
            return ScanBeginLineEnd(area);
    }
    return Index;
}

// The buffer is reused while the stretch fits, so steady painting allocates nothing.
const char* TColorRule::UpperCaseCopy(const char* From, std::size_t Count) {
    if (!upperText_ || Count > static_cast<std::size_t>(upperTextLen_)) {
        upperText_ = std::make_unique<char[]>(Count + 1);
        upperTextLen_ = static_cast<std::int32_t>(Count);
    }
    CopyUpperAscii(From, Count, upperText_.get());
    upperText_[Count] = '\0';
    return upperText_.get();
}

// Each keyword in list order, each occurrence left to right; occurrences of one word never
// overlap. Unless PartWord, a word letter just before or after rejects an occurrence.
std::int32_t TColorRule::ScanKeywords(ScanArea& Area) {
    if (keywordCount_ == 0) {
        return Area.Index;
    }
    const std::size_t count = static_cast<std::size_t>(Area.End - Area.From);
    const char* searched = KeyCase ? Area.From : UpperCaseCopy(Area.From, count);
    const char* searchedEnd = searched + count;
    // The upper-case copy starts fresh at From; the text itself shows what stands before it.
    // Kept: without KeyCase the character before From is not tested, so a keyword at the very
    // start of a case-insensitive scan matches after a letter. Handlers' ranges may rely on it.
    const bool letterBeforeArea = KeyCase && Area.From > Area.Text && IsWordLetter(Area.From[-1]);
    const std::int32_t base = OffsetIn(Area.Text, Area.From);

    for (const TKeyword& keyword : CompiledKeywords()) {
        const std::string_view word = keyword.Word;
        const std::size_t rare = keyword.SearchIndex;
        for (const char* at = FindWord(searched, searchedEnd, word, rare); at != nullptr;
             at = FindWord(at + word.size(), searchedEnd, word, rare)) {
            const char* after = at + word.size();
            if (!PartWord) {
                const bool letterBefore = at > searched ? IsWordLetter(at[-1]) : letterBeforeArea;
                const bool letterAfter = after < searchedEnd && IsWordLetter(*after);
                if (letterBefore || letterAfter) {
                    continue;
                }
            }
            const std::int32_t start = base + OffsetIn(searched, at);
            Area.Record({start, start + static_cast<std::int32_t>(word.size()) - 1,
                         keyColors_[keyword.ColorCode - 1u], ZOrder, true});
        }
    }
    return Area.Index;
}

// Ranges come from the memo's OnDraw handler, relative to From. A count above the buffer
// takes only the records the buffer holds.
std::int32_t TColorRule::ScanDrawEvent(ScanArea& Area) {
    if (memo_ == nullptr || memo_->DrawBuffer().empty()) {
        return Area.Index;
    }
    std::span<TKeyDescr> buffer = memo_->DrawBuffer();
    std::fill(buffer.begin(), buffer.end(), TKeyDescr{});
    std::int32_t itemsCount = 0;
    if (const TDrawEvent& onDraw = memo_->OnDraw()) {
        onDraw(*this, Area.From, buffer, itemsCount);
    }
    buffer = memo_->DrawBuffer();  // the handler may have resized it
    const std::int32_t taken =
        std::clamp<std::int32_t>(itemsCount, 0, static_cast<std::int32_t>(buffer.size()));
    const std::int32_t base = OffsetIn(Area.Text, Area.From);
    for (std::int32_t k = 0; k < taken; ++k) {
        const TKeyDescr& given = buffer[static_cast<std::size_t>(k)];
        Area.Record({WrappingAdd(given.StartPos, base), WrappingAdd(given.EndPos, base),
                     given.KeyColor, given.Layer != 0 ? given.Layer : ZOrder, false});
    }
    return Area.Index;
}

// Records up to the first empty BegKey, at most the table's capacity.
std::int32_t TColorRule::ActiveKeyPairCount() const {
    const std::int32_t limit =
        std::min(keyPairCapacity_, static_cast<std::int32_t>(keyPairs_.size()));
    std::int32_t count = 0;
    while (count < limit && keyPairs_[static_cast<std::size_t>(count)].BegKey[0] != '\0') {
        ++count;
    }
    return count;
}

// Finds every begin key at or after From. The search position only moves forward, so a key
// found at or after it, or not found at all, is still the answer and is not looked for again:
// each key's text is searched once per scan instead of once per range.
void TColorRule::FindBeginKeys(const char* From, const char* End, std::int32_t PairCount,
                               bool Refresh) {
    for (std::int32_t i = 0; i < PairCount; ++i) {
        TKeyPair& pair = keyPairs_[static_cast<std::size_t>(i)];
        if (!Refresh || (pair.LastFound != nullptr && pair.LastFound < From)) {
            pair.LastFound = FindKey(From, End, pair.BegKey);
        }
    }
}

// The key found furthest left; the earlier record between equals.
TKeyPair* TColorRule::LeftmostBeginKey(std::int32_t PairCount) {
    TKeyPair* winner = nullptr;
    for (std::int32_t i = 0; i < PairCount; ++i) {
        TKeyPair& pair = keyPairs_[static_cast<std::size_t>(i)];
        if (pair.LastFound != nullptr &&
            (winner == nullptr || pair.LastFound < winner->LastFound)) {
            winner = &pair;
        }
    }
    return winner;
}

// From a begin key to the end of its end key, which is looked for from one character after
// the begin key's start. A begin key without its end key stops the scan: its end may lie
// below the painted stretch, and guessing would colour the rest of the view.
std::int32_t TColorRule::ScanBeginEnd(ScanArea& Area) {
    const std::int32_t pairs = ActiveKeyPairCount();
    const char* from = Area.From;
    FindBeginKeys(from, Area.End, pairs, false);
    while (const TKeyPair* winner = LeftmostBeginKey(pairs)) {
        const char* begin = winner->LastFound;
        const std::string_view endKey = winner->EndKey;
        const char* end = FindKey(begin + 1, Area.End, endKey);
        if (end == nullptr) {
            break;
        }
        Area.Record({OffsetIn(Area.Text, begin),
                     OffsetIn(Area.Text, end) + static_cast<std::int32_t>(endKey.size()) - 1,
                     winner->PairColor, ZOrder, false});
        from = end + 1;
        if (OffsetIn(Area.Text, from) > Area.Limit) {
            break;
        }
        FindBeginKeys(from, Area.End, pairs, true);
    }
    return Area.Index;
}

// From a key to the last character before the next CR LF, or to the end of the stretch.
std::int32_t TColorRule::ScanBeginLineEnd(ScanArea& Area) {
    const std::int32_t pairs = ActiveKeyPairCount();
    const char* from = Area.From;
    FindBeginKeys(from, Area.End, pairs, false);
    while (const TKeyPair* winner = LeftmostBeginKey(pairs)) {
        const char* begin = winner->LastFound;
        const char* lineEnd = FindKey(begin, Area.End, kLineBreak);
        if (lineEnd == nullptr) {
            lineEnd = Area.End;
        }
        // Kept: the range runs on past the line break by the end key's length. After a compile
        // the line-end keys have no end key, so this adds nothing; a rule whose table still
        // holds its begin-end keys (assigned, not yet compiled) runs on by their length.
        const auto endKeyLength = static_cast<std::int32_t>(std::strlen(winner->EndKey));
        Area.Record({OffsetIn(Area.Text, begin), OffsetIn(Area.Text, lineEnd) + endKeyLength - 1,
                     winner->PairColor, ZOrder, false});
        if (lineEnd == Area.End) {
            break;
        }
        from = lineEnd + 1;
        if (OffsetIn(Area.Text, from) > Area.Limit) {
            break;
        }
        FindBeginKeys(from, Area.End, pairs, true);
    }
    return Area.Index;
}

}  // namespace colmemo
