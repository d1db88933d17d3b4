// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/EncodeText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "convert/Blocks.h"
#include "convert/ByteScan.h"

namespace scribolt {
namespace {

using detail::kStopBytes;

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The bytes a plain run must stop at; every other byte is copied unchanged. A digit needs work
// only right after a full stop, which is itself a stop.
std::size_t CopyPlain(std::string_view s, std::size_t i, std::size_t until, char* out) {
    return detail::CopyToStop<true, '@', '.', '<', '\n'>(s, i, until, out);
}

// Inside a typed tag only these bytes need a closer look.
std::size_t CopyTag(std::string_view s, std::size_t i, std::size_t until, char* out) {
    return detail::CopyToStop<false, '>', '@', '.'>(s, i, until, out);
}

// The most bytes one source byte can become ("&#402;", LF "<P>" CR LF; a footnote mark takes
// twelve for its digit, but only after a full stop's five and before a space's one), and the
// spare room that the run copies and the fixed-width copies of replacements may write past
// their end.
constexpr std::size_t kMaxGrowth = 6;
constexpr std::size_t kSlack = 128;

// The encoder's state machine. A "<" opens a tag only before a letter, "/", "!" or "?", because
// browsers read any other "<" as plain text; inside a tag only "@" and "." are written as
// references, and a ">" ends it. Between the bytes that need work it copies whole runs.
//
// A typed character reference ("&" before a letter or "#", up to the first byte that cannot
// belong to one) passes through unchanged, yet it needs no mode of its own: the only bytes it
// takes are "&", letters, digits and "#", and the plain and tag steps write all of them
// unchanged as well. A digit it takes is never a footnote mark, since a full stop ends the
// reference before it, and a ">" ends the reference before it can end a tag.
class Encoder {
public:
    // Encodes `text` from `start` on; the bytes before `start` are only looked back at, and
    // `tag` is the mode the text before left set. Without `blocks`, byte by byte.
    Encoder(std::string_view text, std::size_t start, bool tag, detail::BlocksFunction blocks)
        : s_(text), i_(start), tag_(tag), blocks_(blocks) {}

    std::size_t position() const { return i_; }
    bool tag() const { return tag_; }

    // Encodes at least up to `until` (a footnote mark after a full stop at `until` - 1 is taken
    // with it) and returns the end of what it wrote. `w` must have room for
    // (until - position() + 2) * kMaxGrowth + kSlack bytes.
    char* EncodeUntil(std::size_t until, char* w) {
        until = std::min(until, s_.size());
        while (i_ < until) {
            if (blocks_ != nullptr) {
                w = CopyBlocks(until, w);
                if (i_ >= until) {
                    break;
                }
            }
            w = tag_ ? CopyTagRun(until, w) : CopyPlainRun(until, w);
        }
        return w;
    }

private:
    // The blocks stop where the text nears its end, and may leave a footnote mark whose full
    // stop ended the last block.
    char* CopyBlocks(std::size_t until, char* w) {
        const detail::BlocksEnd end = blocks_(s_.data(), s_.size(), i_, until, w, tag_);
        i_ = end.position;
        tag_ = end.tag;
        w = end.out;
        return i_ < until && !tag_ && IsFootnoteMark() ? WriteStopByte(w) : w;
    }

    // Copies plain text up to the next byte that needs work, and does that work: a "<" may open
    // a tag.
    char* CopyPlainRun(std::size_t until, char* w) {
        const std::size_t copied = CopyPlain(s_, i_, until, w);
        w += copied;
        i_ += copied;
        if (i_ >= until) {
            return w;
        }
        if (OpensTag()) {
            tag_ = true;
            *w++ = s_[i_++];
            return w;
        }
        w = WriteStopByte(w);
        if (IsFootnoteMark()) {  // seldom: after a full stop, a digit then a space
            w = WriteStopByte(w);
        }
        return w;
    }

    // Inside a tag, copies the run of bytes that need nothing and does the work of the byte it
    // stops at; a ">" ends the tag.
    char* CopyTagRun(std::size_t until, char* w) {
        const std::size_t copied = CopyTag(s_, i_, until, w);
        i_ += copied;
        w += copied;
        if (i_ >= until) {
            return w;
        }
        tag_ = s_[i_] != '>';
        return WriteStopByte(w);
    }

    bool OpensTag() const {
        if (s_[i_] != '<' || i_ + 1 >= s_.size()) {
            return false;
        }
        const char next = s_[i_ + 1];
        return IsAsciiLetter(next) || next == '/' || next == '!' || next == '?';
    }

    // A digit 1 to 9 between a full stop and a space in the source.
    bool IsFootnoteMark() const {
        return i_ + 1 < s_.size() && s_[i_] >= '1' && s_[i_] <= '9' && i_ > 0 &&
               s_[i_ - 1] == '.' && s_[i_ + 1] == ' ';
    }

    // Writes the byte at the read position as a run stops at it: its reference, its paragraph
    // or, for a digit, its footnote mark.
    char* WriteStopByte(char* w) {
        const auto byte = static_cast<unsigned char>(s_[i_++]);
        std::memcpy(w, kStopBytes.text[byte].data(), 16);
        return w + kStopBytes.length[byte];
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool tag_ = false;
    detail::BlocksFunction blocks_;
};

#if SCRIBOLT_X86_BLOCKS
bool ProcessorCanRun(EncodePath path) {
    __builtin_cpu_init();
    switch (path) {
        case EncodePath::kBytes:
        case EncodePath::kSse2:
            return true;
        case EncodePath::kAvx2:
            return __builtin_cpu_supports("avx2");
        case EncodePath::kAvx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }
    return false;
}
#else
bool ProcessorCanRun(EncodePath path) {
    return path == EncodePath::kBytes;
}
#endif

// Asked of the processor once, by whichever thread comes first.
const std::vector<EncodePath>& Supported() {
    static const std::vector<EncodePath> paths = [] {
        std::vector<EncodePath> can;
        for (EncodePath path :
             {EncodePath::kBytes, EncodePath::kSse2, EncodePath::kAvx2, EncodePath::kAvx512}) {
            if (ProcessorCanRun(path)) {
                can.push_back(path);
            }
        }
        return can;
    }();
    return paths;
}

bool ProcessorHas(EncodePath path) {
    return std::find(Supported().begin(), Supported().end(), path) != Supported().end();
}

detail::BlocksFunction BlocksOf(EncodePath path) {
#if SCRIBOLT_X86_BLOCKS
    switch (path) {
        case EncodePath::kBytes:
            return nullptr;
        case EncodePath::kSse2:
            return detail::EncodeBlocksSse2;
        case EncodePath::kAvx2:
            return detail::EncodeBlocksAvx2;
        case EncodePath::kAvx512:
            return detail::EncodeBlocksAvx512;
    }
#endif
    (void)path;
    return nullptr;
}

EncodePath FastestPath() {
    return Supported().back();
}

// The path forced on this thread, or -1.
thread_local int forcedPath = -1;

}  // namespace

EncodePath ActiveEncodePath() {
    return forcedPath < 0 ? FastestPath() : static_cast<EncodePath>(forcedPath);
}

const char* EncodePathName(EncodePath path) {
    switch (path) {
        case EncodePath::kBytes:
            return "bytes";
        case EncodePath::kSse2:
            return "sse2";
        case EncodePath::kAvx2:
            return "avx2";
        case EncodePath::kAvx512:
            return "avx512";
    }
    return "?";
}

std::vector<EncodePath> SupportedEncodePaths() {
    return Supported();
}

ForcedEncodePath::ForcedEncodePath(EncodePath path) : previous_(forcedPath) {
    if (!ProcessorHas(path)) {
        throw std::invalid_argument(std::string("this processor cannot encode by ") +
                                    EncodePathName(path));
    }
    forcedPath = static_cast<int>(path);
}

ForcedEncodePath::~ForcedEncodePath() {
    forcedPath = previous_;
}

BodyEncoder::BodyEncoder(ByteSink& sink, std::size_t chunkBytes)
    : sink_(sink), chunkBytes_(std::max<std::size_t>(chunkBytes, 1)), path_(ActiveEncodePath()) {}

BodyEncoder::BodyEncoder(WriteBytes write, std::size_t chunkBytes)
    : ownSink_(std::make_unique<PieceSink>(std::move(write))),
      sink_(*ownSink_),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      path_(ActiveEncodePath()) {}

BodyEncoder::~BodyEncoder() = default;

// Short of the end, the last two bytes of what has arrived wait for the next piece: the
// encoder may look two bytes ahead (a full stop, a footnote digit, the space after it).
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
    Encoder encoder(text, start, tag_, BlocksOf(path_));
    while (encoder.position() < until) {
        const std::size_t chunkEnd = std::min(until, encoder.position() + chunkBytes_);
        char* room = sink_.Reserve((chunkEnd - encoder.position() + 2) * kMaxGrowth + kSlack);
        char* end = encoder.EncodeUntil(chunkEnd, room);
        sink_.Commit(static_cast<std::size_t>(end - room));
    }
    tag_ = encoder.tag();
    return std::min(encoder.position(), text.size());
}

// Keeps the bytes from `position` on for the next piece, with the one before it to look back at.
void BodyEncoder::Hold(std::string_view text, std::size_t position) {
    const std::size_t keepFrom = position > 0 ? position - 1 : 0;
    std::string rest(text.substr(keepFrom));  // `text` may be carried_ itself
    carried_ = std::move(rest);
    lookBehind_ = position - keepFrom;
}

void EncodeText(std::string_view source, ByteSink& sink) {
    BodyEncoder encoder(sink);
    encoder.Feed(source);
    encoder.Finish();
}

void EncodeText(std::string_view source, const WriteBytes& write, std::size_t chunkBytes) {
    BodyEncoder encoder(write, chunkBytes);
    encoder.Feed(source);
    encoder.Finish();
}

std::string EncodeText(std::string_view source) {
    std::string out;
    out.reserve(source.size() + source.size() / 4 + 16);
    {
        StringSink sink(out);
        EncodeText(source, sink);
    }
    return out;
}

}  // namespace scribolt
