// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace scribolt {

// A file that cannot be opened, created or written. The message is the one the command line
// shows: "Cannot open file %s", "Cannot create file %s" or "Unable to write to %s"; the window
// words it in the user's language from its kind and path.
class FileError : public std::runtime_error {
public:
    enum class Kind { CannotOpen, CannotCreate, UnableToWrite };

    static FileError CannotOpen(const std::string& path);
    static FileError CannotCreate(const std::string& path);
    static FileError UnableToWrite(const std::string& path);
    // The new content could not be written over `path`, and stays whole in `keptIn`.
    static FileError UnableToWriteKeeping(const std::string& path, const std::string& keptIn);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    const std::string& keptIn() const { return keptIn_; }  // empty unless a copy was kept

private:
    FileError(Kind kind, const std::string& path, const std::string& message);

    Kind kind_;
    std::string path_;
    std::string keptIn_;
};

}  // namespace scribolt
