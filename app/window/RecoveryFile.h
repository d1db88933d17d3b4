// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Recovery copies: while a window's page holds unsaved changes, a copy of both panes is kept in
// the user's state folder, so that a crash, a kill or a signal loses no more than the last
// seconds of typing. Each window has its own copy, "window-XXXXXX.recovery", and beside it a
// lock file "window-XXXXXX.lock" that the window holds locked while it lives: a copy whose lock
// can be taken belongs to a window that has ended, and the next start offers it.

#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/RecoveryBase.h"
#include "app/window/RecoveryFormat.h"
#include "convert/FileDescriptor.h"
#include "convert/TextFormat.h"

namespace scribolt {

// The base of a copy written as parts could not be kept (the file changed, the disk is full):
// the texts must be copied whole.
struct BaseNotKept : std::runtime_error {
    BaseNotKept() : std::runtime_error("the base of a recovery copy could not be kept") {}
};

// Makes the folder (mode 0700) when missing. False when it is missing and cannot be made, or is
// not private to the user: copies of unsaved pages are kept nowhere else may read them.
bool MakeRecoveryFolder(const QString& folder);

// Why copies cannot be written in a folder, found after a write failed.
enum class FolderFault {
    NotPrivate,  // missing, not a folder, another user's, or others may write in it
    ReadOnly,    // a read-only file system, or the user may not write in it
    Full,        // no space or no inodes left
    Other,
};
FolderFault FaultOfRecoveryFolder(const QString& folder);

// Where a copy goes when the recovery folder takes none and the program ends: a new private file
// in the first of `folders` that takes it whole. Gives its path; empty when every folder failed.
std::string WriteFallbackCopy(const QStringList& folders, const RecoverySnapshot& snapshot);

// A copy left in the recovery folder that is not offered, and why.
struct RefusedCopy {
    enum class Why {
        FolderNotPrivate,  // the folder is another user's, or others may write in it
        NotOwnCopy,        // not a regular file of the user's own with mode 0600
        LockNotAFile,      // its lock file is a link, a folder or another user's
    };
    std::string path;
    Why why;
};

// One window's pair of files in the recovery folder, its lock held while the object lives.
class RecoverySlot {
public:
    // A new pair with a name of its own; nothing when the folder cannot take one.
    static std::unique_ptr<RecoverySlot> Make(const QString& folder);
    // The copies left by windows that ended, oldest first, each locked by the caller now. Only
    // the user's own copies in a private folder are taken; the others are added to `refused`
    // and left as they are. Lock files without a copy are removed (`beforeUnlinkingLoneLock`:
    // tests, run between taking such a lock and removing its file).
    static std::vector<std::unique_ptr<RecoverySlot>> FindLeft(
        const QString& folder, std::vector<RefusedCopy>* refused = nullptr,
        const std::function<void(const std::string& lock)>& beforeUnlinkingLoneLock = {});

    // Moves the copies that WriteFallbackCopy left in `fallbacks` into `folder`, each as the copy
    // of a window that ended, so that FindLeft offers them; they stay where they are while the
    // folder takes no copy.
    static void TakeInFallbackCopies(const QString& folder, const QStringList& fallbacks);

    // Writes the copy (WriteRecoveryCopy); throws FileError. A snapshot of parts is written
    // beside the base it names, kept first when there is none (BaseNotKept when it cannot be);
    // a whole copy lets the base go.
    void Write(const RecoverySnapshot& snapshot);
    // Reads the copy; throws FileError "Cannot open file %s" when it is missing, not the user's
    // own, or too damaged to hold the page's file; a copy cut short gives what it holds. The
    // texts of a copy of parts are made again from its base; DamagedBase when that is not the
    // base the copy names.
    RecoveredPage Read() const;
    // The bytes there are to read: the copy's, and its base's.
    qint64 Size() const;
    // The page's file and format without its texts; cheap.
    RecoveredPage ReadHeading() const;
    QDateTime Written() const;
    // Removes the copy and the lock file; the slot is then empty.
    void Remove() const;

    const std::string& copyPath() const { return copyPath_; }

private:
    RecoverySlot(std::string stem, int lockFd);

    std::string copyPath_;
    std::string lockPath_;
    std::string basePath_;
    FileDescriptor lock_;
    std::optional<PageBase> base_;  // the base kept by this window's copies of parts
};

}  // namespace scribolt
