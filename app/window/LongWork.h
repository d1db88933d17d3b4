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
#include "app/window/PaneSplice.h"

class QAction;
class QBoxLayout;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWidget;

namespace scribolt {

class ReplacedPage;

// What a job works on: a file or text of a known size, or the text of a pane, taken first.
class JobSource {
public:
    // The task of a pane's text, given as the pieces of a DocumentTextCopy.
    using TextTask = std::function<PaneJob::Task(QByteArrayList pieces)>;

    // A task on `size` bytes or characters of text.
    static JobSource OfTask(PaneJob::Task task, qint64 size);
    // A task on the file at `path`; what is no regular file counts as small, the job reports it.
    static JobSource OfFile(PaneJob::Task task, const QString& path);
    // The task that `makeTask` makes of `pane`'s text.
    static JobSource OfPane(const QPlainTextEdit& pane, TextTask makeTask);

private:
    friend class LongWork;
    JobSource() = default;

    PaneJob::Task task_;
    const QPlainTextEdit* pane_ = nullptr;
    TextTask makeTask_;
    qint64 size_ = 0;
};

// Runs every PaneJob of the window, one at a time, through the same steps: a pane's text is
// taken, the job makes the new texts, PaneFills put them into the panes (or a PaneSplice changes
// the output pane's text), and the window applies the rest of the outcome. A small job takes each
// step at once, in place, under the busy cursor. A large one is long work, run while the window
// answers: the text is taken between events, the job runs in a worker and the fills go in slices
// between events. Meanwhile a progress bar and a Cancel button show in the button bar, the given
// commands are disabled and the panes read-only under a busy cursor. Cancel, Escape and Cancel()
// stop the work and leave the panes and commands as they were before it.
class LongWork : public QObject {
    Q_OBJECT

public:
    // What follows the work. `applied` runs in the GUI thread once the new texts are in the
    // panes; a failure is reported by Failed instead. `over` runs after either, and after the
    // user's Cancel; not when the window stops the work (Stop).
    struct Ends {
        std::function<void(PaneJob::Outcome& outcome)> applied;
        std::function<void()> over;
    };

    // Adds the progress bar and the Cancel button to `bar`; Escape cancels anywhere in `window`.
    // A job's input text goes to `input`, its output text to `output`.
    LongWork(QWidget& window, QBoxLayout& bar, std::vector<QAction*> commands,
             QPlainTextEdit& input, QPlainTextEdit& output);
    ~LongWork() override;

    bool Busy() const { return stage_ != Stage::Idle; }
    // Runs the job of `source`: in place when its text is small, else as long work.
    void Run(JobSource source, Ends ends);
    // A page that a job's outcome replaces in the output pane goes to `keeper` when it keeps it.
    void KeepReplacedPagesIn(ReplacedPage& keeper) { keeper_ = &keeper; }
    // The user's Cancel: the panes are left as they were, and the work is over.
    void Cancel();
    // Stops the work as Cancel does, with nothing to follow, and waits for a job's worker to
    // end: the window is closing.
    void Stop();

protected:
    // Holds off the user's input to the panes; installed on them only while work runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The job could not read its file or failed; nothing was applied.
    void Failed(const QString& message);

private:
    enum class Stage { Idle, Taking, Working, Filling };

    void TakeSomeText();
    void TextTaken();
    void StartJob(PaneJob::Task task);
    void JobDone(PaneJob* job);
    void StartFill(QPlainTextEdit& pane, QString text, bool modified);
    void FillStep();
    void Finish();
    void End();
    Ends BecomeIdle();
    bool KeepsPage() const;
    // Leaves the panes as they were before the work.
    void GoBack();
    void ShowProgress(qint64 done, qint64 total);
    void SetBusy(bool busy);

    std::vector<QAction*> commands_;
    QPlainTextEdit& input_;
    QPlainTextEdit& output_;
    std::vector<bool> commandsEnabled_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QShortcut* escape_;
    Stage stage_ = Stage::Idle;
    bool inPlace_ = false;    // every step at once; the window shows no long work
    bool showsBusy_ = false;  // the progress bar, Cancel and read-only panes show
    Ends ends_;
    // The pane's text a job is to be made of, while it is taken.
    std::unique_ptr<DocumentTextCopy> taking_;
    JobSource::TextTask makeTask_;
    QTimer takingTimer_;
    PaneJob* job_ = nullptr;  // the running job; a cancelled one ends on its own
    // The fills that put the job's texts into the panes, the source pane's as soon as the job
    // has it; once the job is done, its outcome.
    PaneJob::Outcome outcome_;
    std::vector<std::unique_ptr<PaneFill>> fills_;
    std::unique_ptr<PaneSplice> splice_;  // the change of the output pane, once the job is done
    bool spliced_ = false;
    ReplacedPage* keeper_ = nullptr;
    bool keepsPage_ = false;   // decided when the job starts, before the output pane changes
    std::size_t filling_ = 0;  // the fill under way
    QTimer fillTimer_;
};

}  // namespace scribolt
