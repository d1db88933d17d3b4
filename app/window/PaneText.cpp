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

#include "convert/FileError.h"

namespace scribolt {
namespace {

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// The raw text keeps no-break spaces, which toPlainText() would turn into spaces. Blocks are
// separated by U+2029; Shift+Enter puts a U+2028 inside a block. Both are line breaks.
QString RawText(const QPlainTextEdit& pane) {
    return pane.document()->toRawText();
}

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The size of a regular file; nothing for any other kind of file or a failure.
    std::optional<qint64> RegularSize() const {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        return qint64(info.st_size);
    }

    // Reads up to `size` bytes; -1 on failure, 0 at the end.
    ssize_t Read(char* into, std::size_t size) const {
        for (;;) {
            const ssize_t got = ::read(fd_, into, size);
            if (got >= 0 || errno != EINTR) {
                return got;
            }
        }
    }

    bool Rewind() const { return ::lseek(fd_, 0, SEEK_SET) == 0; }

private:
    int fd_;
};

constexpr std::size_t kPieceBytes = 1 << 20;
constexpr std::size_t kMostHeld = 4;

// Feeds the file from its start to `feed` in pieces, each beginning with the bytes the
// previous call left over, until `limit` bytes. False when reading fails or progress stops it.
template <class Feed>
bool ReadPieces(const ReadOnlyFile& file, qint64 limit, char* buffer, Feed feed,
                const std::function<bool(qint64)>& advanced) {
    std::size_t held = 0;
    qint64 done = 0;
    for (;;) {
        const std::size_t want = std::size_t(std::min<qint64>(qint64(kPieceBytes), limit - done));
        const ssize_t got = want == 0 ? 0 : file.Read(buffer + held, want);
        if (got < 0) {
            return false;
        }
        done += got;
        const bool last = got == 0;
        const std::string_view piece(buffer, held + std::size_t(got));
        held = feed(piece, last);
        if (last) {
            return true;
        }
        std::memmove(buffer, piece.data() + piece.size() - held, held);
        if (!advanced(got)) {
            return false;
        }
    }
}

}  // namespace

QString PaneText(const QPlainTextEdit& pane) {
    QString text = RawText(pane);
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

std::string PaneFileBytes(const QPlainTextEdit& pane, const TextFormat& format) {
    return EncodeUtf16(View(RawText(pane)), format);
}

std::string PaneSystemText(const QPlainTextEdit& pane) {
    return PaneFileBytes(pane, kSystemFormat);
}

QString PaneTextOf(std::string_view systemText) {
    QString text(qsizetype(systemText.size()), Qt::Uninitialized);
    Utf16Decoder decoder(TextEncoding::Windows1252, false,
                         reinterpret_cast<char16_t*>(text.data()));
    decoder.Feed(systemText, true);
    text.truncate(qsizetype(decoder.size()));
    return text;
}

void SetPaneText(QPlainTextEdit& pane, std::string_view systemText) {
    pane.setPlainText(PaneTextOf(systemText));
}

std::optional<PaneFile> ReadPaneFile(const QString& path, const ReadProgress& progress) {
    const std::string local = LocalPath(path);
    const ReadOnlyFile file(local);
    const std::optional<qint64> size = file.RegularSize();
    if (!size) {
        throw FileError::CannotOpen(local);
    }
    const std::unique_ptr<char[]> buffer(new char[kMostHeld + kPieceBytes]);
    // Read twice, once to learn how the file stores its text and once to decode it, so that
    // nothing but one piece is held besides the decoded text.
    const qint64 total = 2 * *size;
    qint64 done = 0;
    bool stopped = false;
    const auto advanced = [&](qint64 bytes) {
        done += bytes;
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    TextFormatScan scan;
    qint64 scanned = 0;
    const bool readOnce = ReadPieces(
        file, *size, buffer.get(),
        [&](std::string_view piece, bool last) {
            const std::size_t held = scan.Feed(piece, last);
            scanned += qint64(piece.size() - held);
            return held;
        },
        advanced);
    if (stopped) {
        return std::nullopt;
    }
    if (!readOnce || !file.Rewind()) {
        throw FileError::CannotOpen(local);
    }
    PaneFile result{QString(scanned, Qt::Uninitialized), scan.format()};
    Utf16Decoder decoder(result.format.encoding, result.format.byteOrderMark,
                         reinterpret_cast<char16_t*>(result.text.data()));
    const bool readTwice = ReadPieces(
        file, scanned, buffer.get(),
        [&](std::string_view piece, bool last) { return decoder.Feed(piece, last); }, advanced);
    if (stopped) {
        return std::nullopt;
    }
    if (!readTwice) {
        throw FileError::CannotOpen(local);
    }
    result.text.truncate(qsizetype(decoder.size()));
    if (result.text.capacity() > result.text.size() + result.text.size() / 4 + 4096) {
        result.text.squeeze();
    }
    return result;
}

TextFormat LoadPaneFile(QPlainTextEdit& pane, const QString& path) {
    PaneFile file = *ReadPaneFile(path);
    pane.setPlainText(file.text);
    pane.document()->setModified(false);
    return file.format;
}

}  // namespace scribolt
