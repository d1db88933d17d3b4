#include "app/cli/Conversion.h"

#include <unistd.h>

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
    // The output is decided before any reading, so that what its name holds later cannot
    // redirect the page; until the page is whole the new file has no name.
    std::optional<AtomicFileWriter> file;
    if (conversion.output) {
        file.emplace(*conversion.output, save);
    }
    const auto write = [&](std::string_view bytes) {
        if (file) {
            file->Write(bytes);
        } else {
            WriteToStandardOutput(bytes);
        }
    };
    WebPageWriter page(write);
    const auto feed = [&](std::string_view text) { page.Feed(text); };
    if (conversion.input == "-") {
        feed(DecodeTextFile(ReadStandardInput(), encoding));
    } else {
        ReadTextFile(conversion.input, feed, encoding);
    }
    page.Finish();
    if (file) {
        file->Commit();
    }
}

}  // namespace scribolt
