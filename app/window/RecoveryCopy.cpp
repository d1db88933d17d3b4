// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RecoveryCopy.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace scribolt {

// Writes and removes copies in a thread of its own, one job at a time. A job not yet begun is
// replaced by a later one: only the latest state of the page matters.
class RecoveryWorker {
public:
    struct Job {
        std::shared_ptr<RecoverySlot> slot;
        std::optional<RecoverySnapshot> snapshot;  // none: remove the copy
    };

    RecoveryWorker() : thread_([this] { Run(); }) {}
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
    static void Do(Job& job) {
        try {
            if (const std::optional<RecoverySnapshot>& snapshot = job.snapshot) {
                job.slot->Write(snapshot->described, snapshot->source, snapshot->page);
            } else {
                job.slot->Remove();
            }
        } catch (const std::exception&) {
            // A full disk or a removed folder: the next change tries again.
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> next_;
    bool working_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

RecoveryCopy::RecoveryCopy(QString folder, QPlainTextEdit& source, QPlainTextEdit& page,
                           std::function<void(RecoveredPage&)> describe, std::function<bool()> busy)
    : folder_(std::move(folder)),
      source_(source),
      page_(page),
      describe_(std::move(describe)),
      busy_(std::move(busy)),
      worker_(std::make_unique<RecoveryWorker>()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecoveryCopy::Tick);
    connect(&taking_, &QTimer::timeout, this, &RecoveryCopy::TakeSome);
    connect(&source, &QPlainTextEdit::textChanged, this, &RecoveryCopy::Changed);
    connect(&page, &QPlainTextEdit::textChanged, this, &RecoveryCopy::Changed);
    connect(&page, &QPlainTextEdit::modificationChanged, this, [this](bool modified) {
        if (modified) {
            Changed();
        } else if (!busy_()) {
            Discard();
        }
    });
}

RecoveryCopy::~RecoveryCopy() = default;

bool RecoveryCopy::PageModified() const {
    return page_.document()->isModified();
}

void RecoveryCopy::Changed() {
    if (sealed_ || timer_.isActive() || taking_.isActive()) {
        return;
    }
    if (!PageModified()) {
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
    if (!PageModified()) {
        Discard();
        return;
    }
    FollowPanes();
    taking_.start(0);
}

void RecoveryCopy::FollowPanes() {
    sourceText_.Follow(source_.document());
    pageText_.Follow(page_.document());
}

// A few milliseconds of copying between events; the copy is written once both texts are whole.
void RecoveryCopy::TakeSome() {
    if (sealed_ || busy_() || !PageModified()) {
        taking_.stop();
        Changed();
        return;
    }
    FollowPanes();
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 kTurn = DocumentTextCopy::kTurnMs;
    if (!sourceText_.TakeUntil(clock, kTurn) || !pageText_.TakeUntil(clock, kTurn)) {
        return;
    }
    taking_.stop();
    if (const std::shared_ptr<RecoverySlot> slot = Slot()) {
        RecoverySnapshot snapshot{{}, sourceText_.Pieces(), pageText_.Pieces()};
        describe_(snapshot.described);
        worker_->Post({slot, std::move(snapshot)});
        sinceWrite_.start();
    }
}

std::shared_ptr<RecoverySlot> RecoveryCopy::Slot() {
    if (!slot_) {
        slot_ = RecoverySlot::Make(folder_);
    }
    return slot_;
}

RecoverySnapshot RecoveryCopy::Snapshot() {
    FollowPanes();
    sourceText_.TakeAll();
    pageText_.TakeAll();
    RecoverySnapshot snapshot{{}, sourceText_.Pieces(), pageText_.Pieces()};
    describe_(snapshot.described);
    return snapshot;
}

void RecoveryCopy::Discard() {
    timer_.stop();
    taking_.stop();
    sourceText_.Clear();
    pageText_.Clear();
    if (sealed_ || !slot_) {
        return;
    }
    worker_->Post({std::move(slot_), std::nullopt});
    slot_.reset();
}

bool RecoveryCopy::KeepNow() {
    timer_.stop();
    taking_.stop();
    if (!PageModified()) {
        return true;
    }
    worker_->Finish();
    const std::shared_ptr<RecoverySlot> slot = Slot();
    if (!slot) {
        return false;
    }
    try {
        const RecoverySnapshot snapshot = Snapshot();
        slot->Write(snapshot.described, snapshot.source, snapshot.page);
    } catch (const std::exception&) {
        return false;
    }
    sinceWrite_.start();
    return true;
}

void RecoveryCopy::Adopt(std::shared_ptr<RecoverySlot> slot) {
    Discard();
    slot_ = std::move(slot);
    sinceWrite_.start();
}

PaneJob::Task RecoverTask(std::shared_ptr<RecoverySlot> slot) {
    return [slot = std::move(slot)](PaneJob& job) {
        job.Advance(0, PaneJob::kWholeBar);
        RecoveredPage page = slot->Read();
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
