// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace scribolt {

// Text files are read in pieces of this size through one buffer of kReadBufferBytes, which also
// has room for the few bytes of an unfinished character or line break held over to the next
// piece.
inline constexpr std::size_t kReadPieceBytes = 1 << 20;
inline constexpr std::size_t kReadBufferBytes = kReadPieceBytes + 4;

// Reads `fd` from where it stands to its end, or through `limit` bytes, in pieces through
// `buffer`. `feed(piece, last)` returns how many bytes at the end of the piece it leaves over;
// the next piece begins with them. The last call has `last` set (its piece may be empty).
// `advanced(bytes)` is told what each read added and may stop the reading by returning false.
// False when a read fails (errno says why) or `advanced` stopped it.
template <class Feed, class Advanced>
bool ReadPieces(int fd, char* buffer, std::uint64_t limit, Feed feed, Advanced advanced) {
    std::size_t held = 0;
    std::uint64_t done = 0;
    for (;;) {
        const std::size_t want =
            limit - done < kReadPieceBytes ? std::size_t(limit - done) : kReadPieceBytes;
        ssize_t got = 0;
        while (want > 0 && (got = ::read(fd, buffer + held, want)) < 0 && errno == EINTR) {
        }
        if (got < 0) {
            return false;
        }
        done += std::uint64_t(got);
        const bool last = got == 0;
        const std::string_view piece(buffer, held + std::size_t(got));
        held = feed(piece, last);
        if (last) {
            return true;
        }
        std::memmove(buffer, piece.data() + piece.size() - held, held);
        if (!advanced(got)) {
            return false;
        }
    }
}

// Reads a regular file twice from its start through `buffer`: once into `scan`, to learn how the
// file stores its text, and once into `decode`, so that nothing but one piece is held besides
// the decoded text. `prepare(bytes)` runs between the two with how many bytes the first read
// took; the second reads no more, so a file that grows meanwhile cannot overrun the room made
// for it. `scan` and `decode` are fed as by ReadPieces; `advanced` is told of both reads. False
// when a read fails (errno says why) or `advanced` stopped it.
template <class Scan, class Prepare, class Decode, class Advanced>
bool ReadTwice(int fd, char* buffer, std::uint64_t limit, Scan scan, Prepare prepare, Decode decode,
               Advanced advanced) {
    std::uint64_t scanned = 0;
    const auto counted = [&](ssize_t bytes) {
        scanned += std::uint64_t(bytes);
        return advanced(bytes);
    };
    if (!ReadPieces(fd, buffer, limit, scan, counted) || ::lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    prepare(scanned);
    return ReadPieces(fd, buffer, scanned, decode, advanced);
}

}  // namespace scribolt
