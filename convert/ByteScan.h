// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding the next byte that needs work, sixteen bytes at a time: the text model and the encoder
// copy the long runs between such bytes whole.

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scribolt::detail {

template <bool kHighBytes, char... kBytes>
constexpr bool IsStop(char c) {
    return (kHighBytes && static_cast<unsigned char>(c) >= 0x80) || ((c == kBytes) || ...);
}

#if defined(__SSE2__)
template <bool kHighBytes, char... kBytes>
int StopMask(__m128i v) {
    int mask = (0 | ... | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kBytes))));
    if constexpr (kHighBytes) {
        mask |= _mm_movemask_epi8(v);
    }
    return mask;
}
#endif

// The index of the first byte from `i` on that is one of `kBytes` (or, with kHighBytes, has its
// top bit set), or the size of `s` when there is none.
template <bool kHighBytes, char... kBytes>
std::size_t FindStop(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        if (const int mask = StopMask<kHighBytes, kBytes...>(v)) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (i < s.size() && !IsStop<kHighBytes, kBytes...>(s[i])) {
        ++i;
    }
    return i;
}

// Copies the bytes from s[i] on to `out` up to the first stop (as FindStop) or `until`, and
// returns how many it copied. Copying sixteen bytes at a time, it may write up to fifteen bytes
// past those: `out` must have that room.
template <bool kHighBytes, char... kBytes>
std::size_t CopyToStop(std::string_view s, std::size_t i, std::size_t until, char* out) {
    const std::size_t start = i;
#if defined(__SSE2__)
    for (; i + 16 <= until; i += 16, out += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        if (const int mask = StopMask<kHighBytes, kBytes...>(v)) {
            return i - start + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (i < until && !IsStop<kHighBytes, kBytes...>(s[i])) {
        *out++ = s[i++];
    }
    return i - start;
}

}  // namespace scribolt::detail
