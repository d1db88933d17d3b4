// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/KeyDescr.h"

#include <stdexcept>

namespace colmemo {

// Keeps one paint's coloured ranges by index, with RecordKeyRange feeding both the list and the
// extent they span.
void KeyExtent::Widen(std::int32_t StartPos, std::int32_t EndPos) {
    // Any negative bound counts as unset: after a StartPos of -5, a later 10 replaces it.
    if (MinKeyPos < 0 || MinKeyPos > StartPos) {
        MinKeyPos = StartPos;
    }
    if (MaxKeyPos < 0 || MaxKeyPos < EndPos) {
        MaxKeyPos = EndPos;
    }
}

TKeyDescrList::TKeyDescrList(std::int32_t Capacity) {
    // Reserves memory only; Count() stays 0, so the first Put must use index 0.
    records_.reserve(static_cast<std::size_t>(Capacity > 0 ? Capacity : 0));
}

void TKeyDescrList::Put(std::int32_t Index, const TKeyDescr& Range) {
    if (Index >= 0 && Index < Count()) {
        records_[static_cast<std::size_t>(Index)] = Range;
    } else if (Index == Count()) {
        records_.push_back(Range);
    } else {
        throw std::out_of_range("TKeyDescrList: index out of bounds");
    }
}

void TKeyDescrList::VoidAll() {
    for (TKeyDescr& record : records_) {
        // The other fields keep stale values, so readers must test StartPos first.
        record.StartPos = MaxInt;
    }
}

std::int32_t RecordKeyRange(TKeyDescrList& List, std::int32_t Index, const TKeyDescr& Range,
                            KeyExtent& Extent) {
    // Put goes first: if it throws, Extent stays unchanged.
    List.Put(Index, Range);
    Extent.Widen(Range.StartPos, Range.EndPos);
    return Index + 1;
}

}  // namespace colmemo
