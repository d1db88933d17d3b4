// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/MemoOwner.h"

namespace colmemo {

void MemoState::SetColorLimMax(std::int32_t N) {
    if (N == colorLimMax_) {
        return;
    }
    // The buffer comes first: if its allocation throws, size and buffer both keep their old
    // values.
    drawBuffer_ = std::vector<TKeyDescr>(static_cast<std::size_t>(N > 0 ? N : 0));
    colorLimMax_ = N;
}

}  // namespace colmemo
