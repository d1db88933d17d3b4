// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "convert/TextFile.h"

namespace scribolt::testing {

// A text file read as the program reads it, its pieces joined.
inline std::string WholeTextFile(const std::string& path,
                                 ReadEncoding encoding = ReadEncoding::Automatic) {
    std::string text;
    ReadTextFile(
        path, [&text](std::string_view piece) { text.append(piece); }, encoding);
    return text;
}

}  // namespace scribolt::testing
