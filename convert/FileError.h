// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace scribolt {

// A file that cannot be opened, created or written. The message is the one shown to the user:
// "Cannot open file %s", "Cannot create file %s" or "Unable to write to %s".
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static FileError CannotOpen(const std::string& path);
    static FileError CannotCreate(const std::string& path);
    static FileError UnableToWrite(const std::string& path);
};

}  // namespace scribolt
