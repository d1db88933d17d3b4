// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace colmemo {

// A colour as $00BBGGRR (red in the low byte); with the top bit set, the low byte
// names a system colour instead.
using TColor = std::int32_t;

inline constexpr TColor clRed = 255;
inline constexpr TColor clYellow = 65535;
inline constexpr TColor clNavy = 8388608;
inline constexpr TColor clBlue = 16711680;
inline constexpr TColor clWindow = -2147483643;

}  // namespace colmemo
