#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace scribolt {

// Turns source text into the body of a web page: typed tags and character references pass
// through, "@" and "." become "&#64;" and "&#46;", a digit 1 to 9 between "." and a space becomes
// a superscript footnote mark, accented letters of the reference table become "&#N;", and every
// line break starts a paragraph.
std::string EncodeText(std::string_view source);

// The same, handed to `write` in pieces made from about `chunkBytes` of source each, so that a
// large body need not be held whole.
using WriteBytes = std::function<void(std::string_view bytes)>;
void EncodeText(std::string_view source, const WriteBytes& write, std::size_t chunkBytes = 1 << 16);

}  // namespace scribolt
