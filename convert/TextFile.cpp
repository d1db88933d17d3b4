#include "convert/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "convert/Cp1252.h"
#include "convert/FileError.h"

namespace scribolt {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Index of the first byte from `from` on with its top bit set, or the size when none.
std::size_t SkipAscii(std::string_view bytes, std::size_t from) {
    std::size_t i = from;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL) {
            break;
        }
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
    }
    return i;
}

struct Utf8Char {
    char32_t codePoint;
    std::size_t length;  // 0 when the bytes at the position are not well-formed UTF-8
};

// Reads one multi-byte UTF-8 character; rejects overlong forms, surrogates and values past
// U+10FFFF, as a strict decoder must.
Utf8Char ReadUtf8(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t codePoint;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > bytes.size()) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {0, 0};
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {0, 0};
    }
    return {codePoint, length};
}

bool IsUtf8WithNonAscii(std::string_view bytes) {
    bool nonAscii = false;
    for (std::size_t i = SkipAscii(bytes, 0); i < bytes.size(); i = SkipAscii(bytes, i)) {
        const Utf8Char c = ReadUtf8(bytes, i);
        if (c.length == 0) {
            return false;
        }
        nonAscii = true;
        i += c.length;
    }
    return nonAscii;
}

// Decodes UTF-8 into system bytes. A byte that starts no well-formed character (possible only
// after a byte-order mark) is kept as a Windows-1252 byte, so nothing is lost.
std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t asciiEnd = SkipAscii(bytes, i);
        out.append(bytes.data() + i, asciiEnd - i);
        i = asciiEnd;
        if (i == bytes.size()) {
            break;
        }
        const Utf8Char c = ReadUtf8(bytes, i);
        if (c.length == 0) {
            out += bytes[i++];
        } else {
            AppendCodePoint(out, c.codePoint);
            i += c.length;
        }
    }
    return out;
}

const char* FindByte(const char* from, const char* end, char byte) {
    const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
}

// True when some CR or LF is not part of a CR LF pair; most files need no change.
bool HasLoneBreak(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* lf = FindByte(begin, end, '\n'); lf != end; lf = FindByte(lf + 1, end, '\n')) {
        if (lf == begin || lf[-1] != '\r') {
            return true;
        }
    }
    for (const char* cr = FindByte(begin, end, '\r'); cr != end; cr = FindByte(cr + 1, end, '\r')) {
        if (cr + 1 == end || cr[1] != '\n') {
            return true;
        }
    }
    return false;
}

std::string ReadAll(int fd, std::size_t sizeHint) {
    std::string bytes;
    bytes.resize(sizeHint + 1);  // one spare byte tells the end from a file that grew
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            bytes.resize(bytes.size() * 2 + 65536);
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category());
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string NormalizeLineBreaks(std::string text) {
    if (!HasLoneBreak(text)) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 16);
    const char* p = text.data();
    const char* end = p + text.size();
    const char* cr = FindByte(p, end, '\r');
    const char* lf = FindByte(p, end, '\n');
    while (p < end) {
        const char* lineEnd = std::min(cr, lf);
        out.append(p, lineEnd);
        if (lineEnd == end) {
            break;
        }
        out += "\r\n";
        const bool pair = *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n';
        p = lineEnd + (pair ? 2 : 1);
        if (cr < p) {
            cr = FindByte(p, end, '\r');
        }
        if (lf < p) {
            lf = FindByte(p, end, '\n');
        }
    }
    return out;
}

std::string DecodeTextFile(std::string bytes) {
    const std::string_view view = bytes;
    if (view.starts_with(kUtf8Bom)) {
        std::string decoded = DecodeUtf8(view.substr(kUtf8Bom.size()));
        bytes = std::string();  // release the file's bytes before the line breaks are copied
        return NormalizeLineBreaks(std::move(decoded));
    }
    if (IsUtf8WithNonAscii(view)) {
        std::string decoded = DecodeUtf8(view);
        bytes = std::string();
        return NormalizeLineBreaks(std::move(decoded));
    }
    return NormalizeLineBreaks(std::move(bytes));
}

std::string ReadFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError::CannotOpen(path);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw FileError::CannotOpen(path);
    }
    try {
        const std::size_t hint = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
        std::string bytes = ReadAll(fd, hint);
        ::close(fd);
        return bytes;
    } catch (const std::system_error&) {
        ::close(fd);
        throw FileError::CannotOpen(path);
    }
}

std::string ReadStandardInput() {
    try {
        return ReadAll(STDIN_FILENO, 0);
    } catch (const std::system_error&) {
        throw FileError::CannotOpen("standard input");
    }
}

std::string LoadTextFile(const std::string& path) {
    return DecodeTextFile(ReadFileBytes(path));
}

}  // namespace scribolt
