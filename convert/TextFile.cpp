// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TextFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "convert/ByteScan.h"
#include "convert/Cp1252.h"
#include "convert/FileDescriptor.h"
#include "convert/FileError.h"
#include "convert/PieceReader.h"
#include "convert/TextFormat.h"
#include "convert/Utf8.h"

namespace scribolt {
namespace {

using detail::ReadUtf8;
using detail::Utf8Char;

// Whether a file is read as UTF-8: as the caller chose, or as its bytes decide.
bool ReadsAsUtf8(const TextFormatScan& scan, ReadEncoding encoding) {
    switch (encoding) {
        case ReadEncoding::Utf8:
            return true;
        case ReadEncoding::Windows1252:
            return false;
        case ReadEncoding::Automatic:
            break;
    }
    return scan.readAsUtf8();
}

// A byte-order mark is dropped only when the text is read as UTF-8.
bool SkipsBom(const TextFormatScan& scan, ReadEncoding encoding) {
    return scan.bom() && ReadsAsUtf8(scan, encoding);
}

// Large buffers are filled once from start to end; huge pages spare most of the page faults,
// which would otherwise cost more than the work itself.
void AdviseHugePages(const void* data, std::size_t size) {
    constexpr std::uintptr_t kPage = 4096;
    if (size < (4u << 20)) {
        return;
    }
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Turns file bytes into Windows-1252 text: every lone CR or LF becomes CR LF and, for a UTF-8
// file, characters are decoded. A byte that starts no well-formed character (possible only
// after a byte-order mark) is kept as a Windows-1252 byte, so nothing is lost. Fed in pieces
// like TextFormatScan.
class Windows1252TextDecoder {
public:
    // Appends to `text`.
    Windows1252TextDecoder(bool utf8, bool skipBom, std::string& text)
        : utf8_(utf8), skipBom_(skipBom), text_(text) {}

    std::size_t Feed(std::string_view piece, bool last) {
        const detail::DecodablePiece decodable =
            detail::TakeDecodable(piece, last, utf8_, skipBom_);
        if (utf8_) {
            Append<true>(decodable.now);
        } else {
            Append<false>(decodable.now);
        }
        return decodable.held;
    }

private:
    template <bool utf8>
    void Append(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::size_t stop = detail::FindStop<utf8, '\r', '\n'>(bytes, i);
            text_.append(bytes.data() + i, stop - i);
            i = stop;
            if (i == bytes.size()) {
                break;
            }
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                const bool pair = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
                text_ += "\r\n";
                i += pair ? 2 : 1;
                continue;
            }
            const Utf8Char c = ReadUtf8(bytes, i);
            if (c.length == 0) {
                text_ += bytes[i++];
            } else {
                AppendCodePoint(text_, c.codePoint);
                i += c.length;
            }
        }
    }

    bool utf8_;
    bool skipBom_;
    std::string& text_;
};

// A string for the whole text of a file, with room for what decoding may add.
std::string TextBuffer(std::size_t expectedSize) {
    std::string text;
    text.reserve(expectedSize + 16);
    AdviseHugePages(text.data(), text.capacity());
    return text;
}

// Reads a file descriptor to its end through one small buffer, as ReadPieces does; throws
// std::system_error when a read fails.
template <class Take>
void ReadAllPieces(int fd, Take take) {
    const std::unique_ptr<char[]> buffer(new char[kReadBufferBytes]);
    if (!ReadPieces(fd, buffer.get(), UINT64_MAX, take, [](ssize_t) { return true; })) {
        throw std::system_error(errno, std::generic_category());
    }
}

std::string ReadEverything(int fd) {
    std::string bytes;
    ReadAllPieces(fd, [&](std::string_view piece, bool) {
        bytes.append(piece);
        return std::size_t{0};
    });
    return bytes;
}

// A regular file is read twice (ReadTwice), once to learn how to read it and once to decode it.
// `decoded` is called after each piece with the text decoded so far.
template <class Decoded>
void DecodeRegularFile(int fd, char* buffer, std::string& text, ReadEncoding encoding,
                       Decoded decoded) {
    TextFormatScan scan;
    std::optional<Windows1252TextDecoder> decoder;
    const bool read = ReadTwice(
        fd, buffer, UINT64_MAX,
        [&](std::string_view piece, bool last) { return scan.Feed(piece, last); },
        [&](std::uint64_t) {
            decoder.emplace(ReadsAsUtf8(scan, encoding), SkipsBom(scan, encoding), text);
        },
        [&](std::string_view piece, bool last) {
            const std::size_t held = decoder->Feed(piece, last);
            decoded(text);
            return held;
        },
        [](ssize_t) { return true; });
    if (!read) {
        throw std::system_error(errno, std::generic_category());
    }
}

// An unnamed file in $TMPDIR (else /tmp), gone with its descriptor; none where the folder takes
// no such file.
FileDescriptor UnnamedTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || folder[0] != '/') {
        folder = "/tmp";
    }
    return FileDescriptor(::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

// The bytes of a stream read so far: in an unnamed temporary file, so that memory stays bounded
// whatever comes, or in memory where no such file can be made or it fills.
class StreamCopy {
public:
    StreamCopy() : file_(UnnamedTemporaryFile()) {}

    void Append(std::string_view piece) {
        if (file_.get() >= 0) {
            if (WriteAll(file_.get(), piece)) {
                inFile_ += piece.size();
                return;
            }
            MoveIntoMemory();
        }
        bytes_.append(piece);
    }

    // The file, read again from its start; -1 when the bytes are in memory.
    int Rewound() const {
        return file_.get() >= 0 && ::lseek(file_.get(), 0, SEEK_SET) == 0 ? file_.get() : -1;
    }
    const std::string& bytes() const { return bytes_; }

private:
    // The pieces the file took whole come into memory; a piece it took in part follows them.
    void MoveIntoMemory() {
        if (::lseek(file_.get(), 0, SEEK_SET) != 0) {
            throw std::system_error(errno, std::generic_category());
        }
        bytes_ = ReadEverything(file_.get());
        if (bytes_.size() < inFile_) {
            throw std::system_error(EIO, std::generic_category());
        }
        bytes_.resize(inFile_);
        file_ = FileDescriptor(-1);
    }

    FileDescriptor file_;
    std::size_t inFile_ = 0;
    std::string bytes_;
};

// A stream (standard input, a pipe) can be read only once, and how to decode it is known only
// at its end: it is copied, then decoded as a regular file is.
template <class Decoded>
void DecodeStream(int fd, char* buffer, std::string& text, ReadEncoding encoding, Decoded decoded) {
    StreamCopy copy;
    const bool read = ReadPieces(
        fd, buffer, UINT64_MAX,
        [&](std::string_view piece, bool) {
            copy.Append(piece);
            return std::size_t{0};
        },
        [](ssize_t) { return true; });
    if (!read) {
        throw std::system_error(errno, std::generic_category());
    }
    if (const int file = copy.Rewound(); file >= 0) {
        DecodeRegularFile(file, buffer, text, encoding, decoded);
    } else {
        text = DecodeTextFile(copy.bytes(), encoding);
        decoded(text);
    }
}

// Opens a file for reading and runs `read` on it, telling whether it is a regular file; any failure
// to read it is "Cannot open file".
template <class Read>
auto WithFileToRead(const std::string& path, Read read) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        throw FileError::CannotOpen(path);
    }
    try {
        return read(fd.get(), S_ISREG(info.st_mode));
    } catch (const std::system_error&) {
        throw FileError::CannotOpen(path);
    }
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes, ReadEncoding encoding) {
    TextFormatScan scan(true);
    scan.Feed(bytes, true);
    std::string text = TextBuffer(bytes.size() + scan.lineFeeds());
    Windows1252TextDecoder(ReadsAsUtf8(scan, encoding), SkipsBom(scan, encoding), text)
        .Feed(bytes, true);
    return text;
}

TextFileReader::TextFileReader() : buffer_(new char[kReadBufferBytes]) {}

TextFileReader::~TextFileReader() = default;

void TextFileReader::Read(const std::string& path, const WriteBytes& take, ReadEncoding encoding) {
    WithFileToRead(path, [&](int fd, bool regular) { Decode(fd, regular, take, encoding); });
}

void TextFileReader::ReadStandardInput(const WriteBytes& take, ReadEncoding encoding) {
    struct stat info {};
    try {
        Decode(STDIN_FILENO, ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode), take,
               encoding);
    } catch (const std::system_error&) {
        throw FileError::CannotOpen("standard input");
    }
}

void TextFileReader::Decode(int fd, bool regular, const WriteBytes& take, ReadEncoding encoding) {
    decoded_.clear();
    const auto handOn = [&](std::string& text) {
        take(text);
        text.clear();
    };
    if (regular) {
        DecodeRegularFile(fd, buffer_.get(), decoded_, encoding, handOn);
    } else {
        DecodeStream(fd, buffer_.get(), decoded_, encoding, handOn);
    }
}

void ReadTextFile(const std::string& path, const WriteBytes& take, ReadEncoding encoding) {
    TextFileReader().Read(path, take, encoding);
}

}  // namespace scribolt
