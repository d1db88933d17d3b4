// SPDX-License-Identifier: GPL-3.0-or-later
// The block kernel of the encoder for processors with AVX2: two 32-byte vectors per block. Built
// with -mavx2 and called only when the processor has it.

#include <immintrin.h>

#include "convert/Blocks.h"

namespace scribolt::detail {
namespace {

__m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__m256i Equal(__m256i v, char c) {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}
std::uint64_t Bits(__m256i v) {
    return static_cast<unsigned>(_mm256_movemask_epi8(v));
}

struct Avx2Block {
    static constexpr int kBranchFreeStops = 2;
    static constexpr bool kMarksFootnotes = true;

    static BlockMasks Classify(const char* p) {
        BlockMasks masks{0, 0};
        __m256i lessThans = _mm256_setzero_si256();
#pragma GCC unroll 2
        for (int part = 0; part < 2; ++part) {
            const char* at = p + 32 * part;
            const __m256i v = Load(at);
            lessThans = _mm256_or_si256(lessThans, Equal(v, '<'));
            // Signed comparisons: a byte from 128 up is negative, so it is no digit.
            const __m256i digit = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('0')),
                                                   _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), v));
            const __m256i footnote = _mm256_and_si256(
                digit, _mm256_and_si256(Equal(Load(at - 1), '.'), Equal(Load(at + 1), ' ')));
            // The top bit of each byte is what the mask takes: v itself marks the high bytes.
            const __m256i stops =
                _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(v, footnote), Equal(v, '@')),
                                _mm256_or_si256(Equal(v, '.'), Equal(v, '\n')));
            const int shift = 32 * part;
            masks.stops |=
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(stops)))
                << shift;
        }
        masks.lessThans = Bits(lessThans);
        return masks;
    }

    static TagMasks Tags(const char* p) {
        TagMasks masks{0, 0, 0};
#pragma GCC unroll 2
        for (int part = 0; part < 2; ++part) {
            const char* at = p + 32 * part;
            const __m256i v = Load(at);
            const __m256i after = Load(at + 1);
            // Signed comparisons: a byte from 128 up is negative, so it is no letter.
            const __m256i lower = _mm256_or_si256(after, _mm256_set1_epi8(0x20));
            const __m256i letter =
                _mm256_and_si256(_mm256_cmpgt_epi8(lower, _mm256_set1_epi8('a' - 1)),
                                 _mm256_cmpgt_epi8(_mm256_set1_epi8('z' + 1), lower));
            const __m256i opensAfter =
                _mm256_or_si256(_mm256_or_si256(letter, Equal(after, '/')),
                                _mm256_or_si256(Equal(after, '!'), Equal(after, '?')));
            const int shift = 32 * part;
            masks.openers |= Bits(_mm256_and_si256(Equal(v, '<'), opensAfter)) << shift;
            masks.closers |= Bits(Equal(v, '>')) << shift;
            masks.stops |= Bits(_mm256_or_si256(Equal(v, '@'), Equal(v, '.'))) << shift;
        }
        return masks;
    }

    static void Copy(char* out, const char* p) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), Load(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), Load(p + 32));
    }
};

}  // namespace

BlocksEnd EncodeBlocksAvx2(const char* text, std::size_t size, std::size_t position,
                           std::size_t until, char* out, bool tag) {
    return EncodeBlocks<Avx2Block>(text, size, position, until, out, tag);
}

}  // namespace scribolt::detail
