// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/LongWork.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <utility>

#include "app/window/BusyCursor.h"
#include "app/window/ReplacedPage.h"

namespace scribolt {

namespace {

// How long one turn of the event loop fills a pane: the window answers between turns.
constexpr std::chrono::milliseconds kFillTurn{20};

}  // namespace

LongWork::LongWork(QWidget& window, QBoxLayout& bar, std::vector<QAction*> commands,
                   QPlainTextEdit& input, QPlainTextEdit& output)
    : QObject(&window),
      commands_(std::move(commands)),
      input_(input),
      output_(output),
      commandsEnabled_(commands_.size()),
      progress_(new QProgressBar),
      cancel_(new QPushButton(tr("Cancel"))),
      escape_(new QShortcut(Qt::Key_Escape, &window)) {
    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(16);
    progress_->setMaximum(int(PaneJob::kWholeBar));
    progress_->hide();
    bar.addWidget(progress_, 1);
    cancel_->setObjectName("cancel");
    cancel_->setToolTip(tr("Stop, and Leave Both Panes as They Were (Esc)"));
    cancel_->setAutoDefault(false);
    cancel_->hide();
    bar.addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &LongWork::Cancel);
    escape_->setEnabled(false);  // Escape is the window's only while work runs
    connect(escape_, &QShortcut::activated, this, &LongWork::Cancel);
    fillTimer_.setInterval(0);
    connect(&fillTimer_, &QTimer::timeout, this, &LongWork::FillStep);
    takingTimer_.setInterval(0);
    connect(&takingTimer_, &QTimer::timeout, this, &LongWork::TakeSomeText);
}

LongWork::~LongWork() = default;

// Read-only panes still move the caret and scroll at a click, a wheel or a page key; while a pane
// is being filled, that would act on a document not yet shown.
bool LongWork::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Tab still leaves the pane, so that the keyboard reaches Cancel.
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

JobSource JobSource::OfTask(PaneJob::Task task, qint64 size) {
    JobSource source;
    source.task_ = std::move(task);
    source.size_ = size;
    return source;
}

JobSource JobSource::OfFile(PaneJob::Task task, const QString& path) {
    const QFileInfo info(path);
    return OfTask(std::move(task), info.isFile() ? info.size() : 0);
}

JobSource JobSource::OfPane(const QPlainTextEdit& pane, TextTask makeTask) {
    JobSource source;
    source.pane_ = &pane;
    source.makeTask_ = std::move(makeTask);
    source.size_ = pane.document()->characterCount();
    return source;
}

void LongWork::Run(JobSource source, Ends ends) {
    inPlace_ = !IsLongWork(source.size_);
    // In place, the busy cursor shows until every step is done, before this returns.
    std::optional<BusyCursor> busy;
    if (inPlace_) {
        busy.emplace();
    } else {
        SetBusy(true);
    }
    keepsPage_ = KeepsPage();
    ends_ = std::move(ends);
    if (!source.pane_) {
        StartJob(std::move(source.task_));
        return;
    }
    stage_ = Stage::Taking;
    makeTask_ = std::move(source.makeTask_);
    taking_ = std::make_unique<DocumentTextCopy>();
    taking_->Follow(source.pane_->document());
    if (inPlace_) {
        taking_->TakeAll();
        TextTaken();
    } else {
        // Taking a large text at once would stall the window.
        takingTimer_.start();
    }
}

void LongWork::TakeSomeText() {
    if (taking_->TakeTurn()) {
        takingTimer_.stop();
        TextTaken();
    }
}

void LongWork::TextTaken() {
    PaneJob::Task task = makeTask_(taking_->Pieces());
    taking_.reset();
    makeTask_ = nullptr;
    StartJob(std::move(task));
}

void LongWork::StartJob(PaneJob::Task task) {
    stage_ = Stage::Working;
    auto* job = new PaneJob(std::move(task), this);
    job_ = job;
    // A cancelled job may still report while it ends; only the running one is heard.
    connect(job, &PaneJob::Progress, this, [this, job](qint64 done, qint64 total) {
        if (job == job_) {
            ShowProgress(done, total);
        }
    });
    connect(job, &PaneJob::InputReady, this, [this, job](const QString& text) {
        if (job == job_) {
            StartFill(input_, text, false);
        }
    });
    if (inPlace_) {
        job->RunHere();
        JobDone(job);
    } else {
        connect(job, &PaneJob::Done, this, [this, job] { JobDone(job); });
        job->Start();
    }
}

void LongWork::ShowProgress(qint64 done, qint64 total) {
    progress_->setValue(int(PaneJob::kWholeBar * done / std::max<qint64>(total, 1)));
}

void LongWork::JobDone(PaneJob* job) {
    job->Wait();
    PaneJob::Outcome outcome = job->TakeOutcome();
    job->deleteLater();
    if (job != job_) {
        return;  // cancelled: the panes were left as they were
    }
    job_ = nullptr;
    if (outcome.error) {
        GoBack();
        emit Failed(*outcome.error);
        End();
        return;
    }
    stage_ = Stage::Filling;
    outcome_ = std::move(outcome);
    if (outcome_.output) {
        StartFill(output_, std::move(*outcome_.output), outcome_.outputModified);
    }
    if (outcome_.outputSplice) {
        splice_ = std::make_unique<PaneSplice>(output_, *std::exchange(outcome_.outputSplice, {}));
    }
    if (inPlace_) {
        Finish();
    } else {
        fillTimer_.start();
    }
}

// In place, a fill goes in whole when it is kept.
void LongWork::StartFill(QPlainTextEdit& pane, QString text, bool modified) {
    fills_.push_back(std::make_unique<PaneFill>(pane, std::move(text), modified));
    if (!inPlace_) {
        fillTimer_.start();
    }
}

// Fills the panes one after the other, the source pane's while the job may still be making the
// page. Once the job is done and all is in, the panes keep their new documents and the window
// applies the rest of the outcome.
void LongWork::FillStep() {
    if (filling_ < fills_.size()) {
        filling_ += fills_[filling_]->Step(kFillTurn) ? 1 : 0;
    } else if (splice_) {
        spliced_ = splice_->Step(kFillTurn);
    }
    if (job_) {
        if (filling_ == fills_.size()) {
            fillTimer_.stop();  // until the job has the page
        }
        return;  // the job's own progress shows meanwhile
    }
    qint64 filled = 0;
    qint64 size = 0;
    for (const auto& fill : fills_) {
        filled += fill->Filled();
        size += fill->Size();
    }
    if (splice_) {
        filled += splice_->Done();
        size += splice_->Size();
    }
    const qint64 fillShare = PaneJob::kWholeBar - PaneJob::kWorkerShare;
    ShowProgress(PaneJob::kWorkerShare + fillShare * filled / std::max<qint64>(size, 1),
                 PaneJob::kWholeBar);
    if (filling_ == fills_.size() && (!splice_ || spliced_)) {
        Finish();
    }
}

bool LongWork::KeepsPage() const {
    return keeper_ && keeper_->KeepsCurrent();
}

void LongWork::Finish() {
    fillTimer_.stop();
    for (const auto& fill : fills_) {
        PaneDocument earlier = fill->Keep();
        if (keepsPage_ && &fill->Pane() == &output_) {
            keeper_->Keep(std::move(earlier));
        } else {
            DisposeDocument(earlier.document);
        }
    }
    fills_.clear();
    filling_ = 0;
    if (splice_) {
        splice_->Keep();
        splice_.reset();
        spliced_ = false;
    }
    PaneJob::Outcome outcome = std::exchange(outcome_, {});
    const Ends ends = BecomeIdle();
    if (ends.applied) {
        ends.applied(outcome);
    }
    if (ends.over) {
        ends.over();
    }
}

void LongWork::End() {
    const Ends ends = BecomeIdle();
    if (ends.over) {
        ends.over();
    }
}

// The window is idle again before what follows the work runs, as any handler runs.
LongWork::Ends LongWork::BecomeIdle() {
    SetBusy(false);
    stage_ = Stage::Idle;
    return std::exchange(ends_, {});
}

// A running job ends on its own in its worker, where what it made is dropped; panes being filled
// get their earlier documents back.
void LongWork::Cancel() {
    if (Busy()) {
        GoBack();
        End();
    }
}

// A job's worker may be writing a file: it ends before the window goes on to close, so that
// nothing writes into what closing removes.
void LongWork::Stop() {
    if (Busy()) {
        PaneJob* const job = job_;
        GoBack();
        ends_ = {};
        End();
        if (job) {
            job->Wait();
        }
    }
}

void LongWork::GoBack() {
    takingTimer_.stop();
    taking_.reset();
    makeTask_ = nullptr;
    if (job_) {
        job_->Cancel();
        job_ = nullptr;
    }
    fillTimer_.stop();
    for (auto fill = fills_.rbegin(); fill != fills_.rend(); ++fill) {
        (*fill)->GoBack();
    }
    fills_.clear();
    filling_ = 0;
    if (splice_) {
        splice_->GoBack();
        splice_.reset();
        spliced_ = false;
    }
    outcome_ = {};
}

// Shows long work, or ends showing it; in place, nothing shows but the busy cursor.
void LongWork::SetBusy(bool busy) {
    if (busy == showsBusy_) {
        return;
    }
    showsBusy_ = busy;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (busy) {
            commandsEnabled_[i] = commands_[i]->isEnabled();
        }
        commands_[i]->setEnabled(busy ? false : bool(commandsEnabled_[i]));
    }
    for (QPlainTextEdit* pane : {&input_, &output_}) {
        for (QObject* part : std::initializer_list<QObject*>{
                 pane, pane->viewport(), pane->verticalScrollBar(), pane->horizontalScrollBar()}) {
            if (busy) {
                part->installEventFilter(this);
            } else {
                part->removeEventFilter(this);
            }
        }
        pane->setReadOnly(busy);
        pane->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::IBeamCursor);
    }
    progress_->setValue(0);
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    escape_->setEnabled(busy);
}

}  // namespace scribolt
