// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/FileError.h"

namespace scribolt {

// Builds the errors for files that cannot be opened, created or written: each factory joins a kind
// and a path with a finished English message, and the private constructor passes that message to
// std::runtime_error, so what() returns it.
FileError::FileError(Kind kind, const std::string& path, const std::string& message)
    : std::runtime_error(message), kind_(kind), path_(path) {}

FileError FileError::CannotOpen(const std::string& path) {
    return FileError(Kind::CannotOpen, path, "Cannot open file " + path);
}

FileError FileError::CannotCreate(const std::string& path) {
    return FileError(Kind::CannotCreate, path, "Cannot create file " + path);
}

FileError FileError::UnableToWrite(const std::string& path) {
    return FileError(Kind::UnableToWrite, path, "Unable to write to " + path);
}

FileError FileError::UnableToWriteKeeping(const std::string& path, const std::string& keptIn) {
    // The constructor takes no kept path, so it is set afterwards; the other factories leave it
    // empty.
    FileError error(Kind::UnableToWrite, path,
                    "Unable to write to " + path + "; the new content is kept in " + keptIn);
    error.keptIn_ = keptIn;
    return error;
}

}  // namespace scribolt
