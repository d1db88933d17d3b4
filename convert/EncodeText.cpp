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

// What the plain step writes for each byte that needs no look at its neighbours: "&#N;" for the
// bytes of the reference table, "&#64;" and "&#46;" for the at sign and the full stop, a
// paragraph for LF and the byte itself for all others. Fixed-width entries, so that writing one is
// a single eight-byte copy.
struct PlainBytes {
    std::array<std::array<char, 8>, 256> text{};
    std::array<unsigned char, 256> length{};

    constexpr PlainBytes() {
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
constexpr PlainBytes kPlainBytes;

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The bytes a plain run must stop at; every other byte is copied unchanged. A digit needs work
// only right after a full stop, which is itself a stop.
std::size_t CopyPlain(std::string_view s, std::size_t i, std::size_t until, char* out) {
    return detail::CopyToStop<true, '@', '.', '<', '&', '\n'>(s, i, until, out);
}

// Inside a typed tag only these bytes need a closer look.
std::size_t CopyTag(std::string_view s, std::size_t i, std::size_t until, char* out) {
    return detail::CopyToStop<false, '>', '@', '.', '&'>(s, i, until, out);
}

// The most bytes one source byte can become ("&#402;", LF "<P>" CR LF; a footnote mark takes two
// source bytes for twelve), and the spare room that the sixteen-byte run copies and the
// fixed-width copies of replacements may write past their end.
constexpr std::size_t kMaxGrowth = 6;
constexpr std::size_t kSlack = 32;

// The encoder's state machine: one call of Pass is one pass of its steps. A "<" opens a tag only
// before a letter, "/", "!" or "?", and a "&" opens a reference only before a letter or "#",
// because browsers read any other "<" or "&" as plain text; a reference also ends at the first
// byte that cannot belong to one. Between the bytes that need work it copies whole runs.
class Encoder {
public:
    // Encodes `text` from `start` on; the bytes before `start` are only looked back at, and the
    // modes are those the text before left set.
    Encoder(std::string_view text, std::size_t start, bool tag, bool ref)
        : s_(text), i_(start), tag_(tag), ref_(ref) {}

    std::size_t position() const { return i_; }
    bool tag() const { return tag_; }
    bool ref() const { return ref_; }

    // Encodes at least up to `until` (a pass may take one byte more) and returns the end of
    // what it wrote. `w` must have room for (until - position() + 2) * kMaxGrowth + kSlack bytes.
    char* EncodeUntil(std::size_t until, char* w) {
        until = std::min(until, s_.size());
        while (i_ < until) {
            if (!tag_ && !ref_) {
                w = CopyPlainRun(until, w);
            } else if (tag_ && !ref_) {
                w = CopyTagRun(until, w);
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

    // Copies plain text, doing the work of the bytes that need it, until a byte that may open a
    // tag or a reference, which goes to a full pass.
    char* CopyPlainRun(std::size_t until, char* w) {
        while (i_ < until) {
            const std::size_t copied = CopyPlain(s_, i_, until, w);
            w += copied;
            i_ += copied;
            if (i_ >= until) {
                break;
            }
            const char c = s_[i_];
            if (c == '<' || c == '&') {
                return Pass(w);
            }
            w = WritePlainTableByte(w);
            if (IsFootnoteMark()) {  // seldom: after a full stop, a digit then a space
                w = WriteFootnoteMark(w);
            }
        }
        return w;
    }

    // Inside a tag, copies the run of bytes that need nothing and ends the tag at its ">". Any
    // other stop goes to a full pass, which must start one byte early before a "&": the pass
    // that takes the byte before it is the one that may open a reference there.
    char* CopyTagRun(std::size_t until, char* w) {
        std::size_t copied = CopyTag(s_, i_, until, w);
        const std::size_t stop = i_ + copied;
        if (stop < until && s_[stop] == '>') {
            w[copied] = '>';
            i_ = stop + 1;
            tag_ = false;
            return w + copied + 1;
        }
        if (copied > 0 && stop < s_.size() && s_[stop] == '&') {
            --copied;
        }
        i_ += copied;
        w += copied;
        return i_ < until ? Pass(w) : w;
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
        return WritePlainByte(w);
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

    char* WriteFootnoteMark(char* w) {
        w = Put(w, "<sup>");
        *w++ = s_[i_++];
        return Put(w, "</sup>");
    }

    char* WritePlainTableByte(char* w) {
        const auto byte = static_cast<unsigned char>(Current());
        ++i_;
        std::memcpy(w, kPlainBytes.text[byte].data(), 8);
        return w + kPlainBytes.length[byte];
    }

    char* WritePlainByte(char* w) {
        w = IsFootnoteMark() ? WriteFootnoteMark(w) : WritePlainTableByte(w);
        // A footnote mark's own pass would follow at once: nothing between a full stop and the
        // digit after it can open a tag or a reference.
        return IsFootnoteMark() ? WriteFootnoteMark(w) : w;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool tag_ = false;
    bool ref_ = false;
};

}  // namespace

BodyEncoder::BodyEncoder(WriteBytes write, std::size_t chunkBytes)
    : write_(std::move(write)),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      buffer_(new char[(chunkBytes_ + 2) * kMaxGrowth + kSlack]) {}

BodyEncoder::~BodyEncoder() = default;

// Short of the end, the last two bytes of what has arrived wait for the next piece: a pass may
// look two bytes ahead (a full stop, a footnote digit, the space after it).
std::size_t BodyEncoder::WaitingFrom(std::size_t size) {
    return std::max(size, std::size_t{2}) - 2;
}

// A new piece continues the bytes held back. Rather than copy the piece behind them, a short
// bridge of those bytes and the piece's first few is encoded, and the rest of the piece in place.
void BodyEncoder::Feed(std::string_view text) {
    constexpr std::size_t kBridge = 16;
    std::size_t start = 0;
    if (!carried_.empty()) {
        if (text.size() < kBridge) {
            carried_.append(text);
            Hold(carried_, Encode(carried_, lookBehind_, WaitingFrom(carried_.size())));
            return;
        }
        const std::string bridge = carried_ + std::string(text.substr(0, kBridge));
        start = Encode(bridge, lookBehind_, bridge.size() - 2) - carried_.size();
    }
    Hold(text, Encode(text, start, WaitingFrom(text.size())));
}

void BodyEncoder::Finish() {
    Encode(carried_, lookBehind_, carried_.size());
    carried_.clear();
    lookBehind_ = 0;
}

// Encodes `text` from `start` to at least `until` and returns where it stopped.
std::size_t BodyEncoder::Encode(std::string_view text, std::size_t start, std::size_t until) {
    Encoder encoder(text, start, tag_, ref_);
    while (encoder.position() < until) {
        const std::size_t chunkEnd = std::min(until, encoder.position() + chunkBytes_);
        char* end = encoder.EncodeUntil(chunkEnd, buffer_.get());
        write_(std::string_view(buffer_.get(), static_cast<std::size_t>(end - buffer_.get())));
    }
    tag_ = encoder.tag();
    ref_ = encoder.ref();
    return std::min(encoder.position(), text.size());
}

// Keeps the bytes from `position` on for the next piece, with the one before it to look back at.
void BodyEncoder::Hold(std::string_view text, std::size_t position) {
    const std::size_t keepFrom = position > 0 ? position - 1 : 0;
    std::string rest(text.substr(keepFrom));  // `text` may be carried_ itself
    carried_ = std::move(rest);
    lookBehind_ = position - keepFrom;
}

void EncodeText(std::string_view source, const WriteBytes& write, std::size_t chunkBytes) {
    BodyEncoder encoder(write, chunkBytes);
    encoder.Feed(source);
    encoder.Finish();
}

std::string EncodeText(std::string_view source) {
    std::string out;
    out.reserve(source.size() + source.size() / 4 + 16);
    EncodeText(source, [&](std::string_view bytes) { out.append(bytes); });
    return out;
}

}  // namespace scribolt
