// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PaneText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "ColMemo/SoftBreaks.h"
#include "app/window/KeptText.h"
#include "app/window/Paths.h"
#include "convert/FileDescriptor.h"
#include "convert/FileError.h"
#include "convert/PieceReader.h"

namespace scribolt {
namespace {

// The view borrows the string's own units, so it must not outlive `text` or any change to it.
std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// The raw text as pane text: the marks of kept codes are codes again.
QString KeptRawText(const QPlainTextEdit& pane) {
    return KeptTextOf(*pane.document());
}

// A file opened for reading without waiting: a named pipe must not block the window.
FileDescriptor OpenToRead(const std::string& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

// What a regular file is; nothing for any other kind of file or a failure.
std::optional<struct stat> RegularFile(const FileDescriptor& file) {
    struct stat info {};
    // The kind is asked of the open descriptor and not of the path, so the file examined is the
    // very one that is read afterwards.
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return info;
}

// The stamp of a file read from `readStartNs` on, when it shows the bytes read: the file did not
// change meanwhile and no later write can leave its stamp as it is.
std::optional<FileStamp> StampOfRead(const FileDescriptor& file, const struct stat& before,
                                     std::int64_t readStartNs) {
    const std::optional<struct stat> after = RegularFile(file);
    const FileStamp stamp = StampOf(before);
    // `before` was taken ahead of the first read and `after` follows the last one, so a difference
    // means that the bytes may mix two states of the file.
    if (!after || StampOf(*after) != stamp || !StampTellsLaterWrites(stamp, readStartNs)) {
        return std::nullopt;
    }
    return stamp;
}

}  // namespace

std::string PaneFileBytes(const QPlainTextEdit& pane, const TextFormat& format) {
    return FileBytesOf(KeptRawText(pane), format);
}

std::string FileBytesOf(const QString& text, const TextFormat& format) {
    return EncodeUtf16(View(text), format);
}

std::string Windows1252TextOf(const QString& rawText) {
    return EncodeUtf16(View(rawText), kWindows1252Format);
}

QString PaneTextOf(std::string_view windows1252Text) {
    // The byte count is room enough, as no Windows-1252 byte gives more than one unit.
    PaneTextBuilder builder(qsizetype(windows1252Text.size()));
    builder.Append(windows1252Text);
    return builder.Finish();
}

void PaneTextBuilder::Append(std::string_view windows1252Text) {
    if (windows1252Text.empty()) {
        return;
    }
    // A CR held from the piece before becomes its line break here, and an LF opening this piece is
    // the other half of that pair. "a\r" followed by "\nb" thus gives "a\nb", with one break and
    // not two.
    if (std::exchange(heldCr_, false)) {
        text_.append(u'\n');
        if (windows1252Text.front() == '\n') {
            windows1252Text.remove_prefix(1);
        }
    }
    // A byte gives at most one unit.
    const qsizetype at = text_.size();
    text_.resize(at + qsizetype(windows1252Text.size()));
    Utf16Decoder decoder(TextEncoding::Windows1252, false,
                         reinterpret_cast<char16_t*>(text_.data() + at));
    // A positive result means that a CR ending the piece was left undecoded. The decoder lives for
    // this call only, so the flag carries the CR on to the next Append or to Finish.
    heldCr_ = decoder.Feed(windows1252Text, false) > 0;
    text_.truncate(at + qsizetype(decoder.size()));
}

QString PaneTextBuilder::Finish() {
    // No LF can follow any more, so a CR still held is a line break by itself.
    if (std::exchange(heldCr_, false)) {
        text_.append(u'\n');
    }
    text_.squeeze();
    return std::move(text_);
}

std::optional<PaneFile> ReadPaneFile(const QString& path, ReadFor purpose,
                                     const ReadProgress& progress) {
    const std::string local = LocalPath(path);
    if (MayNameAnotherFile(path)) {
        throw FileError::CannotOpen(local);
    }
    // Taken before the file is opened, so that the stamp is judged against a moment no later than
    // the first byte read.
    const std::int64_t readStartNs = NowNs();
    const FileDescriptor file = OpenToRead(local);
    const std::optional<struct stat> info = RegularFile(file);
    if (!info) {
        throw FileError::CannotOpen(local);
    }
    const qint64 size = qint64(info->st_size);
    const std::unique_ptr<char[]> buffer(new char[kReadBufferBytes]);
    const qint64 total = 2 * size;  // the file is read twice
    qint64 done = 0;
    bool stopped = false;
    const auto advanced = [&](qint64 bytes) {
        done += bytes;
        // The flag lets the code after the read tell a stop asked for by `progress` from a read
        // that failed. An empty `progress` never stops it.
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    TextFormatScan scan(false, purpose);
    PaneFile result;
    std::optional<Utf16Decoder> decoder;
    // The first pass finds the format and a bound on the length, the middle callback makes the
    // text and its decoder from them, and the second pass decodes. The decoder writes straight
    // into `result.text`, which must therefore not be reallocated before that pass ends.
    const bool read = ReadTwice(
        file.get(), buffer.get(), std::uint64_t(size),
        [&](std::string_view piece, bool last) { return scan.Feed(piece, last); },
        [&](std::uint64_t bytes) {
            result = {QString(qsizetype(scan.MaxUnits(bytes)), Qt::Uninitialized), scan.format(),
                      std::nullopt};
            auto* const out = reinterpret_cast<char16_t*>(result.text.data());
            if (purpose == ReadFor::Page) {
                decoder.emplace(result.format, out);
            } else {
                decoder.emplace(result.format.encoding, result.format.byteOrderMark, out);
            }
        },
        [&](std::string_view piece, bool last) { return decoder->Feed(piece, last); }, advanced);
    if (stopped) {
        return std::nullopt;
    }
    if (!read) {
        throw FileError::CannotOpen(local);
    }
    result.text.truncate(qsizetype(decoder->size()));
    // Squeezing copies the text, so moderate slack is left alone: 10,000 units may keep a capacity
    // of up to 16,596.
    if (result.text.capacity() > result.text.size() + result.text.size() / 4 + 4096) {
        result.text.squeeze();
    }
    // A missing stamp does not fail the read: the text is still returned.
    result.stamp = StampOfRead(file, *info, readStartNs);
    return result;
}

}  // namespace scribolt
