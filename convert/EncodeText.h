// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ByteSink.h"
#include "convert/WriteBytes.h"

namespace scribolt {

// Turns source text into the body of a web page: typed tags and character references pass
// through, "@" and "." become "&#64;" and "&#46;", a digit 1 to 9 between "." and a space becomes
// a superscript footnote mark, accented letters of the reference table become "&#N;", and every
// line break starts a paragraph.
std::string EncodeText(std::string_view source);

// The same, handed to `write` in pieces made from about `chunkBytes` of source each, so that a
// large body need not be held whole.
void EncodeText(std::string_view source, const WriteBytes& write, std::size_t chunkBytes = 1 << 16);

// The same, written straight into `sink`.
void EncodeText(std::string_view source, ByteSink& sink);

// The ways of encoding; all give the same body. The block paths classify 64 bytes of plain text
// at a time with the vector instructions their names say; the byte path is what processors
// other than x86-64 run.
enum class EncodePath { kBytes, kSse2, kAvx2, kAvx512 };

const char* EncodePathName(EncodePath path);

// The paths this processor can run, the byte path first and the fastest last.
std::vector<EncodePath> SupportedEncodePaths();

// The path encoders made on this thread now use.
EncodePath ActiveEncodePath();

// While it lives, encoders made on this thread use `path` instead of the fastest one; for tests
// and benchmarks. Other threads are not affected. Throws std::invalid_argument when the
// processor cannot run the path.
class ForcedEncodePath {
public:
    explicit ForcedEncodePath(EncodePath path);
    ~ForcedEncodePath();
    ForcedEncodePath(const ForcedEncodePath&) = delete;
    ForcedEncodePath& operator=(const ForcedEncodePath&) = delete;

private:
    int previous_;
};

// Encodes a source text that arrives in pieces exactly as EncodeText encodes it whole.
class BodyEncoder {
public:
    // Writes into `sink`, which must outlive the encoder, about `chunkBytes` of source at a time.
    explicit BodyEncoder(ByteSink& sink, std::size_t chunkBytes = 1 << 16);
    // Hands the body to `write` in pieces.
    explicit BodyEncoder(WriteBytes write, std::size_t chunkBytes = 1 << 16);
    ~BodyEncoder();
    BodyEncoder(const BodyEncoder&) = delete;
    BodyEncoder& operator=(const BodyEncoder&) = delete;

    void Feed(std::string_view text);
    // Encodes what is still held back; the source has ended.
    void Finish();

private:
    static std::size_t WaitingFrom(std::size_t size);
    std::size_t Encode(std::string_view text, std::size_t start, std::size_t until);
    void Hold(std::string_view text, std::size_t position);

    std::unique_ptr<PieceSink> ownSink_;
    ByteSink& sink_;
    std::size_t chunkBytes_;
    EncodePath path_;
    std::string carried_;         // the bytes held back for the next piece
    std::size_t lookBehind_ = 0;  // how many of them are only looked back at
    bool tag_ = false;
};

}  // namespace scribolt
