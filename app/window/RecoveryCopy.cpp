// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RecoveryCopy.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/window/Paths.h"

namespace scribolt {

// Writes and removes copies in a thread of its own, one job at a time. A job not yet begun is
// replaced by a later one: only the latest state of the page matters.
class RecoveryWorker {
public:
    struct Job {
        std::shared_ptr<RecoverySlot> slot;
        std::optional<RecoverySnapshot> snapshot;  // none: remove the copy
    };

    enum class Result {
        Written,
        Failed,
        NeedsWhole,  // a copy of parts whose base could not be kept
    };

    // `written` hears, on the worker's thread, how each copy went.
    explicit RecoveryWorker(std::function<void(Result)> written)
        : written_(std::move(written)), thread_([this] { Run(); }) {}
    // Does the job still waiting, then ends.
    ~RecoveryWorker() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    RecoveryWorker(const RecoveryWorker&) = delete;
    RecoveryWorker& operator=(const RecoveryWorker&) = delete;

    void Post(Job job) {
        {
            const std::lock_guard lock(mutex_);
            next_ = std::move(job);
        }
        wake_.notify_all();
    }
    // Waits until every job is done; a write still waiting is dropped, as the caller writes
    // a newer copy itself.
    void Finish() {
        std::unique_lock lock(mutex_);
        if (next_ && next_->snapshot) {
            next_.reset();
        }
        idle_.wait(lock, [this] { return !working_ && !next_; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return next_ || stopping_; });
            if (!next_) {
                return;
            }
            Job job = std::move(*next_);
            next_.reset();
            working_ = true;
            lock.unlock();
            Do(job);
            job = Job{};  // the texts are let go of here, not under the lock
            lock.lock();
            working_ = false;
            if (!next_) {
                idle_.notify_all();
            }
        }
    }
    void Do(Job& job) {
        if (!job.snapshot) {
            job.slot->Remove();
            return;
        }
        try {
            job.slot->Write(*job.snapshot);
        } catch (const BaseNotKept&) {
            written_(Result::NeedsWhole);
            return;
        } catch (const std::exception&) {
            // A full disk or a removed folder: said once; the next change tries again.
            written_(Result::Failed);
            return;
        }
        written_(Result::Written);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> next_;
    bool working_ = false;
    bool stopping_ = false;
    std::function<void(Result)> written_;
    std::thread thread_;
};

RecoveryCopy::RecoveryCopy(const Places& places, QPlainTextEdit& source, QPlainTextEdit& page,
                           std::function<void(RecoveredPage&)> describe, std::function<bool()> busy,
                           const ReplacedPage* replaced)
    : folder_(places.recoveryFolder),
      fallbacks_(places.recoveryFallbacks),
      source_(source),
      page_(page),
      describe_(std::move(describe)),
      busy_(std::move(busy)),
      replaced_(replaced),
      // Queued to this object: the events go with it, should it end first.
      worker_(std::make_unique<RecoveryWorker>([this](RecoveryWorker::Result result) {
          QMetaObject::invokeMethod(
              this,
              [this, result] {
                  if (result == RecoveryWorker::Result::NeedsWhole) {
                      CopyWhole();
                  } else {
                      Written(result == RecoveryWorker::Result::Written);
                  }
              },
              Qt::QueuedConnection);
      })) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecoveryCopy::Tick);
    connect(&taking_, &QTimer::timeout, this, &RecoveryCopy::TakeSome);
    connect(&unedited_, &UneditedPage::Lost, this, &RecoveryCopy::Changed);
    connect(&source, &QPlainTextEdit::textChanged, this, &RecoveryCopy::Changed);
    connect(&page, &QPlainTextEdit::textChanged, this, &RecoveryCopy::Changed);
    connect(&page, &QPlainTextEdit::modificationChanged, this, [this](bool modified) {
        if (modified || HoldsUnsaved()) {
            Changed();
        } else if (!busy_()) {
            Discard();
        }
    });
}

RecoveryCopy::~RecoveryCopy() = default;

// The page, or the page one Undo away, holds changes never saved.
bool RecoveryCopy::HoldsUnsaved() const {
    return page_.document()->isModified() || (replaced_ && replaced_->KeptHoldsEdits());
}

void RecoveryCopy::Changed() {
    if (sealed_ || folder_.isEmpty() || timer_.isActive() || taking_.isActive()) {
        return;
    }
    if (!HoldsUnsaved()) {
        if (slot_) {
            timer_.start(kSettle);  // a clean page came in while the panes filled
        }
        return;
    }
    const auto since = std::chrono::milliseconds(sinceWrite_.isValid() ? sinceWrite_.elapsed()
                                                                       : kInterval.count());
    timer_.start(std::max(kSettle, kInterval - since));
}

void RecoveryCopy::Tick() {
    if (sealed_) {
        return;
    }
    if (busy_()) {
        timer_.start(kSettle);  // the panes are filling: their texts are not the user's yet
        return;
    }
    if (!HoldsUnsaved()) {
        Discard();
        return;
    }
    if (MadeAgainFromItsFile()) {
        return;  // the next change, or the file's, asks again
    }
    timer_.stop();  // the file's change, heard just now, asked for this same copy
    FollowPanes();
    taking_.start(0);
}

// Only a window that never wrote a copy leaves one out: a copy written holds an older state,
// which must not be offered in place of this one.
bool RecoveryCopy::MadeAgainFromItsFile() {
    return !slot_ && !(replaced_ && replaced_->KeptHoldsEdits()) &&
           unedited_.Holds(source_.document(), page_.document());
}

void RecoveryCopy::PageMadeFrom(const QString& path, const FileStamp& stamp, qsizetype sourceLength,
                                qsizetype pageLength) {
    unedited_.Follow(LocalPath(path), stamp, *source_.document(), *page_.document());
    // Once edited, the page is copied as the parts the edits changed, beside the file's bytes.
    made_ = MadeOf{LocalPath(path), stamp, sourceLength, pageLength};
    const bool source = sourceText_.FollowMade(source_.document(), sourceLength);
    if (!pageText_.FollowMade(page_.document(), pageLength) && !source) {
        ForgetMade();
    }
}

void RecoveryCopy::ForgetMade() {
    made_.reset();
    sourceText_.ForgetMade();
    pageText_.ForgetMade();
}

// The base of a copy of parts could not be kept: the texts are copied whole, at once.
void RecoveryCopy::CopyWhole() {
    ForgetMade();
    if (!taking_.isActive()) {
        timer_.start(0);
    }
}

void RecoveryCopy::FollowPanes() {
    sourceText_.Follow(source_.document());
    pageText_.Follow(page_.document());
}

std::optional<ReplacedPage::KeptForCopy> RecoveryCopy::FollowUndoPage() {
    std::optional<ReplacedPage::KeptForCopy> kept =
        replaced_ ? replaced_->KeptForRecovery() : std::nullopt;
    undoText_.Follow(kept ? kept->document : nullptr);
    return kept;
}

void RecoveryCopy::Describe(RecoverySnapshot& snapshot,
                            std::optional<ReplacedPage::KeptForCopy> undo) {
    describe_(snapshot.described);
    if (undo) {
        snapshot.described.undo = RecoveredUndoPage{
            {}, undo->identity.file, undo->identity.format, undo->modified, undo->edited};
        snapshot.undoPage = undo->document ? undoText_.Pieces() : std::move(undo->pieces);
    }
}

void RecoveryCopy::Written(bool written) {
    if (written) {
        saidUnkept_ = false;
    } else {
        SayUnkept();
    }
}

void RecoveryCopy::SayUnkept() {
    if (saidUnkept_ || sealed_) {
        return;
    }
    saidUnkept_ = true;
    QString why;
    switch (FaultOfRecoveryFolder(folder_)) {
        case FolderFault::NotPrivate:
            why = tr("the folder is missing, or it is not private to you");
            break;
        case FolderFault::ReadOnly:
            why = tr("the folder is read-only");
            break;
        case FolderFault::Full:
            why = tr("the disk is full");
            break;
        case FolderFault::Other:
            why = tr("the copy could not be written; the disk may be full");
            break;
    }
    emit Unkept(tr("Unsaved changes cannot be kept in %1: %2.\nShould Scribolt end unexpectedly, "
                   "they are lost: save the page to keep them.")
                    .arg(QDir::cleanPath(folder_), why));
}

// A few milliseconds of copying between events; the copy is written once both texts are whole.
void RecoveryCopy::TakeSome() {
    if (sealed_ || busy_() || !HoldsUnsaved()) {
        taking_.stop();
        Changed();
        return;
    }
    FollowPanes();
    std::optional<ReplacedPage::KeptForCopy> undo = FollowUndoPage();
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 kTurn = DocumentTextCopy::kTurnMs;
    if (!sourceText_.TakeUntil(clock, kTurn) || !pageText_.TakeUntil(clock, kTurn) ||
        !undoText_.TakeUntil(clock, kTurn)) {
        return;
    }
    taking_.stop();
    sinceWrite_.start();
    const std::shared_ptr<RecoverySlot> slot = Slot();
    if (!slot) {
        SayUnkept();
        return;
    }
    RecoverySnapshot snapshot;
    if (made_ && (sourceText_.HoldsMade() || pageText_.HoldsMade())) {
        snapshot.madeOf = made_;
        snapshot.sourceParts = sourceText_.Parts();
        snapshot.pageParts = pageText_.Parts();
    } else {
        ForgetMade();
        snapshot.source = sourceText_.Pieces();
        snapshot.page = pageText_.Pieces();
    }
    Describe(snapshot, std::move(undo));
    worker_->Post({slot, std::move(snapshot)});
}

std::shared_ptr<RecoverySlot> RecoveryCopy::Slot() {
    if (!slot_) {
        slot_ = RecoverySlot::Make(folder_);
    }
    return slot_;
}

RecoverySnapshot RecoveryCopy::Snapshot() {
    FollowPanes();
    ForgetMade();  // the program is ending: no base is waited for
    std::optional<ReplacedPage::KeptForCopy> undo = FollowUndoPage();
    sourceText_.TakeAll();
    pageText_.TakeAll();
    undoText_.TakeAll();
    RecoverySnapshot snapshot;
    snapshot.source = sourceText_.Pieces();
    snapshot.page = pageText_.Pieces();
    Describe(snapshot, std::move(undo));
    return snapshot;
}

void RecoveryCopy::Discard() {
    unedited_.Forget();
    made_.reset();
    timer_.stop();
    taking_.stop();
    sourceText_.Clear();
    pageText_.Clear();
    undoText_.Clear();
    if (sealed_ || !slot_) {
        return;
    }
    worker_->Post({std::move(slot_), std::nullopt});
    slot_.reset();
}

bool RecoveryCopy::KeepNow() {
    timer_.stop();
    taking_.stop();
    if (!HoldsUnsaved() || folder_.isEmpty()) {
        return true;  // nothing unsaved, or no copies asked for
    }
    worker_->Finish();
    std::optional<RecoverySnapshot> snapshot;
    try {
        snapshot = Snapshot();
        if (const std::shared_ptr<RecoverySlot> slot = Slot()) {
            slot->Write(*snapshot);
            sinceWrite_.start();
            saidUnkept_ = false;
            return true;
        }
    } catch (const std::exception&) {
        // The page goes to a fallback place, when its snapshot could be taken.
    }
    const std::string kept = snapshot ? WriteFallbackCopy(fallbacks_, *snapshot) : std::string();
    const QString said =
        kept.empty()
            ? tr("The unsaved page could not be kept in %1 nor in any other place: it is lost.")
                  .arg(QDir::cleanPath(folder_))
            : tr("The unsaved page could not be kept in %1; it is kept in %2.")
                  .arg(QDir::cleanPath(folder_), QFile::decodeName(kept.c_str()));
    std::fprintf(stderr, "scribolt: %s\n", said.toLocal8Bit().constData());
    return !kept.empty();
}

void RecoveryCopy::Adopt(std::shared_ptr<RecoverySlot> slot) {
    Discard();
    slot_ = std::move(slot);
    sinceWrite_.start();
}

PaneJob::Task RecoverTask(std::shared_ptr<RecoverySlot> slot, std::shared_ptr<RecoveredPage> read) {
    return [slot = std::move(slot), read = std::move(read)](PaneJob& job) {
        job.Advance(0, PaneJob::kWholeBar);
        RecoveredPage page = slot->Read();
        read->undo = std::exchange(page.undo, std::nullopt);
        read->truncated = page.truncated;
        if (!job.Advance(PaneJob::kWorkerShare, PaneJob::kWholeBar)) {
            return PaneJob::Outcome{};
        }
        emit job.InputReady(page.source);
        PaneJob::Outcome outcome;
        outcome.output = std::move(page.page);
        outcome.outputModified = true;
        outcome.format = page.format;
        return outcome;
    };
}

}  // namespace scribolt
