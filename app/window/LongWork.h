// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/window/DocumentTextCopy.h"
#include "app/window/PaneFill.h"
#include "app/window/PaneJob.h"

class QAction;
class QBoxLayout;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWidget;

namespace scribolt {

// Runs every PaneJob of the window, one at a time. A small text's job runs in place, under the
// busy cursor. A large one is long work, run while the window answers: the job makes the new
// texts in a worker, then PaneFills put them into the panes between events. Meanwhile a progress
// bar and a Cancel button show in the button bar, the given commands are disabled and the panes
// read-only under a busy cursor. Cancel, Escape and Cancel() stop the work and leave the panes
// and commands as they were before it.
class ReplacedPage;

class LongWork : public QObject {
    Q_OBJECT

public:
    // Runs in the GUI thread once the new texts are in the panes.
    using ApplyOutcome = std::function<void(PaneJob::Outcome& outcome)>;

    // Adds the progress bar and the Cancel button to `bar`; Escape cancels anywhere in `window`.
    // A job's input text goes to `input`, its output text to `output`.
    LongWork(QWidget& window, QBoxLayout& bar, std::vector<QAction*> commands,
             QPlainTextEdit& input, QPlainTextEdit& output);
    ~LongWork() override;

    // The size of a file for Run: 0 for what is no regular file, which the job then reports.
    static qint64 FileSize(const QString& path);

    bool Busy() const { return busy_; }
    // Runs `task`, which works on `bytes` of text or file: in place when they are few, else as
    // long work. `apply` runs once the panes hold the new texts; a failure is reported by Failed.
    void Run(PaneJob::Task task, qint64 bytes, ApplyOutcome apply);
    // The task of a pane's text, given as the pieces of a DocumentTextCopy.
    using TextTask = std::function<PaneJob::Task(QByteArrayList pieces)>;
    // Runs the task that `makeTask` makes of `pane`'s text, as Run does. A large text is taken
    // between events first, the panes read-only meanwhile: taking it at once stalls the window.
    void RunOnText(const QPlainTextEdit& pane, const TextTask& makeTask, ApplyOutcome apply);
    // A page that a job's outcome replaces in the output pane goes to `keeper` when it keeps it.
    void KeepReplacedPagesIn(ReplacedPage& keeper) { keeper_ = &keeper; }
    void Cancel();

protected:
    // Holds off the user's input to the panes; installed on them only while work runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The job could not read its file or failed; nothing was applied.
    void Failed(const QString& message);
    // The work ended: applied, failed or cancelled.
    void Ended();

private:
    void RunInPlace(PaneJob::Task task, const ApplyOutcome& apply);
    void Start(PaneJob::Task task, ApplyOutcome apply);
    void StartJob(PaneJob::Task task);
    void TakeSomeText();
    void JobDone(PaneJob* job);
    void StartFill(QPlainTextEdit& pane, QString text, bool modified);
    void FillStep();
    void Finish();
    bool KeepsPage() const;
    // Stops the work and leaves the panes as they were before it.
    void Stop();
    void ShowProgress(qint64 done, qint64 total);
    void SetBusy(bool busy);

    std::vector<QAction*> commands_;
    QPlainTextEdit& input_;
    QPlainTextEdit& output_;
    std::vector<bool> commandsEnabled_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QShortcut* escape_;
    bool busy_ = false;
    // The text a job is to be made of, while it is taken; then the job.
    std::unique_ptr<DocumentTextCopy> taking_;
    TextTask makeTask_;
    QTimer takingTimer_;
    PaneJob* job_ = nullptr;  // the running job; a cancelled one ends on its own
    ApplyOutcome apply_;
    // The fills that put the job's texts into the panes, the source pane's as soon as the job
    // has it; once the job is done, its outcome.
    PaneJob::Outcome outcome_;
    std::vector<std::unique_ptr<PaneFill>> fills_;
    ReplacedPage* keeper_ = nullptr;
    bool keepsPage_ = false;   // decided when the job starts, before the output pane changes
    std::size_t filling_ = 0;  // the fill under way
    QTimer fillTimer_;
};

}  // namespace scribolt
