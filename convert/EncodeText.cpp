#include "convert/EncodeText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "convert/ByteScan.h"

namespace scribolt {
namespace {

// The accented and special bytes that are written as numeric character references.
constexpr std::array<unsigned char, 38> kReferencedBytes = {
    131, 162, 163, 165, 196, 197, 198, 199, 201, 209, 214, 220, 223, 224, 225, 226, 228, 229, 230,
    231, 232, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243, 244, 246, 249, 250, 251, 252, 255,
};

// "&#N;" for each byte of the reference table, empty for every other byte.
struct ReferenceTable {
    std::array<std::array<char, 8>, 256> text{};
    std::array<unsigned char, 256> length{};

    constexpr ReferenceTable() {
        for (unsigned char byte : kReferencedBytes) {
            const int number = byte == 131 ? 402 : byte;  // byte 131 is the small f with hook
            auto& t = text[byte];
            t[0] = '&', t[1] = '#';
            t[2] = static_cast<char>('0' + number / 100);
            t[3] = static_cast<char>('0' + number / 10 % 10);
            t[4] = static_cast<char>('0' + number % 10);
            t[5] = ';';
            length[byte] = 6;
        }
    }
};
constexpr ReferenceTable kReferences;

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The bytes a plain run must stop at; every other byte is copied unchanged. A digit needs work
// only right after a full stop, which is itself a stop.
std::size_t ScanPlain(std::string_view s, std::size_t i) {
    return detail::FindStop<true, '@', '.', '<', '&', '\n'>(s, i);
}

// Inside a typed tag only these bytes need a closer look.
std::size_t ScanTag(std::string_view s, std::size_t i) {
    return detail::FindStop<false, '>', '@', '.', '&'>(s, i);
}

// The most bytes one source byte can become ("&#402;", LF "<P>" CR LF; a footnote mark takes two
// source bytes for twelve), and the spare room that fixed-width copies of replacements may use.
constexpr std::size_t kMaxGrowth = 6;
constexpr std::size_t kSlack = 16;

// The encoder's state machine: one call of Pass is one pass of its steps. A "<" opens a tag only
// before a letter, "/", "!" or "?", and a "&" opens a reference only before a letter or "#",
// because browsers read any other "<" or "&" as plain text; a reference also ends at the first
// byte that cannot belong to one. Between the bytes that need work it copies whole runs.
class Encoder {
public:
    explicit Encoder(std::string_view source) : s_(source) {}

    bool Done() const { return i_ >= s_.size(); }
    std::size_t position() const { return i_; }

    // Encodes at least up to `until` (a pass may take one byte more) and returns the end of
    // what it wrote. `w` must have room for (until - position() + 2) * kMaxGrowth + kSlack bytes.
    char* EncodeUntil(std::size_t until, char* w) {
        until = std::min(until, s_.size());
        while (i_ < until) {
            if (!tag_ && !ref_ && !(i_ > 0 && s_[i_ - 1] == '.')) {
                w = CopyPlainRun(until, w);
            } else if (tag_ && !ref_) {
                w = CopyTagRun(until, w);
                if (i_ < until) {
                    w = Pass(w);
                }
            } else {
                w = Pass(w);
            }
        }
        return w;
    }

private:
    static char* Put(char* w, std::string_view text) {
        std::memcpy(w, text.data(), text.size());
        return w + text.size();
    }

    // Copies plain bytes up to the next one that needs work and does that work, or hands it to
    // a full pass when it may open a tag or a reference.
    char* CopyPlainRun(std::size_t until, char* w) {
        const std::size_t stop = ScanPlain(s_.substr(0, until), i_);
        std::memcpy(w, s_.data() + i_, stop - i_);
        w += stop - i_;
        i_ = stop;
        if (i_ == until) {
            return w;
        }
        const char c = s_[i_];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '.':
                w = Put(w, "&#46;");
                ++i_;
                if (IsFootnoteMark()) {
                    w = Put(w, "<sup>");
                    *w++ = s_[i_++];
                    w = Put(w, "</sup>");
                }
                return w;
            case '@':
                ++i_;
                return Put(w, "&#64;");
            case '\n':
                ++i_;
                return Put(w, "\n<P>\r\n");
            case '<':
            case '&':
                return Pass(w);
            default:
                ++i_;
                if (kReferences.length[byte] == 0) {
                    *w++ = c;
                    return w;
                }
                std::memcpy(w, kReferences.text[byte].data(), 8);
                return w + kReferences.length[byte];
        }
    }

    // Inside a tag, copies the run of bytes that need nothing, stopping one byte early: the pass
    // that takes that byte looks at the next for a "&".
    char* CopyTagRun(std::size_t until, char* w) {
        std::size_t stop = ScanTag(s_.substr(0, until), i_);
        if (stop > i_ && stop < s_.size()) {
            --stop;
        }
        std::memcpy(w, s_.data() + i_, stop - i_);
        w += stop - i_;
        i_ = stop;
        return w;
    }

    bool AtEnd() const { return i_ >= s_.size(); }
    char Current() const { return s_[i_]; }
    bool NextIs(bool (*test)(char)) const { return i_ + 1 < s_.size() && test(s_[i_ + 1]); }

    bool OpensTag() const {
        return Current() == '<' &&
               NextIs([](char c) { return IsAsciiLetter(c) || c == '/' || c == '!' || c == '?'; });
    }
    bool OpensReference() const {
        return Current() == '&' && NextIs([](char c) { return IsAsciiLetter(c) || c == '#'; });
    }
    static bool BelongsToReference(char c) {
        return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '#';
    }

    char* Pass(char* w) {
        if (!AtEnd() && tag_ && Current() == '>') {
            tag_ = false;
        }
        if (!AtEnd() && (tag_ || OpensTag())) {
            tag_ = true;
            w = WriteTagByte(w, Current());
            ++i_;
        }
        if (!AtEnd() && ref_ && !BelongsToReference(Current())) {
            ref_ = false;  // the byte that ends a reference (";" or any other) is not taken here
        }
        if (!AtEnd() && (ref_ || OpensReference())) {
            ref_ = true;
            *w++ = Current();
            ++i_;
        }
        if (tag_ || ref_ || AtEnd()) {
            return w;
        }
        w = WritePlainByte(w);
        ++i_;
        return w;
    }

    static char* WriteTagByte(char* w, char c) {
        if (c == '@') {
            return Put(w, "&#64;");
        }
        if (c == '.') {
            return Put(w, "&#46;");
        }
        *w++ = c;
        return w;
    }

    // A digit 1 to 9 between a full stop and a space in the source.
    bool IsFootnoteMark() const {
        return i_ + 1 < s_.size() && Current() >= '1' && Current() <= '9' && i_ > 0 &&
               s_[i_ - 1] == '.' && s_[i_ + 1] == ' ';
    }

    char* WritePlainByte(char* w) {
        const char c = Current();
        const auto byte = static_cast<unsigned char>(c);
        if (c == '@' || c == '.') {
            return WriteTagByte(w, c);
        }
        if (IsFootnoteMark()) {
            w = Put(w, "<sup>");
            *w++ = c;
            return Put(w, "</sup>");
        }
        if (kReferences.length[byte] != 0) {
            return Put(w, {kReferences.text[byte].data(), kReferences.length[byte]});
        }
        if (c == '\n') {
            return Put(w, "\n<P>\r\n");
        }
        *w++ = c;
        return w;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool tag_ = false;
    bool ref_ = false;
};

}  // namespace

void EncodeText(std::string_view source, const WriteBytes& write, std::size_t chunkBytes) {
    chunkBytes = std::max<std::size_t>(chunkBytes, 1);
    const std::size_t room = (chunkBytes + 2) * kMaxGrowth + kSlack;
    const std::unique_ptr<char[]> buffer(new char[room]);
    Encoder encoder(source);
    while (!encoder.Done()) {
        char* end = encoder.EncodeUntil(encoder.position() + chunkBytes, buffer.get());
        write(std::string_view(buffer.get(), static_cast<std::size_t>(end - buffer.get())));
    }
}

std::string EncodeText(std::string_view source) {
    std::string out;
    out.reserve(source.size() + source.size() / 4 + 16);
    EncodeText(source, [&](std::string_view bytes) { out.append(bytes); });
    return out;
}

}  // namespace scribolt
