#include "convert/EncodeText.h"

#include <array>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr std::array<bool, 256> MakePlainStops() {
    std::array<bool, 256> stops{};
    for (char c : {'@', '.', '<', '&', '\n'}) {
        stops[static_cast<unsigned char>(c)] = true;
    }
    for (int byte = 128; byte < 256; ++byte) {
        stops[byte] = true;
    }
    return stops;
}
constexpr std::array<bool, 256> kPlainStops = MakePlainStops();

// Inside a typed tag only these bytes need a closer look.
constexpr std::array<bool, 256> MakeTagStops() {
    std::array<bool, 256> stops{};
    for (char c : {'>', '@', '.', '&'}) {
        stops[static_cast<unsigned char>(c)] = true;
    }
    return stops;
}
constexpr std::array<bool, 256> kTagStops = MakeTagStops();

std::size_t ScanTail(std::string_view s, std::size_t i, const std::array<bool, 256>& stops) {
    while (i < s.size() && !stops[static_cast<unsigned char>(s[i])]) {
        ++i;
    }
    return i;
}

#if defined(__SSE2__)
inline int MatchMask(__m128i v, char c) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
}
#endif

// The first byte from `i` on that the plain step may have to change.
std::size_t ScanPlain(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const int mask = MatchMask(v, '@') | MatchMask(v, '.') | MatchMask(v, '<') |
                         MatchMask(v, '&') | MatchMask(v, '\n') | _mm_movemask_epi8(v);
        if (mask != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    return ScanTail(s, i, kPlainStops);
}

// The first byte from `i` on that needs a closer look inside a typed tag.
std::size_t ScanTag(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const int mask =
            MatchMask(v, '>') | MatchMask(v, '@') | MatchMask(v, '.') | MatchMask(v, '&');
        if (mask != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    return ScanTail(s, i, kTagStops);
}

// The encoder's state machine: one call of Pass is one pass of its steps. A "<" opens a tag only
// before a letter, "/", "!" or "?", and a "&" opens a reference only before a letter or "#",
// because browsers read any other "<" or "&" as plain text; a reference also ends at the first
// byte that cannot belong to one.
class Encoder {
public:
    Encoder(std::string_view source, std::string& out) : s_(source), out_(out) {}

    void Run(std::size_t flushAt, const FlushBytes& flush) {
        while (i_ < s_.size()) {
            SkipQuietRun();
            if (i_ < s_.size()) {
                Pass();
            }
            if (out_.size() >= flushAt) {
                flush(out_);
            }
        }
    }

private:
    // Copies a run of bytes that the passes would copy unchanged, one byte per pass.
    void SkipQuietRun() {
        std::size_t end = i_;
        if (!tag_ && !ref_) {
            if (i_ > 0 && s_[i_ - 1] == '.') {
                return;  // a digit here may be a footnote mark
            }
            end = ScanPlain(s_, i_);
        } else if (tag_ && !ref_) {
            // Stop one byte early: the pass that takes that byte looks at the next for a "&".
            end = ScanTag(s_, i_);
            if (end > i_ && end < s_.size()) {
                --end;
            }
        }
        out_.append(s_.data() + i_, end - i_);
        i_ = end;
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

    void Pass() {
        if (!AtEnd() && tag_ && Current() == '>') {
            tag_ = false;
        }
        if (!AtEnd() && (tag_ || OpensTag())) {
            tag_ = true;
            WriteTagByte(Current());
            ++i_;
        }
        if (!AtEnd() && ref_ && !BelongsToReference(Current())) {
            ref_ = false;  // the byte that ends a reference (";" or any other) is not taken here
        }
        if (!AtEnd() && (ref_ || OpensReference())) {
            ref_ = true;
            out_ += Current();
            ++i_;
        }
        if (tag_ || ref_ || AtEnd()) {
            return;
        }
        WritePlainByte();
        ++i_;
    }

    void WriteTagByte(char c) {
        if (c == '@') {
            out_ += "&#64;";
        } else if (c == '.') {
            out_ += "&#46;";
        } else {
            out_ += c;
        }
    }

    bool IsFootnoteMark() const {
        const char c = Current();
        return c >= '1' && c <= '9' && i_ > 0 && s_[i_ - 1] == '.' && i_ + 1 < s_.size() &&
               s_[i_ + 1] == ' ';
    }

    void WritePlainByte() {
        const char c = Current();
        const auto byte = static_cast<unsigned char>(c);
        if (c == '@' || c == '.') {
            WriteTagByte(c);
        } else if (IsFootnoteMark()) {
            out_ += "<sup>";
            out_ += c;
            out_ += "</sup>";
        } else if (kReferences.length[byte] != 0) {
            out_.append(kReferences.text[byte].data(), kReferences.length[byte]);
        } else if (c == '\n') {
            out_ += "\n<P>\r\n";
        } else {
            out_ += c;
        }
    }

    std::string_view s_;
    std::string& out_;
    std::size_t i_ = 0;
    bool tag_ = false;
    bool ref_ = false;
};

}  // namespace

void EncodeText(std::string_view source, std::string& out, std::size_t flushAt,
                const FlushBytes& flush) {
    Encoder(source, out).Run(flushAt, flush);
}

std::string EncodeText(std::string_view source) {
    std::string out;
    out.reserve(source.size() + source.size() / 4 + 16);
    EncodeText(source, out, std::numeric_limits<std::size_t>::max(), [](std::string&) {});
    return out;
}

}  // namespace scribolt
