// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Encoding text 64 bytes at a time. A kernel for each kind of processor classifies a block into
// the bytes that need work, copies the block whole to the output, and then writes the work of
// each such byte in place, copying the rest of the block again behind it. The seldom blocks that
// hold a "<" or lie in a typed tag also find where tags open and end, and keep only the stops
// that a tag has.
//
// The kernels are built in files of their own with the instruction set they need, so that the
// program still runs on any x86-64 processor; everything shared here has internal linkage or is
// data, so that no function built for a newer processor can be picked by the linker for older
// code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scribolt::detail {

struct BlocksEnd {
    std::size_t position;  // the first byte not encoded
    char* out;             // the end of what was written
    bool tag;              // whether the encoded text ends inside a typed tag
};

// Encodes whole blocks from text[position] while they end by `until` and the text holds another
// 65 bytes after them; `tag` tells whether text[position] lies in a typed tag. The byte before
// `position` must be readable (position > 0) and `out` must have room for 6 output bytes per
// source byte, plus 128.
using BlocksFunction = BlocksEnd (*)(const char* text, std::size_t size, std::size_t position,
                                     std::size_t until, char* out, bool tag);

BlocksEnd EncodeBlocksSse2(const char* text, std::size_t size, std::size_t position,
                           std::size_t until, char* out, bool tag);
BlocksEnd EncodeBlocksAvx2(const char* text, std::size_t size, std::size_t position,
                           std::size_t until, char* out, bool tag);
BlocksEnd EncodeBlocksAvx512(const char* text, std::size_t size, std::size_t position,
                             std::size_t until, char* out, bool tag);

// The accented and special bytes that are written as numeric character references.
inline constexpr std::array<unsigned char, 38> kReferencedBytes = {
    131, 162, 163, 165, 196, 197, 198, 199, 201, 209, 214, 220, 223, 224, 225, 226, 228, 229, 230,
    231, 232, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243, 244, 246, 249, 250, 251, 252, 255,
};

// What a byte that stops a plain run is written as: "&#N;" for the bytes of the reference
// table, "&#64;" and "&#46;" for the at sign and the full stop, a paragraph for LF, a footnote
// mark for the digits 1 to 9 (a digit stops a run only as a footnote mark) and the byte itself
// for all others. Fixed-width entries, so that writing one is a single sixteen-byte copy.
struct StopBytes {
    std::array<std::array<char, 16>, 256> text{};
    std::array<unsigned char, 256> length{};

    constexpr StopBytes() {
        for (int byte = 0; byte < 256; ++byte) {
            text[byte][0] = static_cast<char>(byte);
            length[byte] = 1;
        }
        for (unsigned char byte : kReferencedBytes) {
            SetReference(byte, byte == 131 ? 402 : byte);  // byte 131 is the small f with hook
        }
        SetReference('@', 64);
        SetReference('.', 46);
        Set('\n', "\n<P>\r\n");
        for (char digit = '1'; digit <= '9'; ++digit) {
            const char mark[] = {'<', 's', 'u', 'p', '>', digit, '<', '/', 's', 'u', 'p', '>'};
            Set(static_cast<unsigned char>(digit), std::string_view(mark, sizeof mark));
        }
    }

    constexpr void SetReference(unsigned char byte, int number) {
        char digits[4] = {};
        int count = 0;
        for (int rest = number; rest > 0; rest /= 10) {
            digits[count++] = static_cast<char>('0' + rest % 10);
        }
        char reference[8] = {'&', '#'};
        std::size_t size = 2;
        while (count > 0) {
            reference[size++] = digits[--count];
        }
        reference[size++] = ';';
        Set(byte, std::string_view(reference, size));
    }

    constexpr void Set(unsigned char byte, std::string_view replacement) {
        text[byte] = {};
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            text[byte][i] = replacement[i];
        }
        length[byte] = static_cast<unsigned char>(replacement.size());
    }
};
inline constexpr StopBytes kStopBytes;

namespace {

struct BlockMasks {
    std::uint64_t stops;      // bytes that need work: "@", ".", LF, any byte from 128 up, and
                              // a digit 1 to 9 between "." and a space
    std::uint64_t lessThans;  // not 0 when the block holds a "<"
};

struct TagMasks {
    std::uint64_t openers;  // "<" before a letter, "/", "!" or "?"
    std::uint64_t closers;  // ">"
    std::uint64_t stops;    // what needs work inside a tag: "@" and "."
};

// The bytes of a block that lie in a typed tag, from its "<" to its ">", given whether the
// block starts in one; leaves `tag` telling whether it ends in one.
inline std::uint64_t TagSpans(const TagMasks& masks, bool& tag) {
    std::uint64_t inTag = 0;
    std::uint64_t rest = ~std::uint64_t{0};  // the bytes after the last opener or closer seen
    for (;;) {
        if (tag) {
            const std::uint64_t closers = masks.closers & rest;
            if (closers == 0) {
                return inTag | rest;
            }
            const std::uint64_t span = rest & (((closers & (0 - closers)) << 1) - 1);
            inTag |= span;
            rest &= ~span;
            tag = false;
        } else {
            const std::uint64_t openers = masks.openers & rest;
            if (openers == 0) {
                return inTag;
            }
            rest &= ~((openers & (0 - openers)) - 1);
            tag = true;
        }
    }
}

// Writes the work of the lowest stop in `stops` and copies the rest of the block behind it.
// Without a branch on whether there is a stop, so that a block's first stops cost no
// misprediction: when there is none, the replacement written lands where the copy of the rest
// of the block then overwrites it, and neither the output nor the block advances.
template <class Block>
inline char* WriteStop(const char* p, std::uint64_t& stops, std::uint64_t inTag, std::size_t& done,
                       char* w) {
    const std::size_t present = stops != 0 ? 1 : 0;
    const std::size_t keep = 0 - present;
    const auto at = static_cast<std::size_t>(__builtin_ctzll(stops | (std::uint64_t{1} << 63)));
    w += (at - done) & keep;
    const auto byte = static_cast<unsigned char>(p[at]);
    __builtin_memcpy(w, kStopBytes.text[byte].data(), 16);
    w += kStopBytes.length[byte] & keep;
    std::size_t taken = 1;
    if constexpr (!Block::kMarksFootnotes) {
        // A footnote mark's digit is taken with its full stop (p[64] and p[65] are readable).
        const auto next = static_cast<unsigned char>(p[at + 1]);
        const std::size_t mark = static_cast<std::size_t>(((inTag >> at) & 1) == 0) &
                                 static_cast<std::size_t>(byte == '.') &
                                 static_cast<std::size_t>(next - 0x31u < 9u) &
                                 static_cast<std::size_t>(p[at + 2] == ' ');
        __builtin_memcpy(w, kStopBytes.text[next].data(), 16);
        w += kStopBytes.length[next] & (0 - mark) & keep;
        taken += mark;
    }
    done += (at + taken - done) & keep;
    Block::Copy(w, p + done);
    stops &= stops - 1;
    return w;
}

// The loop every kernel shares. `Block` gives Classify(p), the masks of the 64 bytes at p, and
// Tags(p), the masks a block with tags needs (both may read p[-1] and p[64]); Copy(out, p),
// which copies 64 bytes; kMarksFootnotes, whether its stops include footnote marks (without
// them, the digit after each full stop is checked) and kBranchFreeStops, how many stops a block
// takes without a branch. The next block is classified before this one's stops are handled: a
// mispredicted branch on the stops then never waits for the classification.
template <class Block>
inline BlocksEnd EncodeBlocks(const char* text, std::size_t size, std::size_t i, std::size_t until,
                              char* w, bool tag) {
    // Copying the rest of a block again after a stop reads up to 65 bytes past the block: 64
    // from the byte after the last stop, which may be a footnote mark's digit after the block.
    const auto fits = [&](std::size_t at) { return at + 64 <= until && at + 129 <= size; };
    if (i == 0 || !fits(i)) {
        return {i, w, tag};
    }
    const char* p = text + i;
    BlockMasks masks = Block::Classify(p);
    for (;;) {
        Block::Copy(w, p);
        const bool more = fits(i + 64);
        const BlockMasks next = more ? Block::Classify(p + 64) : BlockMasks{0, 0};
        std::uint64_t stops = masks.stops;
        std::uint64_t inTag = 0;
        if (tag || masks.lessThans != 0) {
            const TagMasks tags = Block::Tags(p);
            inTag = TagSpans(tags, tag);
            stops = (stops & ~inTag) | (tags.stops & inTag);
        }
        std::size_t done = 0;
        w = WriteStop<Block>(p, stops, inTag, done, w);
        if constexpr (Block::kBranchFreeStops > 1) {
            w = WriteStop<Block>(p, stops, inTag, done, w);
        }
        while (stops != 0) {
            w = WriteStop<Block>(p, stops, inTag, done, w);
        }
        if (done > 64) {  // a footnote mark whose full stop ended the block
            return {i + done, w, tag};
        }
        w += 64 - done;
        i += 64;
        if (!more) {
            return {i, w, tag};
        }
        p += 64;
        masks = next;
    }
}

}  // namespace
}  // namespace scribolt::detail
