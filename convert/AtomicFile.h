// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/FileDescriptor.h"
#include "convert/TemporaryFiles.h"

namespace scribolt {

// A file as the kernel knows it: two names are the same file when both numbers agree.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The file a path names, links followed, or nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The file an open descriptor leads to.
std::optional<FileIdentity> IdentityOf(int fd);
// True while `path` still names the file open as `fd`: nothing was swapped in under the name.
inline bool StillNamedBy(int fd, const std::string& path) {
    const auto held = IdentityOf(fd);
    return held && held == IdentityOf(path);
}

struct SaveOptions {
    // The new file reaches the disk (fsync) before it takes the target's place, and the folder
    // after; a failed sync is a failed save.
    bool durable = true;
    // The window's saves: a device or named pipe is refused with "Cannot create file" instead of
    // being opened, which could block until a reader comes.
    bool neverBlock = false;
    // The rights a new file is made with, before the umask; a replaced file keeps its own.
    mode_t newFileMode = 0666;
    // Files the save must never replace (the inputs of a conversion), checked when it starts and
    // again just before the new file takes the target's place.
    const std::set<FileIdentity>* keepIntact = nullptr;
    // Where an in-place save keeps the new content when the target's folder takes no new file
    // (the user may write the file but not its folder): a folder of the user's own, made 0700
    // (with the folders above it) when missing, that no one else may enter; another is not
    // used. Empty: nowhere, and such a save is refused.
    std::string keepFolder;
    // Tests: a temporary file with a name from the start, as where unnamed ones are refused.
    bool namedTemporary = false;
    // Tests: runs when the new content is complete, just before it takes the target's place.
    std::function<void()> beforeReplacing;

    // A synced save that never blocks, as an interactive program needs.
    static SaveOptions NeverBlocking() {
        SaveOptions options;
        options.neverBlock = true;
        return options;
    }
};

// Writes a file so that readers see either the old file or the whole new one. The bytes go to an
// unnamed file in the target's folder (a named temporary file where the file system refuses
// unnamed ones), which takes the target's place only on Commit. Destroying the writer before
// Commit removes it and leaves the target as it was.
//
// The target is decided once, when the writer is made: a symbolic link the user named is
// followed then, as the kernel follows it; from then on the writer works in that folder by name
// and never resolves a link again. When the name holds another file, or a new one, by Commit,
// the save fails with "Cannot create file".
//
// A target the user may not write is refused, as access(W_OK) decides (so root may replace a
// read-only file). A replaced file keeps its mode, owner and group. Where the owner or group
// cannot be given to a new file (the user is not root) or the file has other hard links, the
// complete new content is copied into the existing file instead of replacing it (so too when the
// user may write the file but not its folder, through SaveOptions::keepFolder); meanwhile it is
// kept whole beside the file as "NAME.scribolt-new", which stays when the copy fails or the
// program is killed during it (KeptCopiesOf finds it), and goes once the file holds it. A target
// that is not a regular file (a device, a named pipe) is opened and written directly, and a target
// that is the same file as an open standard descriptor, however named, is written through it.
class AtomicFileWriter {
public:
    // Throws FileError "Cannot create file %s" when the target may not be written or the
    // temporary file cannot be made.
    explicit AtomicFileWriter(std::string path, SaveOptions options = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Throws FileError "Unable to write to %s" when the bytes cannot be written.
    void Write(std::string_view bytes);
    // Puts the new content in place of the target; throws FileError when that fails.
    void Commit();

    const std::string& path() const { return path_; }

private:
    void Decide();
    void OpenDirectly();
    void OpenTemporary(bool replacing);
    bool TryOpenTemporary(bool replacing);
    void OpenTemporaryForReplacing();
    bool UseKeepFolder();
    int TemporaryFolder() const {
        return keepFolder_.get() >= 0 ? keepFolder_.get() : folder_.get();
    }
    void KeepOwnerAndMode();
    void OpenTargetInPlace();
    void CheckTargetUnchanged();
    void PutInPlace();
    bool LinkUnnamedAs(const std::string& name);
    bool NameUnnamed();
    bool RenameTemporaryAs(const std::string& name);
    void CopyIntoTarget();
    void ReserveRoom();
    void KeepCompleteCopy();
    bool SyncFolder(int folder);
    void Discard() noexcept;

    std::string path_;
    SaveOptions options_;
    std::string folderPath_;
    FileDescriptor folder_{-1};
    std::string name_;                      // the target's name in folder_
    std::optional<struct ::stat> decided_;  // what the name held at the start, when anything
    std::optional<std::pair<long long, unsigned>> decidedBirth_;  // when that was made
    FileDescriptor keepFolder_{-1};  // the temporary file's folder, when not the target's
    std::string keepFolderPath_;
    std::string tempName_;       // a named temporary file's name in TemporaryFolder()
    bool replacing_ = false;     // false when the target is written directly
    bool unnamed_ = false;       // the temporary file has no name yet
    bool inPlace_ = false;       // the content is copied into the existing file
    FileDescriptor target_{-1};  // that file, held open from the start
    std::string keptName_;       // the complete new content's name meanwhile
    int fd_ = -1;
    int slot_ = -1;  // where the temporary name is registered
};

// Writes the whole file at once through an AtomicFileWriter.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const SaveOptions& options = {});

// Makes a file another writer has just written reach the disk, with its folder's entry. Throws
// FileError "Unable to write to %s" when the system cannot.
void SyncToDisk(const std::string& path);

// The complete new pages that in-place saves of `path` left when they were interrupted (killed,
// or the disk full): beside it, "NAME.scribolt-new", "NAME.scribolt-new-2" and on, and in
// `keepFolder` "NAME.DEVICE-INODE.scribolt-new" and on, as paths.
std::vector<std::string> KeptCopiesOf(const std::string& path, const std::string& keepFolder = {});

}  // namespace scribolt
