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

// The same, appending to `out`; whenever `out` holds at least `flushAt` bytes it is handed to
// `flush` and emptied, so that a large body can be written without being held whole.
using FlushBytes = std::function<void(std::string& out)>;
void EncodeText(std::string_view source, std::string& out, std::size_t flushAt,
                const FlushBytes& flush);

}  // namespace scribolt
