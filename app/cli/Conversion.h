#pragma once

#include <optional>
#include <string>

#include "convert/AtomicFile.h"
#include "convert/TextFile.h"

namespace scribolt {

// One text to convert: `input` is a file or "-" for standard input; the page goes to `output`,
// or to standard output when there is none.
struct Conversion {
    std::string input = "-";
    std::optional<std::string> output;
};

// Converts while reading, so that a large file is never held whole. The output is decided when
// the conversion starts and replaces an existing file only once the page is whole, as `save`
// says. Throws FileError.
void Convert(const Conversion& conversion, ReadEncoding encoding, const SaveOptions& save);

}  // namespace scribolt
