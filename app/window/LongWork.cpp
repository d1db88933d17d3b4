#include "app/window/LongWork.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace scribolt {

namespace {

constexpr qint64 kLargeBytes = 1 << 20;

}  // namespace

LongWork::LongWork(QWidget& window, QBoxLayout& bar, std::vector<QPushButton*> buttons,
                   std::vector<QPlainTextEdit*> panes)
    : QObject(&window),
      buttons_(std::move(buttons)),
      panes_(std::move(panes)),
      buttonsEnabled_(buttons_.size()),
      progress_(new QProgressBar),
      cancel_(new QPushButton("Cancel")),
      escape_(new QShortcut(Qt::Key_Escape, &window)) {
    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(16);
    progress_->hide();
    bar.addWidget(progress_, 1);
    cancel_->setObjectName("cancel");
    cancel_->setToolTip("Stop, and Leave Both Panes as They Were (Esc)");
    cancel_->setAutoDefault(false);
    cancel_->hide();
    bar.addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &LongWork::Cancel);
    escape_->setEnabled(false);  // Escape is the window's only while a job runs
    connect(escape_, &QShortcut::activated, this, &LongWork::Cancel);
}

bool LongWork::IsLarge(qint64 bytes) {
    return bytes > kLargeBytes;
}

// A file that cannot be read or is no regular file goes the quick way, which reports it.
bool LongWork::IsLargeFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && IsLarge(info.size());
}

void LongWork::Start(PaneJob::Task task, ApplyOutcome apply) {
    auto* job = new PaneJob(std::move(task), this);
    job_ = job;
    apply_ = std::move(apply);
    connect(job, &PaneJob::Progress, progress_, [this](qint64 done, qint64 total) {
        progress_->setMaximum(int(total));
        progress_->setValue(int(done));
    });
    connect(job, &PaneJob::Done, this, [this, job] { JobDone(job); });
    SetBusy(true);
    job->Start();
}

void LongWork::JobDone(PaneJob* job) {
    job->Wait();
    PaneJob::Outcome outcome = job->TakeOutcome();
    job->deleteLater();
    if (job != job_) {
        return;  // cancelled: the panes were left as they were
    }
    job_ = nullptr;
    SetBusy(false);
    const ApplyOutcome apply = std::move(apply_);
    if (outcome.error) {
        emit Failed(*outcome.error);
    } else if (!outcome.cancelled) {
        apply(outcome);
    }
    emit Ended();
}

// The job ends on its own in its worker; what it made is dropped there.
void LongWork::Cancel() {
    if (!job_) {
        return;
    }
    job_->Cancel();
    job_ = nullptr;
    apply_ = nullptr;
    SetBusy(false);
    emit Ended();
}

void LongWork::SetBusy(bool busy) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (busy) {
            buttonsEnabled_[i] = buttons_[i]->isEnabled();
        }
        buttons_[i]->setEnabled(busy ? false : bool(buttonsEnabled_[i]));
    }
    for (QPlainTextEdit* pane : panes_) {
        pane->setReadOnly(busy);
        pane->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::IBeamCursor);
    }
    progress_->setValue(0);
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    escape_->setEnabled(busy);
}

}  // namespace scribolt
