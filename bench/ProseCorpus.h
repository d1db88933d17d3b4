// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A deterministic prose corpus for the benchmarks that convert text.

#include <random>
#include <string>
#include <vector>

namespace scribolt::bench {

// At least `bytes` of English-like prose, the same for the same seed: sentences of 8 to 24 words
// with full stops, a footnote mark after one sentence in ten, an e-mail address in one in twenty, a
// bold or italic tag pair and a typed reference now and then, one word in fifty with an accented
// letter (UTF-8), and a line break after every paragraph of three to eight sentences.
inline std::string MakeProseCorpus(std::size_t bytes, unsigned seed) {
    static const std::vector<std::string> words = {
        "the",    "river",  "ran",    "past",    "old",    "mill",    "and",     "into",
        "valley", "where",  "people", "talked",  "about",  "weather", "stories", "of",
        "light",  "time",   "a",      "morning", "walked", "through", "village", "with",
        "their",  "little", "dog",    "when",    "sun",    "rose",    "over",    "hills",
    };
    static const std::vector<std::string> accented = {
        "caf\xC3\xA9",
        "na\xC3\xAFve",
        "\xC3\x85ngstr\xC3\xB6m",
        "cr\xC3\xA8me",
        "fa\xC3\xA7"
        "ade",
        "r\xC3\xA9sum\xC3\xA9",
    };
    static const std::vector<std::string> extras = {
        "<b>bold</b>",
        "<i>quiet</i>",
        "&amp;",
        "&#8212;",
    };
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    };
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string text;
    text.reserve(bytes + 4096);
    while (text.size() < bytes) {
        for (int sentence = between(3, 8); sentence > 0; --sentence) {
            text += "It";
            for (int w = between(8, 24); w > 0; --w) {
                const int roll = between(0, 99);
                text += ' ';
                text += roll < 2 ? pick(accented) : roll < 4 ? pick(extras) : pick(words);
            }
            if (between(0, 19) == 0) {
                text += ", wrote ann.lee@example.org";
            }
            text += '.';
            if (between(0, 9) == 0) {
                text += std::to_string(between(1, 9));
            }
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

}  // namespace scribolt::bench
