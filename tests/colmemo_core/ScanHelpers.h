// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for driving the scanner the way the painter does: the text is copied into a
// buffer that ends with the NUL at the limit, exactly as long as that, so the address
// sanitizer catches any read past it.

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "ColMemo/core/ColorRules.h"

namespace colmemo {

inline void PrintTo(const TKeyDescr& range, std::ostream* os) {
    *os << "{" << range.StartPos << ".." << range.EndPos << " colour " << range.KeyColor
        << " layer " << int{range.Layer} << (range.IsKeyword ? " keyword" : "") << "}";
}

class PaintedText {
public:
    // Keeps the first limit characters of text (all of it by default) and a NUL after them.
    explicit PaintedText(std::string_view text, std::size_t limit = std::string_view::npos)
        : limit_(std::min(limit, text.size())), bytes_(new char[limit_ + 1]) {
        std::memcpy(bytes_.get(), text.data(), limit_);
        bytes_[limit_] = '\0';
    }
    const char* Text() const { return bytes_.get(); }
    std::int32_t Limit() const { return static_cast<std::int32_t>(limit_); }

private:
    std::size_t limit_;
    std::unique_ptr<char[]> bytes_;
};

// The records List holds from index first up to (not including) last.
inline std::vector<TKeyDescr> Recorded(const TKeyDescrList& list, std::int32_t first,
                                       std::int32_t last) {
    std::vector<TKeyDescr> ranges;
    for (std::int32_t i = first; i < last; ++i) {
        ranges.push_back(list[i]);
    }
    return ranges;
}

struct ScanResult {
    std::int32_t next = 0;
    std::vector<TKeyDescr> ranges;
};

// Scans text from offset from with a fresh list, writing from index 0.
inline ScanResult Scan(TColorRule& rule, std::string_view text, std::int32_t from = 0) {
    const PaintedText painted(text);
    TKeyDescrList list;
    ScanResult result;
    result.next = rule.FindKeys(0, painted.Text(), painted.Text() + from, painted.Limit(), list);
    result.ranges = Recorded(list, 0, result.next);
    return result;
}

}  // namespace colmemo
