#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "app/window/PaneJob.h"

class QBoxLayout;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QWidget;

namespace scribolt {

// Runs the window's long work, one PaneJob at a time, while the window answers. Meanwhile a
// progress bar and a Cancel button show in the button bar, the given buttons are disabled and the
// panes read-only under a busy cursor. Cancel, Escape and Cancel() stop the job and leave the
// panes and buttons as they were before it.
class LongWork : public QObject {
    Q_OBJECT

public:
    // Runs in the GUI thread once the job has finished, with what it made.
    using ApplyOutcome = std::function<void(PaneJob::Outcome& outcome)>;

    // Adds the progress bar and the Cancel button to `bar`; Escape cancels anywhere in `window`.
    LongWork(QWidget& window, QBoxLayout& bar, std::vector<QPushButton*> buttons,
             std::vector<QPlainTextEdit*> panes);

    // Texts and files above this size are loaded and converted as long work.
    static bool IsLarge(qint64 bytes);
    static bool IsLargeFile(const QString& path);

    bool Busy() const { return job_ != nullptr; }
    void Start(PaneJob::Task task, ApplyOutcome apply);
    void Cancel();

signals:
    // The job could not read its file or failed; nothing was applied.
    void Failed(const QString& message);
    // The job ended: applied, failed or cancelled.
    void Ended();

private:
    void JobDone(PaneJob* job);
    void SetBusy(bool busy);

    std::vector<QPushButton*> buttons_;
    std::vector<QPlainTextEdit*> panes_;
    std::vector<bool> buttonsEnabled_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QShortcut* escape_;
    PaneJob* job_ = nullptr;  // the running job; a cancelled one ends on its own
    ApplyOutcome apply_;
};

}  // namespace scribolt
