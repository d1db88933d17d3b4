// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A deliberately plain encoder written straight from the rules, one pass of steps at a time,
// with no shortcuts. The fast encoder must agree with it on every input.

#include <map>
#include <string>
#include <string_view>

namespace scribolt::testing {

// Encodes a text byte by byte as the yardstick for another encoder. The table maps a byte to the
// number written in its reference, so 233 gives reference 233 but 131 gives 402; a byte without an
// entry is copied unless another rule applies. ReferenceEncode consults it last among the special
// characters, once tags and existing references have been ruled out.
inline const std::map<unsigned char, int>& ReferenceNumbers() {
    static const std::map<unsigned char, int> numbers = {
        {131, 402}, {162, 162}, {163, 163}, {165, 165}, {196, 196}, {197, 197}, {198, 198},
        {199, 199}, {201, 201}, {209, 209}, {214, 214}, {220, 220}, {223, 223}, {224, 224},
        {225, 225}, {226, 226}, {228, 228}, {229, 229}, {230, 230}, {231, 231}, {232, 232},
        {233, 233}, {234, 234}, {235, 235}, {236, 236}, {237, 237}, {238, 238}, {239, 239},
        {241, 241}, {242, 242}, {243, 243}, {244, 244}, {246, 246}, {249, 249}, {250, 250},
        {251, 251}, {252, 252}, {255, 255},
    };
    return numbers;
}

// Two states carry over between passes: tag, inside a tag, and ref, inside a character reference.
// Each pass moves at least one byte forward.
inline std::string ReferenceEncode(std::string_view s) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    std::string out;
    std::size_t i = 0;
    bool tag = false;
    bool ref = false;
    while (i < s.size()) {
        bool moved = false;
        // The closing bracket ends the tag before the copying step, so it is written as ordinary
        // text further down.
        if (i < s.size() && tag && s[i] == '>') {
            tag = false;
        }
        const bool opensTag =
            s[i] == '<' && i + 1 < s.size() &&
            (letter(at(i + 1)) || at(i + 1) == '/' || at(i + 1) == '!' || at(i + 1) == '?');
        if (i < s.size() && (tag || opensTag)) {
            tag = true;
            out += s[i] == '@' ? "&#64;" : s[i] == '.' ? "&#46;" : std::string(1, s[i]);
            ++i;
            moved = true;
        }
        // The tag step may have moved i on, even to the end, so the bounds are tested again. What
        // ends a reference, such as ";", is not copied here.
        if (i < s.size() && ref && !(letter(s[i]) || digit(s[i]) || s[i] == '#')) {
            ref = false;
        }
        const bool opensRef = i < s.size() && s[i] == '&' && i + 1 < s.size() &&
                              (letter(at(i + 1)) || at(i + 1) == '#');
        if (i < s.size() && (ref || opensRef)) {
            ref = true;
            out += s[i];
            ++i;
            moved = true;
        }
        if (tag || ref || moved || i >= s.size()) {
            continue;
        }
        const char c = s[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '@') {
            out += "&#64;";
        } else if (c == '.') {
            // The digit rule looks back at the source, not the output, where this dot is already a
            // reference. In "a.2 b" the 2 is raised; in "a.12 b" neither digit is, as the 1 lacks
            // the blank and the 2 lacks the dot.
            out += "&#46;";
        } else if (c >= '1' && c <= '9' && i > 0 && s[i - 1] == '.' && at(i + 1) == ' ' &&
                   i + 1 < s.size()) {
            out += "<sup>" + std::string(1, c) + "</sup>";
        } else if (ReferenceNumbers().count(byte)) {
            out += "&#" + std::to_string(ReferenceNumbers().at(byte)) + ";";
        } else if (c == '\n') {
            // A preceding \r has already been copied, so the output line still ends in \r\n before
            // the paragraph tag.
            out += "\n<P>\r\n";
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

}  // namespace scribolt::testing
