// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "ColMemo/core/Colors.h"

namespace colmemo {

// StartPos of a record that holds no range.
inline constexpr std::int32_t MaxInt = std::numeric_limits<std::int32_t>::max();

// Moves a position reported by an OnDraw handler by plain 32-bit addition: a handler's
// out-of-range values wrap instead of being undefined.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// One coloured stretch of the memo's text; both ends are included.
struct TKeyDescr {
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0;
    TColor KeyColor = 0;
    std::uint8_t Layer = 0;  // the higher layer wins where ranges overlap
    bool IsKeyword = false;  // found by a keyword rule

    friend bool operator==(const TKeyDescr&, const TKeyDescr&) = default;
};

// The smallest StartPos and largest EndPos recorded in one paint, -1 while there is none;
// the painter sizes its cell buffer from them.
struct KeyExtent {
    std::int32_t MinKeyPos = -1;
    std::int32_t MaxKeyPos = -1;

    void Reset() { MinKeyPos = MaxKeyPos = -1; }
    void Widen(std::int32_t StartPos, std::int32_t EndPos);
};

// The ranges of one paint. Records are reused by index from paint to paint and the list
// never shrinks, so a paint allocates nothing once the list has its working size.
class TKeyDescrList {
public:
    explicit TKeyDescrList(std::int32_t Capacity = 100);

    std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()); }
    TKeyDescr& operator[](std::int32_t Index) { return records_[static_cast<std::size_t>(Index)]; }
    const TKeyDescr& operator[](std::int32_t Index) const {
        return records_[static_cast<std::size_t>(Index)];
    }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    // Overwrites the record at Index, or appends one when Index is the count.
    // An Index past the count would leave a gap of stale records: std::out_of_range.
    void Put(std::int32_t Index, const TKeyDescr& Range);

    // Marks every record as holding no range, at the start of a paint.
    void VoidAll();

private:
    std::vector<TKeyDescr> records_;
};

// Records Range at Index and widens Extent; returns the index of the next writer.
std::int32_t RecordKeyRange(TKeyDescrList& List, std::int32_t Index, const TKeyDescr& Range,
                            KeyExtent& Extent);

}  // namespace colmemo
