// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/FileStamp.h"
#include "convert/TextFormat.h"

class QPlainTextEdit;

namespace scribolt {

// The pane's whole text as the bytes of a file in `format`: a page keeps the encoding and line
// ends it was read with, and every kept code (KeptText.h) writes what it keeps.
std::string PaneFileBytes(const QPlainTextEdit& pane, const TextFormat& format);
// A pane's text (either kind of line break) as PaneFileBytes gives it.
std::string FileBytesOf(const QString& text, const TextFormat& format);

// A pane's text (either kind of line break) as Windows-1252 text: bytes with CR LF line breaks,
// where a character with no Windows-1252 byte becomes "&#N;".
std::string Windows1252TextOf(const QString& rawText);

// Windows-1252 text as a pane holds it.
QString PaneTextOf(std::string_view windows1252Text);

// Windows-1252 text taken a piece at a time into the text a pane holds, as PaneTextOf gives it
// whole: a page of megabytes is never held as bytes and as text at once.
class PaneTextBuilder {
public:
    explicit PaneTextBuilder(qsizetype expectedCharacters) { text_.reserve(expectedCharacters); }

    void Append(std::string_view windows1252Text);
    qsizetype Size() const { return text_.size(); }
    QString Finish();

private:
    QString text_;
    bool heldCr_ = false;  // a CR whose LF may open the next piece
};

// A text file's characters as a pane holds them, and how the file stored them.
struct PaneFile {
    QString text;
    TextFormat format;
    // The file as it was read, when it did not change meanwhile and its times tell it from its
    // later versions (StampTellsLaterWrites).
    std::optional<FileStamp> stamp;
};

// Told the bytes read so far of all there are to read; false stops the reading.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads a text file for a pane: a page with every line end and byte kept (Utf16Decoder), so
// that it is written back as it was. Throws FileError "Cannot open file %s" when the file cannot
// be read or is not a regular file: a named pipe or a device could block the window or never
// end. Gives nothing when `progress` stops it.
std::optional<PaneFile> ReadPaneFile(const QString& path, ReadFor purpose,
                                     const ReadProgress& progress = {});

}  // namespace scribolt
