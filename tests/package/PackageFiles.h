// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/support/BuildPlaces.h"
#include "tests/support/Process.h"

namespace scribolt::testing {

// The words of `text` that start with "-", such as "-o" and "--output" in "-o, --output FILE".
inline std::set<std::string> OptionWords(std::string_view text) {
    std::set<std::string> words;
    std::string word;
    std::istringstream in{std::string(text)};
    while (in >> word) {
        while (!word.empty() && (word.back() == ',' || word.back() == '"')) {
            word.pop_back();
        }
        if (word.starts_with('-')) {
            words.insert(word);
        }
    }
    return words;
}

// The options "scribolt --help" lists: the words that start its option lines.
inline std::set<std::string> HelpOptions() {
    const ProcessResult help = RunProcess({kScriboltBinary, "--help"});
    EXPECT_EQ(help.status, 0);
    std::set<std::string> options;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  -")) {
            options.merge(OptionWords(line.substr(2, line.find("  ", 2) - 2)));
        }
    }
    return options;
}

}  // namespace scribolt::testing
