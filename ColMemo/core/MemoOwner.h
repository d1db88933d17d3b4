// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the colour rules and the key scanner need of the memo that owns them. The core
// needs no widget: the colour memo implements this, tests use MemoState.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "ColMemo/core/KeyDescr.h"

namespace colmemo {

class TColorRule;

// Supplies the ranges of a dtEventDraw rule. The handler writes its ranges into A[0] onward,
// positions counted from FromPos (a pointer into the NUL-terminated stretch being painted),
// and sets ItemsCount to their number; records past A.size() are not taken.
using TDrawEvent = std::function<void(TColorRule& Sender, const char* FromPos,
                                      std::span<TKeyDescr> A, std::int32_t& ItemsCount)>;

class MemoOwner {
public:
    virtual ~MemoOwner() = default;

    // MinKeyPos and MaxKeyPos of the current paint; every recorded range widens them.
    virtual KeyExtent& KeyPosExtent() = 0;

    // The ColorLimMax records handed to OnDraw; empty when ColorLimMax is 0 or below.
    virtual std::span<TKeyDescr> DrawBuffer() = 0;

    // The OnDraw event; empty when not assigned.
    virtual const TDrawEvent& OnDraw() const = 0;
};

// The memo's share of the scanner's state, ready to embed: the extent, the DrawBuffer
// sized by ColorLimMax, and the OnDraw event.
class MemoState : public MemoOwner {
public:
    KeyExtent& KeyPosExtent() override { return extent_; }
    std::span<TKeyDescr> DrawBuffer() override { return drawBuffer_; }
    const TDrawEvent& OnDraw() const override { return onDraw_; }

    std::int32_t MinKeyPos() const { return extent_.MinKeyPos; }
    std::int32_t MaxKeyPos() const { return extent_.MaxKeyPos; }

    std::int32_t ColorLimMax() const { return colorLimMax_; }
    // A new size replaces the buffer; the same size keeps it (and its contents).
    void SetColorLimMax(std::int32_t N);

    void SetOnDraw(TDrawEvent Handler) { onDraw_ = std::move(Handler); }

private:
    KeyExtent extent_;
    std::vector<TKeyDescr> drawBuffer_;
    std::int32_t colorLimMax_ = 0;
    TDrawEvent onDraw_;
};

}  // namespace colmemo
