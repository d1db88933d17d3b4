// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/Conversion.h"

#include <unistd.h>

#include <utility>

#include "convert/AtomicFile.h"
#include "convert/FileDescriptor.h"
#include "convert/FileError.h"
#include "convert/WebPage.h"

namespace scribolt {
namespace {

// Standard output, written in large pieces as the page is produced.
void WriteToStandardOutput(std::string_view bytes) {
    if (!WriteAll(STDOUT_FILENO, bytes)) {
        throw FileError::UnableToWrite("standard output");
    }
}

}  // namespace

void Convert(const Conversion& conversion, ReadEncoding encoding, const SaveOptions& save) {
    Converter(encoding, save).Convert(conversion);
}

Converter::Converter(ReadEncoding encoding, SaveOptions save)
    : encoding_(encoding), save_(std::move(save)) {}

void Converter::Convert(const Conversion& conversion) {
    // The output is decided before any reading, so that what its name holds later cannot
    // redirect the page; until the page is whole the new file has no name.
    std::optional<AtomicFileWriter> file;
    if (conversion.output) {
        file.emplace(*conversion.output, save_);
    }
    write_ = [&](std::string_view bytes) {
        if (file) {
            file->Write(bytes);
        } else {
            WriteToStandardOutput(bytes);
        }
    };
    WebPageWriter page(page_);
    const auto feed = [&](std::string_view text) { page.Feed(text); };
    if (conversion.input == "-") {
        reader_.ReadStandardInput(feed, encoding_);
    } else {
        reader_.Read(conversion.input, feed, encoding_);
    }
    page.Finish();
    if (file) {
        file->Commit();
    }
}

}  // namespace scribolt
