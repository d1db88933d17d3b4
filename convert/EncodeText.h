#pragma once

#include <memory>
#include <string>
#include <string_view>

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

// Encodes a source text that arrives in pieces exactly as EncodeText encodes it whole.
class BodyEncoder {
public:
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

    WriteBytes write_;
    std::size_t chunkBytes_;
    std::unique_ptr<char[]> buffer_;
    std::string carried_;         // the bytes held back for the next piece
    std::size_t lookBehind_ = 0;  // how many of them are only looked back at
    bool tag_ = false;
    bool ref_ = false;
};

}  // namespace scribolt
