// SPDX-License-Identifier: GPL-3.0-or-later
// The block kernel of the encoder for processors with AVX-512 (F and BW): one 64-byte vector per
// block, compared straight into mask registers. Built with those instruction sets and called only
// when the processor has them.

#include <immintrin.h>

#include "convert/Blocks.h"

namespace scribolt::detail {
namespace {

__m512i Load(const char* p) {
    return _mm512_loadu_si512(p);
}
__mmask64 Equal(__m512i v, char c) {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
}

struct Avx512Block {
    static constexpr int kBranchFreeStops = 2;
    static constexpr bool kMarksFootnotes = true;

    static BlockMasks Classify(const char* p) {
        const __m512i v = Load(p);
        const __mmask64 digit =
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('1')), _mm512_set1_epi8(9));
        const __mmask64 footnote = digit & Equal(Load(p - 1), '.') & Equal(Load(p + 1), ' ');
        const __mmask64 stops =
            _mm512_movepi8_mask(v) | footnote | Equal(v, '@') | Equal(v, '.') | Equal(v, '\n');
        return {stops, Equal(v, '<')};
    }

    static TagMasks Tags(const char* p) {
        const __m512i v = Load(p);
        const __m512i after = Load(p + 1);
        const __m512i lower = _mm512_or_si512(after, _mm512_set1_epi8(0x20));
        const __mmask64 letter = _mm512_cmplt_epu8_mask(
            _mm512_sub_epi8(lower, _mm512_set1_epi8('a')), _mm512_set1_epi8(26));
        const __mmask64 opensAfter =
            letter | Equal(after, '/') | Equal(after, '!') | Equal(after, '?');
        return {Equal(v, '<') & opensAfter, Equal(v, '>'), Equal(v, '@') | Equal(v, '.')};
    }

    static void Copy(char* out, const char* p) { _mm512_storeu_si512(out, Load(p)); }
};

}  // namespace

BlocksEnd EncodeBlocksAvx512(const char* text, std::size_t size, std::size_t position,
                             std::size_t until, char* out, bool tag) {
    return EncodeBlocks<Avx512Block>(text, size, position, until, out, tag);
}

}  // namespace scribolt::detail
