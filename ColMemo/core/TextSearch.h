// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Character helpers shared by the rule compiler and the key scanner. All work on 8-bit text
// and change only the ASCII letters, as the keys and the scanned text are Windows-1252.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace colmemo {

// Blanks are the control characters and the space.
inline bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

inline char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Written without branches so the compiler vectorises it: it runs over the whole painted
// stretch for every case-blind keyword rule.
inline void CopyUpperAscii(const char* from, std::size_t count, char* to) {
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned c = static_cast<unsigned char>(from[i]);
        to[i] = static_cast<char>(c - (c - 'a' < 26u ? 'a' - 'A' : 0u));
    }
}

// The letters that make a keyword part of a longer word: "@" to "Z" and "a" to "z".
// The at sign counts so that an e-mail-like "@end" is not taken for the keyword "end".
inline bool IsWordLetter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 64 && u <= 90) || (u >= 97 && u <= 122);
}

// The first occurrence of key in [from, end), or nullptr; an empty key is never found.
// std::string_view::find looks for the first character with memchr, which keeps the scan
// of every rule on every paint cheap.
inline const char* FindKey(const char* from, const char* end, std::string_view key) {
    if (key.empty() || from >= end) {
        return nullptr;
    }
    const std::string_view area(from, static_cast<std::size_t>(end - from));
    const std::size_t at = area.find(key);
    return at == std::string_view::npos ? nullptr : from + at;
}

// How common a byte is in the text of a web page, higher for more common; letters rank the
// same in either case. Rough English and HTML frequencies are enough to pick, within a word,
// the byte that memchr meets least often.
inline int ByteFrequencyRank(char c) {
    constexpr std::string_view kByFrequency = "ZQJXKVBYWGPFMUCDLHRSNIOATE";  // rising
    constexpr std::string_view kMarkup = "<>\"=/";
    const char upper = ToUpperAscii(c);
    if (const std::size_t letter = kByFrequency.find(upper); letter != std::string_view::npos) {
        return 10 + static_cast<int>(letter);
    }
    if (c == ' ') {
        return 40;
    }
    if (kMarkup.find(c) != std::string_view::npos) {
        return 20;
    }
    return (c >= '0' && c <= '9') ? 15 : 0;
}

// The position in word of its least common byte, where FindWord starts each match.
inline std::size_t RarestByteIndex(std::string_view word) {
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (ByteFrequencyRank(word[i]) < ByteFrequencyRank(word[rarest])) {
            rarest = i;
        }
    }
    return rarest;
}

// FindKey for a word whose byte at rareIndex is uncommon: memchr looks for that byte, so it
// stops far less often than on a common first letter. Occurrences come in the same order.
inline const char* FindWord(const char* from, const char* end, std::string_view word,
                            std::size_t rareIndex) {
    if (word.empty() || end - from < static_cast<std::ptrdiff_t>(word.size())) {
        return nullptr;
    }
    const char rare = word[rareIndex];
    const char* lastRare = end - word.size() + rareIndex;  // the rare byte of a last match
    for (const char* at = from + rareIndex; at <= lastRare; ++at) {
        at = static_cast<const char*>(
            std::memchr(at, rare, static_cast<std::size_t>(lastRare - at + 1)));
        if (at == nullptr) {
            return nullptr;
        }
        const char* start = at - rareIndex;
        if (std::memcmp(start, word.data(), word.size()) == 0) {
            return start;
        }
    }
    return nullptr;
}

}  // namespace colmemo
