// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/FileError.h"

namespace scribolt {

FileError FileError::CannotOpen(const std::string& path) {
    return FileError("Cannot open file " + path);
}

FileError FileError::CannotCreate(const std::string& path) {
    return FileError("Cannot create file " + path);
}

FileError FileError::UnableToWrite(const std::string& path) {
    return FileError("Unable to write to " + path);
}

}  // namespace scribolt
