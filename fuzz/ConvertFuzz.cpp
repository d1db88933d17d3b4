// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the text model, the encoder and the page builder: no read past the input (the address
// sanitizer watches the exactly sized input), every path of the fast encoder agrees with the
// step-by-step one, whole and in pieces, the page is the same whole or in pieces, and loaded text
// has only CR LF line breaks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/EncodeText.h"
#include "convert/TextFile.h"
#include "convert/WebPage.h"
#include "tests/support/ReferenceEncoder.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool HasOnlyPairedLineBreaks(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return false;
        }
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string body = scribolt::testing::ReferenceEncode(bytes);
    static const std::vector<scribolt::EncodePath> paths = scribolt::SupportedEncodePaths();
    for (scribolt::EncodePath path : paths) {
        const scribolt::ForcedEncodePath forced(path);
        Check(scribolt::EncodeText(bytes) == body);
        // Pieces cut where the input's own bytes say, from a few bytes to a few blocks.
        std::string pieces;
        scribolt::BodyEncoder encoder([&](std::string_view piece) { pieces.append(piece); });
        for (std::size_t at = 0; at < size;) {
            const std::size_t length = std::min<std::size_t>(size - at, 1 + data[at] % 200);
            encoder.Feed(bytes.substr(at, length));
            at += length;
        }
        encoder.Finish();
        Check(pieces == body);
    }

    // The page of the source fed in pieces (cut where the input's own bytes say) is the page of
    // the whole source.
    const std::string page = scribolt::MakeWebPage(std::string(bytes)).page;
    std::string pieces;
    scribolt::WebPageWriter writer([&](std::string_view piece) { pieces.append(piece); },
                                   1 + size % 7);
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(size - at, 1 + data[at] % 23);
        writer.Feed(bytes.substr(at, length));
        at += length;
    }
    writer.Finish();
    Check(pieces == page);

    const std::string text = scribolt::DecodeTextFile(bytes);
    Check(HasOnlyPairedLineBreaks(text));
    return 0;
}
