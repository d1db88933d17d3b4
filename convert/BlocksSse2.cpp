// SPDX-License-Identifier: GPL-3.0-or-later
// The block kernel of the encoder for every x86-64 processor: four sixteen-byte vectors per block.

#include <emmintrin.h>

#include "convert/Blocks.h"

namespace scribolt::detail {
namespace {

__m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
__m128i Equal(__m128i v, char c) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
std::uint64_t Bits(__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}

// Footnote marks are left to the loop's look after each full stop: with sixteen-byte vectors,
// finding them costs more than the look.
struct Sse2Block {
    static constexpr int kBranchFreeStops = 1;
    static constexpr bool kMarksFootnotes = false;

    static BlockMasks Classify(const char* p) {
        BlockMasks masks{0, 0};
        __m128i lessThans = _mm_setzero_si128();
#pragma GCC unroll 4
        for (int part = 0; part < 4; ++part) {
            const char* at = p + 16 * part;
            const __m128i v = Load(at);
            lessThans = _mm_or_si128(lessThans, Equal(v, '<'));
            // The top bit of each byte is what the mask takes: v itself marks the high bytes.
            const __m128i stops = _mm_or_si128(_mm_or_si128(v, Equal(v, '@')),
                                               _mm_or_si128(Equal(v, '.'), Equal(v, '\n')));
            const int shift = 16 * part;
            masks.stops |=
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(stops)))
                << shift;
        }
        masks.lessThans = Bits(lessThans);
        return masks;
    }

    static TagMasks Tags(const char* p) {
        TagMasks masks{0, 0, 0};
#pragma GCC unroll 4
        for (int part = 0; part < 4; ++part) {
            const char* at = p + 16 * part;
            const __m128i v = Load(at);
            const __m128i after = Load(at + 1);
            // Signed comparisons: a byte from 128 up is negative, so it is no letter.
            const __m128i lower = _mm_or_si128(after, _mm_set1_epi8(0x20));
            const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                                 _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
            const __m128i opensAfter =
                _mm_or_si128(_mm_or_si128(letter, Equal(after, '/')),
                             _mm_or_si128(Equal(after, '!'), Equal(after, '?')));
            const int shift = 16 * part;
            masks.openers |= Bits(_mm_and_si128(Equal(v, '<'), opensAfter)) << shift;
            masks.closers |= Bits(Equal(v, '>')) << shift;
            masks.stops |= Bits(_mm_or_si128(Equal(v, '@'), Equal(v, '.'))) << shift;
        }
        return masks;
    }

    static void Copy(char* out, const char* p) {
#pragma GCC unroll 4
        for (int part = 0; part < 4; ++part) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), Load(p + 16 * part));
        }
    }
};

}  // namespace

BlocksEnd EncodeBlocksSse2(const char* text, std::size_t size, std::size_t position,
                           std::size_t until, char* out, bool tag) {
    return EncodeBlocks<Sse2Block>(text, size, position, until, out, tag);
}

}  // namespace scribolt::detail
