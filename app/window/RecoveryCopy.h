// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "app/window/DocumentTextCopy.h"
#include "app/window/PaneJob.h"
#include "app/window/RecoveryFile.h"

class QPlainTextEdit;

namespace scribolt {

class RecoveryWorker;

// What a copy is written from: the page's file and format, and the panes' texts as the pieces
// of their DocumentTextCopy.
struct RecoverySnapshot {
    RecoveredPage described;  // its texts are left empty
    QByteArrayList source;
    QByteArrayList page;
};

// Reads a copy in a worker: the source pane gets its source text, the result pane its page,
// marked modified.
PaneJob::Task RecoverTask(std::shared_ptr<RecoverySlot> slot);

// Keeps one window's recovery copy while its page holds unsaved changes. A change schedules a
// copy: a second after it, or ten seconds after the copy before, whichever is later, so that a
// crash loses at most about ten seconds of typing and a long typing run costs one copy every ten
// seconds. The window's thread only copies the panes' texts, a few milliseconds between events
// and only the parts changed since the copy before (DocumentTextCopy); a worker thread writes
// them, a piece at a time, and is joined when the window goes. A saved page (its modified mark
// cleared) or a deliberately discarded one removes the copy.
class RecoveryCopy : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettle{1000};
    static constexpr std::chrono::milliseconds kInterval{10000};

    // `describe` adds the page's file and format to a snapshot; `busy` is true while long work
    // fills the panes, which are then left alone.
    RecoveryCopy(QString folder, QPlainTextEdit& source, QPlainTextEdit& page,
                 std::function<void(RecoveredPage&)> describe, std::function<bool()> busy);
    // Waits for the write under way and any removal asked for; an unsaved page's copy stays.
    ~RecoveryCopy() override;

    // The page was saved or deliberately dropped: its copy goes.
    void Discard();
    // Writes the copy now, on this thread, when the page holds unsaved changes: the desktop is
    // logging out or a signal ends the program. False when it could not be written.
    bool KeepNow();
    // From now on nothing removes the copy: the program is ending without asking.
    void Seal() { sealed_ = true; }
    // The window now shows what `slot` held; its copy is that one from now on.
    void Adopt(std::shared_ptr<RecoverySlot> slot);

    // The snapshot a copy is made of, taken whole now.
    RecoverySnapshot Snapshot();

private:
    void Changed();
    void Tick();
    void TakeSome();
    bool PageModified() const;
    std::shared_ptr<RecoverySlot> Slot();
    void FollowPanes();

    QString folder_;
    QPlainTextEdit& source_;
    QPlainTextEdit& page_;
    DocumentTextCopy sourceText_;
    DocumentTextCopy pageText_;
    std::function<void(RecoveredPage&)> describe_;
    std::function<bool()> busy_;
    std::shared_ptr<RecoverySlot> slot_;  // none until the first copy, and after a discard
    std::unique_ptr<RecoveryWorker> worker_;
    QTimer timer_;
    QTimer taking_;  // while the texts are being copied
    QElapsedTimer sinceWrite_;
    bool sealed_ = false;
};

}  // namespace scribolt
