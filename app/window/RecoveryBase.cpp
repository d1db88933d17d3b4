// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RecoveryBase.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "app/window/PaneJob.h"
#include "convert/FileDescriptor.h"

namespace scribolt {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;  // a multiple of a round's 32 bytes

// A checksum that tells a damaged or swapped base from the one a copy names, at memory speed:
// four lanes of a multiply-and-rotate over 8-byte words, each step a bijection of its lane, so
// that any one word changed changes the sum.
class Checksum {
public:
    void Feed(const unsigned char* bytes, std::size_t size) {
        std::size_t at = 0;
        for (; at + 32 <= size; at += 32) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + at + 8 * lane, 8);
                lanes_[lane] = Step(lanes_[lane], word);
            }
        }
        for (; at < size; ++at) {
            lanes_[0] = Step(lanes_[0], bytes[at]);  // only the file's last bytes come here
        }
        size_ += size;
    }
    std::uint64_t Sum() const {
        std::uint64_t sum = size_;
        for (const std::uint64_t lane : lanes_) {
            sum = Step(sum, lane);
        }
        return sum ^ (sum >> 32);
    }

private:
    static std::uint64_t Step(std::uint64_t lane, std::uint64_t word) {
        return std::rotl((lane ^ word) * 0x9E3779B97F4A7C15u, 31);
    }

    std::array<std::uint64_t, 4> lanes_{1, 2, 3, 4};
    std::uint64_t size_ = 0;
};

// Reads up to `size` bytes at `offset`, fewer only at the file's end; -1 on a failure.
ssize_t ReadFully(int fd, unsigned char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += std::size_t(got);
    }
    return ssize_t(done);
}

bool WriteFully(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= std::size_t(put);
    }
    return true;
}

// Through the process, where the kernel copies nothing between these two files.
bool CopyThroughBuffer(int in, int out, std::int64_t from, std::int64_t size) {
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkBytes]);
    for (std::int64_t at = from; at < size;) {
        const ssize_t got = ReadFully(in, buffer.get(), kChunkBytes, off_t(at));
        if (got <= 0 || !WriteFully(out, buffer.get(), std::size_t(got))) {
            return false;
        }
        at += got;
    }
    return true;
}

// The first `size` bytes of `in` into the empty file `out`: a clone where the file system shares
// extents, else a copy in the kernel, else through a buffer.
bool CopyBytes(int in, int out, std::int64_t size) {
    if (::ioctl(out, FICLONE, in) == 0) {
        return true;
    }
    loff_t at = 0;
    while (at < size) {
        const ssize_t copied = ::copy_file_range(in, &at, out, nullptr, std::size_t(size - at), 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && at == 0 &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return CopyThroughBuffer(in, out, 0, size);
        }
        if (copied <= 0) {
            return false;
        }
    }
    return true;
}

std::optional<FileStamp> StampOfOpen(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return StampOf(info);
}

}  // namespace

DamagedBase::DamagedBase(std::string copyPath, std::string basePath)
    : std::runtime_error("the base of recovery copy " + copyPath + " is damaged or missing"),
      copyPath_(std::move(copyPath)),
      basePath_(std::move(basePath)) {}

std::optional<std::uint64_t> ChecksumOfFile(int fd) {
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkBytes]);
    Checksum checksum;
    for (off_t at = 0;;) {
        const ssize_t got = ReadFully(fd, buffer.get(), kChunkBytes, at);
        if (got < 0) {
            return std::nullopt;
        }
        checksum.Feed(buffer.get(), std::size_t(got));
        if (std::size_t(got) < kChunkBytes) {
            return checksum.Sum();
        }
        at += got;
    }
}

std::optional<PageBase> KeepBase(const MadeOf& made, const std::string& basePath) {
    const FileDescriptor in(::open(made.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (StampOfOpen(in.get()) != made.stamp) {
        return std::nullopt;  // another file, or this one changed, since the page was made
    }
    // The base takes its name only once it is whole and on the disk.
    const std::string temporary = basePath + ".new";
    ::unlink(temporary.c_str());
    const FileDescriptor out(
        ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    std::optional<std::uint64_t> checksum;
    if (out.get() >= 0 && CopyBytes(in.get(), out.get(), made.stamp.size) &&
        ::fsync(out.get()) == 0 && StampOfOpen(in.get()) == made.stamp) {
        checksum = ChecksumOfFile(out.get());
    }
    const std::optional<FileStamp> kept = StampOfOpen(out.get());
    if (!checksum || !kept || kept->size != made.stamp.size ||
        ::rename(temporary.c_str(), basePath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return PageBase{*checksum, made.stamp.size, made.sourceLength, made.pageLength};
}

MadeTexts MakeTextsOfBase(const std::string& copyPath, const std::string& basePath,
                          const PageBase& base) {
    const FileDescriptor file(::open(basePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<FileStamp> stamp = StampOfOpen(file.get());
    if (!stamp || stamp->size != base.size || ChecksumOfFile(file.get()) != base.checksum) {
        throw DamagedBase(copyPath, basePath);
    }
    // Made as starting with the file made them.
    PaneJob job(PaneJob::LoadAndConvert(QFile::decodeName(basePath.c_str())));
    MadeTexts made;
    QObject::connect(
        &job, &PaneJob::InputReady, &job, [&made](const QString& text) { made.source = text; },
        Qt::DirectConnection);
    job.RunHere();
    PaneJob::Outcome outcome = job.TakeOutcome();
    if (outcome.error) {
        throw std::runtime_error(outcome.error->toStdString());  // not enough memory, say
    }
    // The file read by name is the one checked: nothing was put in its place meanwhile.
    if (!outcome.output || StampAt(basePath) != stamp || made.source.size() != base.sourceLength ||
        outcome.output->size() != base.pageLength) {
        throw DamagedBase(copyPath, basePath);
    }
    made.page = std::move(*outcome.output);
    return made;
}

std::optional<QString> JoinParts(const TextParts& parts, const QString& made) {
    qsizetype length = 0;
    for (const TextPart& part : parts) {
        if (part.madeStart >= 0 && (part.madeLength < 0 || part.madeStart > made.size() ||
                                    part.madeLength > made.size() - part.madeStart)) {
            return std::nullopt;
        }
        length += part.madeStart >= 0 ? part.madeLength : part.text.size();
    }
    QString text;
    text.reserve(length);  // a byte of UTF-8 gives at most one unit
    for (const TextPart& part : parts) {
        if (part.madeStart >= 0) {
            text.append(QStringView(made).sliced(part.madeStart, part.madeLength));
        } else {
            text.append(QString::fromUtf8(part.text));
        }
    }
    return text;
}

}  // namespace scribolt
