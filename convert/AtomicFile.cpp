// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>

#include "convert/FileDescriptor.h"
#include "convert/FileError.h"

namespace scribolt {
namespace {

FileIdentity IdentityOfStatus(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
           (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// When the file was made, where the file system keeps it: this tells a new file from a removed
// one whose inode number it was given.
std::optional<std::pair<long long, unsigned>> BirthOf(int folder, const char* name, int flags) {
    struct statx info {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
        (info.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return std::pair<long long, unsigned>(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
}

std::string ProcessDescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Named temporary files of writers at work, for RemoveTemporaryFilesNow. A slot is claimed with
// an atomic exchange and read by a signal handler, so it holds no pointer that could dangle.
struct TemporarySlot {
    enum State : int { kFree, kFilling, kNamed };
    std::atomic<int> state{kFree};
    int folder = -1;
    std::array<char, NAME_MAX + 1> name{};
};
std::array<TemporarySlot, 1024> temporarySlots;

int RegisterTemporary(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) {
        return -1;
    }
    for (std::size_t i = 0; i < temporarySlots.size(); ++i) {
        TemporarySlot& slot = temporarySlots[i];
        int free = TemporarySlot::kFree;
        if (slot.state.compare_exchange_strong(free, TemporarySlot::kFilling)) {
            slot.folder = folder;
            std::memcpy(slot.name.data(), name.c_str(), name.size() + 1);
            slot.state.store(TemporarySlot::kNamed);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UnregisterTemporary(int& slot) {
    if (slot >= 0) {
        temporarySlots[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
        slot = -1;
    }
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

// The standard descriptor open for writing on the very file the path names, however spelled
// (//dev/stdout, /proc/thread-self/fd/1, a file the output was redirected to), or -1.
int SameAsStandardDescriptor(const std::string& path) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        return -1;
    }
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        struct stat open {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &open) == 0 &&
            SameFile(open, named)) {
            return fd;
        }
    }
    return -1;
}

// A symbolic link the user named is followed once, by the kernel (so that its protection of
// links in shared folders applies), and the path of the file it leads to is kept from then on.
// A name that is no link, or a link that leads nowhere, stays as it is; a link the kernel will
// not follow gives nothing.
std::optional<std::string> FollowLinkOnce(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    const FileDescriptor found(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (found.get() < 0 && errno == ENOENT) {
        return path;
    }
    if (found.get() < 0) {
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    const ssize_t length =
        ::readlink(ProcessDescriptorPath(found.get()).c_str(), resolved, sizeof resolved);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof resolved && resolved[0] == '/') {
        return std::string(resolved, static_cast<std::size_t>(length));
    }
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The folder part of a path ("." when there is none) and the name after its last slash.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The folder a save works in, opened so that it can be synced; search rights alone suffice.
int OpenFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

constexpr std::size_t kRandomLetters = 6;

// "." + name + "." + random letters. The name is shortened (never inside a UTF-8 character)
// when the whole would not fit the folder's longest name.
std::string TemporaryName(int folder, std::string name) {
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    const std::size_t limit = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    const std::size_t room = limit - 2 - kRandomLetters;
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
    return "." + name + "." + letters;
}

// Copies the whole of `from` over the start of `to` and cuts `to` to the same length.
bool CopyWholeFile(int from, int to) {
    off_t offset = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return ::ftruncate(to, offset) == 0;
        }
        if (::lseek(to, offset, SEEK_SET) != offset ||
            !WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)))) {
            return false;
        }
        offset += got;
    }
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::optional(IdentityOfStatus(info)) : std::nullopt;
}

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? std::optional(IdentityOfStatus(info)) : std::nullopt;
}

AtomicFileWriter::AtomicFileWriter(std::string path, SaveOptions options)
    : path_(std::move(path)), options_(std::move(options)) {
    if (path_.empty()) {
        throw FileError::CannotCreate(path_);
    }
    if (!options_.neverBlock) {
        int through = NamedDescriptor(path_);
        if (through < 0) {
            through = SameAsStandardDescriptor(path_);
        }
        if (through >= 0) {
            fd_ = ::fcntl(through, F_DUPFD_CLOEXEC, 0);
            if (fd_ < 0) {
                throw FileError::CannotCreate(path_);
            }
            return;
        }
    }
    Decide();
    if (!decided_) {
        OpenTemporary(false);
    } else if (S_ISDIR(decided_->st_mode) ||
               (options_.keepIntact &&
                options_.keepIntact->contains(IdentityOfStatus(*decided_)))) {
        throw FileError::CannotCreate(path_);
    } else if (S_ISREG(decided_->st_mode)) {
        if (::faccessat(folder_.get(), name_.c_str(), W_OK, 0) != 0) {
            throw FileError::CannotCreate(path_);
        }
        OpenTemporary(true);
        KeepOwnerAndMode();
    } else if (S_ISLNK(decided_->st_mode)) {
        OpenTemporary(false);  // a link that leads nowhere is replaced, not followed
    } else {
        OpenDirectly();
    }
}

// Settles the folder, the name in it and what that name holds now.
void AtomicFileWriter::Decide() {
    const std::optional<std::string> target = FollowLinkOnce(path_);
    if (!target) {
        throw FileError::CannotCreate(path_);
    }
    std::string folder;
    std::tie(folder, name_) = FolderAndName(*target);
    if (name_.empty() || name_ == "." || name_ == "..") {
        throw FileError::CannotCreate(path_);
    }
    folderPath_ = folder;
    folder_ = FileDescriptor(OpenFolder(folder));
    if (folder_.get() < 0) {
        throw FileError::CannotCreate(path_);
    }
    struct stat info {};
    if (::fstatat(folder_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        decided_ = info;
        decidedBirth_ = BirthOf(folder_.get(), name_.c_str(), 0);
    } else if (errno != ENOENT) {
        throw FileError::CannotCreate(path_);
    }
}

// A device or a named pipe is written in place: replacing it would turn it into a plain file.
// Opening a named pipe waits for its reader, as the shell's redirection does, so the window
// refuses it.
void AtomicFileWriter::OpenDirectly() {
    if (options_.neverBlock) {
        throw FileError::CannotCreate(path_);
    }
    fd_ = ::openat(folder_.get(), name_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (fd_ < 0 || ::fstat(fd_, &opened) != 0 || !SameFile(opened, *decided_)) {
        Discard();
        throw FileError::CannotCreate(path_);
    }
}

// A new target's file is created with 0666 (unless the options say less), so that the kernel
// applies the umask (and any default ACL) as for every new file; the process umask is never read
// or changed. A replaced target's file starts private and gets its rights later.
void AtomicFileWriter::OpenTemporary(bool replacing) {
    replacing_ = true;
    const mode_t mode = replacing ? 0600 : options_.newFileMode;
    if (!options_.namedTemporary) {
        fd_ = ::openat(folder_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        tempName_ = TemporaryName(folder_.get(), name_);
        slot_ = RegisterTemporary(folder_.get(), tempName_);
        fd_ = ::openat(folder_.get(), tempName_.c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0) {
            UnregisterTemporary(slot_);
            tempName_.clear();
            if (errno != EEXIST) {
                break;
            }
        }
    }
    if (fd_ < 0) {
        throw FileError::CannotCreate(path_);
    }
}

// The replacement gets the target's owner and group, then its mode, since a change of owner
// clears the set-id bits. What cannot be given (another user's file, a group the user is not in)
// and a file with other hard links are kept by copying into the existing file instead.
void AtomicFileWriter::KeepOwnerAndMode() {
    const struct stat& target = *decided_;
    if (::fchown(fd_, target.st_uid, target.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), target.st_gid);
    }
    ::fchmod(fd_, target.st_mode & 07777);
    struct stat made {};
    inPlace_ = ::fstat(fd_, &made) != 0 || made.st_uid != target.st_uid ||
               made.st_gid != target.st_gid || target.st_nlink > 1;
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0 || !WriteAll(fd_, bytes)) {
        Discard();
        throw FileError::UnableToWrite(path_);
    }
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0) {
        throw FileError::UnableToWrite(path_);
    }
    if (!replacing_) {
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!closed) {
            throw FileError::UnableToWrite(path_);
        }
        return;
    }
    if (options_.durable && ::fsync(fd_) != 0) {
        Discard();
        throw FileError::UnableToWrite(path_);
    }
    if (options_.beforeReplacing) {
        options_.beforeReplacing();
    }
    if (inPlace_) {
        CopyIntoTarget();
        return;
    }
    PutInPlace();
    SyncFolder();
}

// The name must still hold what it held when the save started, and never an input.
void AtomicFileWriter::CheckTargetUnchanged() {
    struct stat now {};
    const bool exists = ::fstatat(folder_.get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    const bool unchanged = exists ? decided_ && SameFile(now, *decided_) &&
                                        BirthOf(folder_.get(), name_.c_str(), 0) == decidedBirth_
                                  : errno == ENOENT && !decided_;
    struct stat followed {};
    const bool input = options_.keepIntact &&
                       ::fstatat(folder_.get(), name_.c_str(), &followed, 0) == 0 &&
                       options_.keepIntact->contains(IdentityOfStatus(followed));
    if (!unchanged || input) {
        Discard();
        throw FileError::CannotCreate(path_);
    }
}

// Gives the unnamed file a name in the folder; false with errno set (EEXIST when it is taken).
bool AtomicFileWriter::LinkUnnamedAs(const std::string& name) {
    if (::linkat(AT_FDCWD, ProcessDescriptorPath(fd_).c_str(), folder_.get(), name.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    return errno != EEXIST && ::linkat(fd_, "", folder_.get(), name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives the unnamed file a temporary name, registered for removal on a signal.
bool AtomicFileWriter::NameUnnamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName_ = TemporaryName(folder_.get(), name_);
        slot_ = RegisterTemporary(folder_.get(), tempName_);
        if (LinkUnnamedAs(tempName_)) {
            unnamed_ = false;
            return true;
        }
        const bool taken = errno == EEXIST;
        UnregisterTemporary(slot_);
        tempName_.clear();
        if (!taken) {
            break;
        }
    }
    return false;
}

// The complete new file takes the target's name: a new target's at once, with no other name
// before; a replaced target's through a temporary name and a rename, which never follows a link.
void AtomicFileWriter::PutInPlace() {
    CheckTargetUnchanged();
    if (unnamed_ && !decided_) {
        const bool linked = LinkUnnamedAs(name_);
        const bool taken = !linked && errno == EEXIST;
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!linked || !closed) {
            throw taken ? FileError::CannotCreate(path_) : FileError::UnableToWrite(path_);
        }
        return;
    }
    if (unnamed_ && !NameUnnamed()) {
        Discard();
        throw FileError::UnableToWrite(path_);
    }
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    int renamed = -1;
    if (closed && !decided_) {
        renamed = ::renameat2(folder_.get(), tempName_.c_str(), folder_.get(), name_.c_str(),
                              RENAME_NOREPLACE);
    }
    if (closed && (decided_ || (renamed != 0 && (errno == EINVAL || errno == ENOSYS)))) {
        renamed = ::renameat(folder_.get(), tempName_.c_str(), folder_.get(), name_.c_str());
    }
    if (renamed != 0) {
        const bool taken = closed && errno == EEXIST;
        Discard();
        throw taken ? FileError::CannotCreate(path_) : FileError::UnableToWrite(path_);
    }
    tempName_.clear();
    UnregisterTemporary(slot_);
}

// Writes the complete new content into the existing file, so that it keeps its owner, group and
// hard links. On failure the new content stays in the temporary file, which the message names.
void AtomicFileWriter::CopyIntoTarget() {
    FileDescriptor target(
        ::openat(folder_.get(), name_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (target.get() < 0 || ::fstat(target.get(), &opened) != 0 || !SameFile(opened, *decided_) ||
        BirthOf(target.get(), "", AT_EMPTY_PATH) != decidedBirth_ ||
        (options_.keepIntact && options_.keepIntact->contains(IdentityOfStatus(opened)))) {
        Discard();
        throw FileError::CannotCreate(path_);
    }
    if (CopyWholeFile(fd_, target.get()) && (!options_.durable || ::fsync(target.get()) == 0) &&
        target.Close()) {
        Discard();
        return;
    }
    if ((!unnamed_ || NameUnnamed()) && ::close(std::exchange(fd_, -1)) == 0) {
        const std::string kept = folderPath_ + "/" + tempName_;
        tempName_.clear();
        UnregisterTemporary(slot_);
        throw FileError::UnableToWriteKeeping(path_, kept);
    }
    Discard();
    throw FileError::UnableToWrite(path_);
}

// Makes the new name last: the folder's entry reaches the disk too.
void AtomicFileWriter::SyncFolder() {
    const int flags = ::fcntl(folder_.get(), F_GETFL);
    if (options_.durable && flags >= 0 && (flags & O_PATH) == 0 && ::fsync(folder_.get()) != 0) {
        throw FileError::UnableToWrite(path_);
    }
}

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        ::unlinkat(folder_.get(), tempName_.c_str(), 0);
        tempName_.clear();
    }
    UnregisterTemporary(slot_);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const SaveOptions& options) {
    AtomicFileWriter writer(path, options);
    writer.Write(bytes);
    writer.Commit();
}

void SyncToDisk(const std::string& path) {
    const std::string folder = FolderAndName(path).first;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0 ||
        (folderFd.get() >= 0 && ::fsync(folderFd.get()) != 0)) {
        throw FileError::UnableToWrite(path);
    }
}

void RemoveTemporaryFilesNow() noexcept {
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.state.load() == TemporarySlot::kNamed) {
            ::unlinkat(slot.folder, slot.name.data(), 0);
        }
    }
}

}  // namespace scribolt
