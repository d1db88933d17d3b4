// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace scribolt {

// The window holds a file it opens several times over while it reads and shows it: the bytes,
// the decoded text, the pane's document and the recovery copy. A file larger than the machine can
// hold so is refused before a byte is read, instead of taking the machine's memory and failing
// halfway. The command line streams its files (TextFileReader) and needs no limit.

// The largest file by the machine's memory: a sixteenth of the memory the process may use (the
// machine's, or less where a control group or an address-space limit says so), at most 1024 MB,
// since a pane counts its characters in 31 bits.
std::uint64_t LargestFileByMemory();

// The largest file the window opens: set once at start (the setting [limits] largestFileMB),
// else LargestFileByMemory().
std::uint64_t LargestFileToOpen();
// 0 goes back to LargestFileByMemory(). Called before any thread starts, or by a test.
void SetLargestFileToOpen(std::uint64_t bytes);

// Refused: "%s is too large to open (N MB; the limit is M MB)".
class FileTooLarge : public std::runtime_error {
public:
    FileTooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit);

    const std::string& path() const { return path_; }
    std::uint64_t sizeMegabytes() const { return sizeMegabytes_; }
    std::uint64_t limitMegabytes() const { return limitMegabytes_; }

private:
    std::string path_;
    std::uint64_t sizeMegabytes_;
    std::uint64_t limitMegabytes_;
};

// Throws FileTooLarge when `path` names a file larger than LargestFileToOpen(); a file that
// cannot be looked at is left for reading to report.
void CheckFileFitsInMemory(const std::string& path);

}  // namespace scribolt
