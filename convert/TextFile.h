// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/WriteBytes.h"

namespace scribolt {

// How the bytes of a text file are read.
enum class ReadEncoding {
    // UTF-8 after a UTF-8 byte-order mark, or when the bytes are valid UTF-8 and hold non-ASCII;
    // Windows-1252 otherwise.
    Automatic,
    // UTF-8 (a byte-order mark is dropped); a byte that starts no well-formed character is kept
    // as a Windows-1252 byte.
    Utf8,
    // Every byte is a Windows-1252 character, a byte-order mark included.
    Windows1252,
};

// Turns the bytes of a text file into Windows-1252 text. Characters read as UTF-8 that have no
// Windows-1252 byte become "&#N;". Every lone CR or LF becomes CR LF.
std::string DecodeTextFile(std::string_view bytes, ReadEncoding encoding = ReadEncoding::Automatic);

// Reads a text file as Windows-1252 text, handed to `take` in pieces, so that no more than one
// piece is held at a time; throws FileError "Cannot open file %s" when it cannot.
void ReadTextFile(const std::string& path, const WriteBytes& take,
                  ReadEncoding encoding = ReadEncoding::Automatic);

// Reads text files one after another as ReadTextFile does, through a read buffer and a piece of
// decoded text that it keeps from file to file: a batch of many files does not ask the allocator
// for them, and fault their pages in, again for every file.
class TextFileReader {
public:
    TextFileReader();
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    void Read(const std::string& path, const WriteBytes& take,
              ReadEncoding encoding = ReadEncoding::Automatic);
    // Reads standard input to its end; throws FileError "Cannot open file standard input" when
    // reading fails.
    void ReadStandardInput(const WriteBytes& take, ReadEncoding encoding = ReadEncoding::Automatic);

private:
    // A stream (standard input, a pipe) is copied into an unnamed temporary file, in $TMPDIR
    // else /tmp, and read from there, so that memory stays bounded whatever its length; where
    // the folder takes no such file or it fills, the rest is held in memory.
    void Decode(int fd, bool regular, const WriteBytes& take, ReadEncoding encoding);

    std::unique_ptr<char[]> buffer_;
    std::string decoded_;
};

}  // namespace scribolt
