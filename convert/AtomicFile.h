#pragma once

#include <string>
#include <string_view>

namespace scribolt {

// Writes a file so that readers see either the old file or the whole new one: the bytes go to a
// temporary file beside the target, which replaces the target only on Commit. Destroying the
// writer before Commit removes the temporary file and leaves the target as it was.
//
// A target the user may not write is refused, as access(W_OK) decides (so root may replace a
// read-only file). A replaced file keeps its mode, its group when the user may give it, and its
// owner when the user is root. A target that exists and is not a regular file (a device, a named
// pipe) is opened and written directly instead of being replaced, and /dev/stdout, /dev/stderr
// and /dev/fd/N are written through the descriptor they name.
class AtomicFileWriter {
public:
    // Throws FileError "Cannot create file %s" when the target may not be written or the
    // temporary file cannot be made.
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Throws FileError "Unable to write to %s" when the bytes cannot be written.
    void Write(std::string_view bytes);
    // Puts the new file in place of the target; throws FileError when that fails.
    void Commit();

    const std::string& path() const { return path_; }

private:
    void OpenDirectly(const std::string& target);
    void OpenTemporary(const std::string& target, bool replacing);
    void Discard() noexcept;

    std::string path_;
    std::string tempPath_;  // empty when the target is written directly
    int fd_ = -1;
};

// Writes the whole file at once through an AtomicFileWriter.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace scribolt
