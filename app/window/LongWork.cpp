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

#include "ColMemo/SoftBreaks.h"

#include "app/window/BusyCursor.h"
#include "app/window/KeptText.h"
#include "app/window/ReplacedPage.h"

namespace scribolt {

namespace {

// Puts a small job's text into a pane at once; a long line goes in as blocks joined by soft
// breaks, before the pane can lay it out whole, and kept codes as their marks.
void PutText(QPlainTextEdit& pane, const QString& text, bool modified) {
    if (colmemo::HoldsLongLine(text) || HoldsKeptCodes(text)) {
        pane.setPlainText(QString());
        QTextDocument& document = *pane.document();
        document.setUndoRedoEnabled(false);
        AppendPaneText(document, text);
        document.setUndoRedoEnabled(true);
        pane.setTextCursor(QTextCursor(&document));
    } else {
        pane.setPlainText(text);
    }
    pane.document()->setModified(modified);
}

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

qint64 LongWork::FileSize(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

void LongWork::Run(PaneJob::Task task, qint64 bytes, ApplyOutcome apply) {
    if (IsLongWork(bytes)) {
        Start(std::move(task), std::move(apply));
    } else {
        RunInPlace(std::move(task), apply);
    }
}

// Costs less than a worker's start; the panes change once each, as the job's outcome is whole.
void LongWork::RunInPlace(PaneJob::Task task, const ApplyOutcome& apply) {
    const BusyCursor busy;
    PaneJob job(std::move(task));
    std::optional<QString> input;
    connect(&job, &PaneJob::InputReady, this, [&input](const QString& text) { input = text; });
    job.RunHere();
    PaneJob::Outcome outcome = job.TakeOutcome();
    if (outcome.error) {
        emit Failed(*outcome.error);
    } else {
        if (input) {
            PutText(input_, *input, false);
        }
        if (outcome.output) {
            if (KeepsPage()) {
                keeper_->Keep(SwapInEmptyDocument(output_));
            }
            PutText(output_, *outcome.output, outcome.outputModified);
        }
        apply(outcome);
    }
    emit Ended();
}

void LongWork::RunOnText(const QPlainTextEdit& pane, const TextTask& makeTask, ApplyOutcome apply) {
    if (!IsLongWork(pane.document()->characterCount())) {
        DocumentTextCopy text;
        text.Follow(pane.document());
        text.TakeAll();
        RunInPlace(makeTask(text.Pieces()), apply);
        return;
    }
    keepsPage_ = KeepsPage();
    apply_ = std::move(apply);
    makeTask_ = makeTask;
    taking_ = std::make_unique<DocumentTextCopy>();
    taking_->Follow(pane.document());
    SetBusy(true);
    takingTimer_.start();
}

void LongWork::TakeSomeText() {
    if (!taking_->TakeTurn()) {
        return;
    }
    takingTimer_.stop();
    PaneJob::Task task = makeTask_(taking_->Pieces());
    taking_.reset();
    makeTask_ = nullptr;
    StartJob(std::move(task));
}

void LongWork::Start(PaneJob::Task task, ApplyOutcome apply) {
    keepsPage_ = KeepsPage();
    apply_ = std::move(apply);
    SetBusy(true);
    StartJob(std::move(task));
}

void LongWork::StartJob(PaneJob::Task task) {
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
    connect(job, &PaneJob::Done, this, [this, job] { JobDone(job); });
    job->Start();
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
        Stop();
        emit Failed(*outcome.error);
        emit Ended();
        return;
    }
    outcome_ = std::move(outcome);
    if (outcome_.output) {
        StartFill(output_, std::move(*outcome_.output), outcome_.outputModified);
    }
    fillTimer_.start();
}

void LongWork::StartFill(QPlainTextEdit& pane, QString text, bool modified) {
    fills_.push_back(std::make_unique<PaneFill>(pane, std::move(text), modified));
    fillTimer_.start();
}

// Fills the panes one after the other, the source pane's while the job may still be making the
// page. Once the job is done and all is in, the panes keep their new documents and the window
// applies the rest of the outcome.
void LongWork::FillStep() {
    if (filling_ < fills_.size() && fills_[filling_]->Step(kFillTurn)) {
        ++filling_;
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
    const qint64 fillShare = PaneJob::kWholeBar - PaneJob::kWorkerShare;
    ShowProgress(PaneJob::kWorkerShare + fillShare * filled / std::max<qint64>(size, 1),
                 PaneJob::kWholeBar);
    if (filling_ == fills_.size()) {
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
    SetBusy(false);
    const ApplyOutcome apply = std::move(apply_);
    PaneJob::Outcome outcome = std::move(outcome_);
    outcome_ = {};
    apply(outcome);
    emit Ended();
}

// A running job ends on its own in its worker, where what it made is dropped; panes being filled
// get their earlier documents back.
void LongWork::Cancel() {
    if (!busy_) {
        return;
    }
    Stop();
    emit Ended();
}

void LongWork::Stop() {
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
    outcome_ = {};
    apply_ = nullptr;
    SetBusy(false);
}

void LongWork::SetBusy(bool busy) {
    busy_ = busy;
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
