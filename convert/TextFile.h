#pragma once

#include <string>
#include <string_view>

#include "convert/WriteBytes.h"

namespace scribolt {

// Turns the bytes of a text file into the system's text. A UTF-8 byte-order mark, or bytes that
// are valid UTF-8 and hold non-ASCII, are read as UTF-8 (characters with no Windows-1252 byte
// become "&#N;"); anything else is read as Windows-1252. Every lone CR or LF becomes CR LF.
std::string DecodeTextFile(std::string_view bytes);

// Every CR or LF that is not part of a CR LF pair becomes CR LF.
std::string NormalizeLineBreaks(std::string_view text);

// Reads standard input to its end; throws FileError when reading fails.
std::string ReadStandardInput();

// Reads a text file as the system's text; throws FileError "Cannot open file %s" when it
// cannot.
std::string LoadTextFile(const std::string& path);

// The same, handed to `take` in pieces, so that no more than one piece is held at a time.
void ReadTextFile(const std::string& path, const WriteBytes& take);

}  // namespace scribolt
