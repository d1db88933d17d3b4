#pragma once

// Finding the next byte that needs work, sixteen bytes at a time: the text model and the encoder
// copy the long runs between such bytes whole.

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scribolt::detail {

// The index of the first byte from `i` on that is one of `kBytes` (or, with kHighBytes, has its
// top bit set), or the size of `s` when there is none.
template <bool kHighBytes, char... kBytes>
std::size_t FindStop(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        int mask = (0 | ... | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(kBytes))));
        if constexpr (kHighBytes) {
            mask |= _mm_movemask_epi8(v);
        }
        if (mask != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if ((kHighBytes && static_cast<unsigned char>(c) >= 0x80) || ((c == kBytes) || ...)) {
            return i;
        }
    }
    return s.size();
}

}  // namespace scribolt::detail
