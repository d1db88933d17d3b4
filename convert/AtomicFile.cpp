// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <tuple>
#include <utility>

#include "convert/FileCalls.h"
#include "convert/FileDescriptor.h"
#include "convert/FileError.h"
#include "convert/SaveTarget.h"
#include "convert/TemporaryFiles.h"

namespace scribolt {
namespace {

FileIdentity IdentityOfStatus(const struct stat& info) {
    return {info.st_dev, info.st_ino};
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

// A regular file written through a descriptor that was open before (`-o f 1<>f`) ends where the
// page ends: the page replaces what it held, as the output's name promises, and no tail of the
// old content stays. A file open for appending keeps all it held.
bool CutAfterPage(int fd) {
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || (flags & O_APPEND)) {
        return true;
    }
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    return end < 0 || end >= info.st_size || ::ftruncate(fd, end) == 0;
}

constexpr std::string_view kKeptCopySuffix = ".scribolt-new";

// "NAME.scribolt-new", then "NAME.scribolt-new-2" and on.
std::string KeptCopyName(int folder, const std::string& name, int number) {
    std::string suffix(kKeptCopySuffix);
    if (number > 1) {
        suffix += "-" + std::to_string(number);
    }
    return NameBeside(folder, name, "", suffix);
}

// The kept copy's name in the keep folder, which holds copies for files of many folders: the
// target's name with its device and inode, which writing in place keeps.
std::string KeptNameElsewhere(const std::string& name, const struct stat& target) {
    char identity[40];
    std::snprintf(identity, sizeof identity, ".%llx-%llx",
                  static_cast<unsigned long long>(target.st_dev),
                  static_cast<unsigned long long>(target.st_ino));
    return name + identity;
}

// The kept copies whose first name is `first` in `folder`, as paths.
void AddKeptCopies(const std::string& folder, const std::string& first,
                   std::vector<std::string>& kept) {
    const FileDescriptor folderFd(OpenFolder(folder));
    DIR* const listing = folderFd.get() >= 0 ? ::fdopendir(::dup(folderFd.get())) : nullptr;
    if (!listing) {
        return;
    }
    const std::string firstName = KeptCopyName(folderFd.get(), first, 1);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        const std::string_view number =
            entryName.substr(std::min(entryName.size(), firstName.size()));
        if (entryName.starts_with(firstName) &&
            (number.empty() || (number.size() > 1 && number[0] == '-' &&
                                number.find_first_not_of("0123456789", 1) == number.npos))) {
            kept.push_back((folder == "/" ? "" : folder) + "/" + std::string(entryName));
        }
    }
    ::closedir(listing);
}

// Makes the folder and those above it that are missing, 0700 each, as the state folder's are.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(path.c_str(), 0700);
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
        OpenTemporaryForReplacing();
        KeepOwnerAndMode();
        if (inPlace_) {
            OpenTargetInPlace();
        }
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
    fd_ = file_calls::OpenAt(folder_.get(), name_.c_str(),
                             O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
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
    if (!TryOpenTemporary(replacing)) {
        throw FileError::CannotCreate(path_);
    }
}

// False, with errno set, when no temporary file can be made.
bool AtomicFileWriter::TryOpenTemporary(bool replacing) {
    replacing_ = true;
    const mode_t mode = replacing ? 0600 : options_.newFileMode;
    if (!options_.namedTemporary) {
        fd_ = file_calls::OpenUnnamedIn(TemporaryFolder(), O_RDWR | O_CLOEXEC, mode);
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        tempName_ = TemporaryName(TemporaryFolder(), name_);
        slot_ = RegisterTemporary(TemporaryFolder(), tempName_);
        fd_ = file_calls::OpenAt(TemporaryFolder(), tempName_.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0) {
            UnregisterTemporary(slot_);
            tempName_.clear();
            if (errno != EEXIST) {
                break;
            }
        }
    }
    return fd_ >= 0;
}

// A file the user may write in a folder the user may not (another user's folder) can only be
// written in place; the new content then waits in the keep folder, when the options give one
// that is the user's own and closed to others.
void AtomicFileWriter::OpenTemporaryForReplacing() {
    if (!TryOpenTemporary(true) &&
        ((errno != EACCES && errno != EPERM) || !UseKeepFolder() || !TryOpenTemporary(true))) {
        throw FileError::CannotCreate(path_);
    }
}

bool AtomicFileWriter::UseKeepFolder() {
    if (options_.keepFolder.empty()) {
        return false;
    }
    MakeFolders(options_.keepFolder);
    FileDescriptor keep(
        ::open(options_.keepFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (keep.get() < 0 || ::fstat(keep.get(), &info) != 0 || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        return false;
    }
    keepFolder_ = std::move(keep);
    keepFolderPath_ = options_.keepFolder;
    return true;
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
               made.st_gid != target.st_gid || target.st_nlink > 1 || keepFolder_.get() >= 0;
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
        const bool cut = CutAfterPage(fd_);
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!cut || !closed) {
            throw FileError::UnableToWrite(path_);
        }
        return;
    }
    if (options_.durable && file_calls::SyncFile(fd_) != 0) {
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
    if (options_.durable && !SyncFolder(folder_.get())) {
        throw FileError::UnableToWrite(path_);
    }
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
    if (file_calls::LinkAt(AT_FDCWD, ProcessDescriptorPath(fd_).c_str(), TemporaryFolder(),
                           name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    return errno != EEXIST &&
           file_calls::LinkAt(fd_, "", TemporaryFolder(), name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives the unnamed file a temporary name, registered for removal on a signal.
bool AtomicFileWriter::NameUnnamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName_ = TemporaryName(TemporaryFolder(), name_);
        slot_ = RegisterTemporary(TemporaryFolder(), tempName_);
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
        renamed = file_calls::RenameAt(folder_.get(), tempName_.c_str(), folder_.get(),
                                       name_.c_str(), RENAME_NOREPLACE);
    }
    if (closed && (decided_ || (renamed != 0 && (errno == EINVAL || errno == ENOSYS)))) {
        renamed =
            file_calls::RenameAt(folder_.get(), tempName_.c_str(), folder_.get(), name_.c_str());
    }
    if (renamed != 0) {
        const bool taken = closed && errno == EEXIST;
        Discard();
        throw taken ? FileError::CannotCreate(path_) : FileError::UnableToWrite(path_);
    }
    tempName_.clear();
    UnregisterTemporary(slot_);
}

// The existing file an in-place save writes into is opened at the start and held: the bytes go
// to the file decided then, whatever the name holds later. Its device and inode are read from the
// open descriptor, since opening may itself make a new file under the same number (an overlay's
// copy-up of a lower-layer file, which has a new birth time).
void AtomicFileWriter::OpenTargetInPlace() {
    target_ = FileDescriptor(file_calls::OpenAt(folder_.get(), name_.c_str(),
                                                O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (target_.get() < 0 || ::fstat(target_.get(), &opened) != 0 ||
        !(SameFile(opened, *decided_) || CopiedUpOnOpening(*decided_, target_.get()))) {
        Discard();
        throw FileError::CannotCreate(path_);
    }
}

// Writes the complete new content into the existing file, so that it keeps its owner, group and
// hard links. Before the first byte goes in, the disk's room for it is reserved where the file
// system can, and the new content gets a visible name beside the file: a kill, a crash or a full
// disk from then on leaves it whole and named, and the message names it.
void AtomicFileWriter::CopyIntoTarget() {
    struct stat now {};
    struct stat held {};
    if (::fstatat(folder_.get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(target_.get(), &held) != 0 || !SameFile(now, held)) {
        Discard();
        throw FileError::CannotCreate(path_);
    }
    ReserveRoom();
    KeepCompleteCopy();
    const std::string kept =
        (keepFolder_.get() >= 0 ? keepFolderPath_ : folderPath_) + "/" + keptName_;
    if (CopyWholeFile(fd_, target_.get()) &&
        (!options_.durable || file_calls::SyncFile(target_.get()) == 0) && target_.Close()) {
        ::unlinkat(TemporaryFolder(), keptName_.c_str(), 0);
        Discard();
        return;
    }
    Discard();
    throw FileError::UnableToWriteKeeping(path_, kept);
}

// A full disk or quota is found before the existing file is touched. A file system that cannot
// reserve (or reserves nothing, as copy-on-write ones) leaves the write to find out.
void AtomicFileWriter::ReserveRoom() {
    struct stat made {};
    if (::fstat(fd_, &made) == 0 && file_calls::Reserve(target_.get(), made.st_size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
        Discard();
        throw FileError::UnableToWrite(path_);
    }
}

// Names the complete new content "NAME.scribolt-new" (or "-2", "-3" ... when taken) beside the
// target, synced there when the save is durable. A signal before the existing file is touched
// removes it; from the first byte written into the file on, it stays.
void AtomicFileWriter::KeepCompleteCopy() {
    bool named = false;
    for (int number = 1; !named && number <= 100; ++number) {
        const std::string name = KeptCopyName(
            TemporaryFolder(), keepFolder_.get() >= 0 ? KeptNameElsewhere(name_, *decided_) : name_,
            number);
        named = unnamed_ ? LinkUnnamedAs(name) : RenameTemporaryAs(name);
        if (named) {
            UnregisterTemporary(slot_);
            tempName_ = name;
            slot_ = RegisterTemporary(TemporaryFolder(), tempName_);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (!named || (options_.durable && !SyncFolder(TemporaryFolder()))) {
        Discard();
        throw FileError::UnableToWrite(path_);
    }
    unnamed_ = false;
    keptName_ = std::exchange(tempName_, {});
    UnregisterTemporary(slot_);
}

// Renames the named temporary file, never over another file; false with errno set.
bool AtomicFileWriter::RenameTemporaryAs(const std::string& name) {
    if (file_calls::RenameAt(TemporaryFolder(), tempName_.c_str(), TemporaryFolder(), name.c_str(),
                             RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    struct stat taken {};
    if (::fstatat(TemporaryFolder(), name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return file_calls::RenameAt(TemporaryFolder(), tempName_.c_str(), TemporaryFolder(),
                                name.c_str()) == 0;
}

// Makes the new name last: the folder's entry reaches the disk too. A folder opened with search
// rights alone cannot be synced and is left to the system.
bool AtomicFileWriter::SyncFolder(int folder) {
    const int flags = ::fcntl(folder, F_GETFL);
    return flags < 0 || (flags & O_PATH) != 0 || file_calls::SyncFolder(folder) == 0;
}

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        ::unlinkat(TemporaryFolder(), tempName_.c_str(), 0);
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
    if (file.get() < 0 || file_calls::SyncFile(file.get()) != 0 ||
        (folderFd.get() >= 0 && file_calls::SyncFolder(folderFd.get()) != 0)) {
        throw FileError::UnableToWrite(path);
    }
}

std::vector<std::string> KeptCopiesOf(const std::string& path, const std::string& keepFolder) {
    const std::optional<std::string> target = FollowLinkOnce(path);
    if (!target) {
        return {};
    }
    const auto [folder, name] = FolderAndName(*target);
    std::vector<std::string> kept;
    AddKeptCopies(folder, name, kept);
    struct stat info {};
    if (!keepFolder.empty() && ::stat(target->c_str(), &info) == 0) {
        AddKeptCopies(keepFolder, KeptNameElsewhere(name, info), kept);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace scribolt
