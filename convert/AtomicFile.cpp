#include "convert/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <random>

#include "convert/FileError.h"

namespace scribolt {
namespace {

// Writing through a symbolic link replaces the file it points to, not the link.
std::string ResolveLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The longest name the target's folder takes.
std::size_t LongestName(const std::string& folder) {
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

constexpr std::size_t kRandomLetters = 6;

// "." + name + "." + random letters, beside the target. The name is shortened (never inside a
// UTF-8 character) when the whole would not fit the folder's longest name.
std::string TemporaryName(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t room = LongestName(folder) - 2 - kRandomLetters;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i) {
        letters += kLetters[pick(random)];
    }
    return folder + "." + name + "." + letters;
}

// Makes a new temporary file beside the target. A new target's file is created with 0666, so
// the kernel applies the umask (and any default ACL) as for every new file; the process umask is
// never read or changed. A replaced target's file starts private and gets its rights later.
int CreateTemporary(const std::string& target, bool replacing, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TemporaryName(target);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replacing ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The replacement gets the target's owner (only root may give it), its group (when the user
// belongs to it) and then its mode, since a change of owner clears the set-id bits.
void KeepOwnerAndMode(int fd, const struct stat& target) {
    if (::fchown(fd, target.st_uid, target.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
    }
    ::fchmod(fd, target.st_mode & 07777);
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names, or -1. Such a
// name is written through the open descriptor itself, as the shell does in a redirection: the
// file behind it may be a pipe the user cannot reopen, or a file whose place must not change.
int NamedDescriptor(std::string_view path) {
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.starts_with(folder)) {
            const std::string_view number = path.substr(folder.size());
            int fd = -1;
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), fd);
            return error == std::errc() && end == number.data() + number.size() ? fd : -1;
        }
    }
    return -1;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        throw FileError::CannotCreate(path_);
    }
    if (const int named = NamedDescriptor(path_); named >= 0) {
        fd_ = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) {
            throw FileError::CannotCreate(path_);
        }
        return;
    }
    const std::string target = ResolveLink(path_);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        OpenTemporary(target, false);
    } else if (S_ISDIR(info.st_mode)) {
        throw FileError::CannotCreate(path_);
    } else if (!S_ISREG(info.st_mode)) {
        OpenDirectly(target);
    } else if (::access(target.c_str(), W_OK) != 0) {
        throw FileError::CannotCreate(path_);
    } else {
        OpenTemporary(target, true);
        KeepOwnerAndMode(fd_, info);
    }
}

// A device or a named pipe is written in place: replacing it would turn it into a plain file.
// Opening a named pipe waits for its reader, as the shell's redirection does.
void AtomicFileWriter::OpenDirectly(const std::string& target) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        throw FileError::CannotCreate(path_);
    }
}

void AtomicFileWriter::OpenTemporary(const std::string& target, bool replacing) {
    fd_ = CreateTemporary(target, replacing, tempPath_);
    if (fd_ < 0) {
        tempPath_.clear();
        throw FileError::CannotCreate(path_);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            Discard();
            throw FileError::UnableToWrite(path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0) {
        throw FileError::UnableToWrite(path_);
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (tempPath_.empty()) {
        if (!closed) {
            throw FileError::UnableToWrite(path_);
        }
        return;
    }
    const std::string target = ResolveLink(path_);
    if (!closed || ::rename(tempPath_.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        throw FileError::UnableToWrite(path_);
    }
    tempPath_.clear();
}

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

}  // namespace scribolt
