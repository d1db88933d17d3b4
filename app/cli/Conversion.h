// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/AtomicFile.h"
#include "convert/ByteSink.h"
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

// Converts texts one after another as Convert does, keeping its read and write buffers from one
// to the next: a worker of a batch does not ask the allocator for them again for every file.
class Converter {
public:
    Converter(ReadEncoding encoding, SaveOptions save);
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    void Convert(const Conversion& conversion);

private:
    ReadEncoding encoding_;
    SaveOptions save_;
    TextFileReader reader_;
    WriteBytes write_;  // to the output of the conversion under way
    PieceSink page_{[this](std::string_view bytes) { write_(bytes); }};
};

}  // namespace scribolt
