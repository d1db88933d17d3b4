// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/window/DocumentTextCopy.h"
#include "app/window/PaneJob.h"
#include "app/window/Places.h"
#include "app/window/RecoveryFile.h"
#include "app/window/ReplacedPage.h"
#include "app/window/UneditedPage.h"

class QPlainTextEdit;

namespace scribolt {

class RecoveryWorker;

// Reads a copy in a worker: the source pane gets its source text, the result pane its page,
// marked modified. `read` gets what else the copy holds: the page one Undo away, and whether the
// copy was cut short.
PaneJob::Task RecoverTask(std::shared_ptr<RecoverySlot> slot, std::shared_ptr<RecoveredPage> read);

// Keeps one window's recovery copy while its page, or the page kept for one Undo (ReplacedPage),
// holds unsaved changes. A change schedules a
// copy: a second after it, or ten seconds after the copy before, whichever is later, so that a
// crash loses at most about ten seconds of typing and a long typing run costs one copy every ten
// seconds. The window's thread only copies the panes' texts, a few milliseconds between events
// and only the parts changed since the copy before (DocumentTextCopy); a worker thread writes
// them, a piece at a time, and is joined when the window goes. A saved page (its modified mark
// cleared, and no edited page an Undo away) or a deliberately discarded one removes the copy.
// The page kept for one Undo is in the copy too. A page made at start of a text file needs no copy
// while it is as it was made and the file as it was read (UneditedPage): the next start makes it
// again. Its first copy is written once a pane is edited or the file changes: a copy of the parts
// edited, beside the file's bytes (RecoveryBase.h), while the rest is as it was made.
//
// A copy that cannot be written is said once (Unkept), until one is written again; when the
// program ends, a page with no copy goes to a fallback place.
class RecoveryCopy : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettle{1000};
    static constexpr std::chrono::milliseconds kInterval{10000};

    // `describe` adds the page's file and format to a snapshot; `busy` is true while long work
    // fills the panes, which are then left alone; `replaced` keeps the page one Undo away.
    RecoveryCopy(const Places& places, QPlainTextEdit& source, QPlainTextEdit& page,
                 std::function<void(RecoveredPage&)> describe, std::function<bool()> busy,
                 const ReplacedPage* replaced = nullptr);
    // Waits for the write under way and any removal asked for; an unsaved page's copy stays.
    ~RecoveryCopy() override;

    // The page was saved or deliberately dropped: its copy goes.
    void Discard();
    // Writes the copy now, on this thread, when the page holds unsaved changes: the desktop is
    // logging out or a signal ends the program. A copy the recovery folder does not take goes to
    // the first fallback place that does, named on standard error. False when the page is lost.
    bool KeepNow();
    // From now on nothing removes the copy: the program is ending without asking.
    void Seal() { sealed_ = true; }
    // The window now shows what `slot` held; its copy is that one from now on.
    void Adopt(std::shared_ptr<RecoverySlot> slot);
    // The panes now hold the page made of the text file at `path`, read as `stamp`, texts of
    // `sourceLength` and `pageLength` units: until either pane or the file changes, the next
    // start makes it again, and it needs no copy. Then its copies hold only the parts edited,
    // beside a copy of the file's bytes, while that costs less than copying the panes whole.
    void PageMadeFrom(const QString& path, const FileStamp& stamp, qsizetype sourceLength,
                      qsizetype pageLength);

    // The snapshot a copy is made of, taken whole now.
    RecoverySnapshot Snapshot();

signals:
    // A copy cannot be written: why, in the user's words, naming the folder.
    void Unkept(const QString& message);

private:
    void Written(bool written);
    void SayUnkept();
    std::optional<ReplacedPage::KeptForCopy> FollowUndoPage();
    void Describe(RecoverySnapshot& snapshot, std::optional<ReplacedPage::KeptForCopy> undo);
    void Changed();
    void Tick();
    void TakeSome();
    bool HoldsUnsaved() const;
    bool MadeAgainFromItsFile();
    std::shared_ptr<RecoverySlot> Slot();
    void FollowPanes();
    void ForgetMade();
    void CopyWhole();

    QString folder_;
    QStringList fallbacks_;
    QPlainTextEdit& source_;
    QPlainTextEdit& page_;
    DocumentTextCopy sourceText_;
    DocumentTextCopy pageText_;
    DocumentTextCopy undoText_;  // of the page kept for Undo while that is a document
    std::function<void(RecoveredPage&)> describe_;
    std::function<bool()> busy_;
    const ReplacedPage* replaced_;
    UneditedPage unedited_;
    std::optional<MadeOf> made_;  // of the page made at start, while its copies may be parts
    std::shared_ptr<RecoverySlot> slot_;  // none until the first copy, and after a discard
    std::unique_ptr<RecoveryWorker> worker_;
    QTimer timer_;
    QTimer taking_;  // while the texts are being copied
    QElapsedTimer sinceWrite_;
    bool sealed_ = false;
    bool saidUnkept_ = false;  // since the last copy written
};

}  // namespace scribolt
