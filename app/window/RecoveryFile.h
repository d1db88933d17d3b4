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
#include <memory>
#include <string>
#include <vector>

#include "convert/FileDescriptor.h"
#include "convert/TextFormat.h"

namespace scribolt {

// What a recovery copy holds, read back: the panes' texts with "\n" between their lines (a U+2028
// that Shift+Enter put inside a line stays there).
struct RecoveredPage {
    QString source;     // the source pane's text
    QString page;       // the result pane's text
    QString pageFile;   // the file the page was last loaded from or saved to; empty for none
    TextFormat format;  // how the page is written when saved
};

// Makes the folder (mode 0700) when missing. False when it is missing and cannot be made, or is
// not private to the user: copies of unsaved pages are kept nowhere else may read them.
bool MakeRecoveryFolder(const QString& folder);

// One window's pair of files in the recovery folder, its lock held while the object lives.
class RecoverySlot {
public:
    // A new pair with a name of its own; nothing when the folder cannot take one.
    static std::unique_ptr<RecoverySlot> Make(const QString& folder);
    // The copies left by windows that ended, oldest first, each locked by the caller now.
    static std::vector<std::unique_ptr<RecoverySlot>> FindLeft(const QString& folder);

    // Writes the copy of `described` (its file and format) with the panes' texts given as the
    // UTF-8 pieces of a DocumentTextCopy, one piece after the other, through the atomic writer
    // (mode 0600); throws FileError.
    void Write(const RecoveredPage& described, const QByteArrayList& source,
               const QByteArrayList& page) const;
    // Reads the copy; throws FileError "Cannot open file %s" when it is missing or damaged.
    RecoveredPage Read() const;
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
    FileDescriptor lock_;
};

}  // namespace scribolt
