// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text or page that comes into the window is read, decoded and converted by a PaneJob, down
// to the panes' new texts. A large one takes seconds: its job runs in a worker thread, so that
// the window keeps painting and answering, reports progress and stops early when cancelled.

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "app/window/FileStamp.h"
#include "app/window/PaneEdit.h"
#include "convert/TextFormat.h"

class QThread;

namespace scribolt {

// Whether a job on a text or file of this size (bytes or characters) is long work: run in a
// worker while the window answers, its text filled into the pane in slices.
bool IsLongWork(qint64 size);

class PaneJob : public QObject {
    Q_OBJECT

public:
    // What the job made, for the window to put in place; the source pane's new text comes
    // earlier, through InputReady. A pane without a new text keeps its own.
    struct Outcome {
        std::optional<QString> output;
        // A change of the output pane's own text instead, one step of its undo history.
        std::optional<TextSplice> outputSplice;
        bool outputModified = false;  // a made page is unsaved; a loaded one is not
        TextFormat format;            // of a loaded page
        // A page made of a text file: the file as it was read (PaneFile::stamp).
        std::optional<FileStamp> madeFrom;
        // A page made of a text: the lengths of the texts made, the source pane's and the page's.
        qsizetype madeSourceLength = 0;
        qsizetype madePageLength = 0;
        std::optional<QString> error;  // the message of a failure; nothing else is set then
    };
    // The share of the progress bar the worker fills; putting the texts into the panes fills
    // the rest.
    static constexpr qint64 kWorkerShare = 400;
    static constexpr qint64 kWholeBar = 1000;

    // Runs in the worker; calls Advance between steps.
    using Task = std::function<Outcome(PaneJob& job)>;

    // Loads a text file into the source pane or a page into the result pane.
    static Task Load(const QString& path, bool page);
    // Makes the page of the source pane's text, given as the pieces of a DocumentTextCopy.
    static Task MakePage(QByteArrayList sourcePieces);
    // Loads a text file and makes its page, as starting with a text file does.
    static Task LoadAndConvert(const QString& path);

    explicit PaneJob(Task task, QObject* parent = nullptr);
    ~PaneJob() override;

    // Runs the task in a worker thread; Done follows.
    void Start();
    // Runs the task here, to its end; no Done follows.
    void RunHere();
    // Asks the task to stop; Done still follows, with an empty outcome.
    void Cancel();
    // Blocks until the worker has ended.
    void Wait();

    Outcome TakeOutcome() { return std::move(outcome_); }

    // For the task: reports progress; false once the job is cancelled.
    bool Advance(qint64 done, qint64 total);
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

signals:
    void Progress(qint64 done, qint64 total);
    // The source pane's new text, final while the job goes on to make the page.
    void InputReady(const QString& text);
    void Done();

private:
    void Run();

    Task task_;
    Outcome outcome_;
    std::atomic<bool> cancelled_{false};
    int lastPercent_ = -1;
    QThread* thread_ = nullptr;
};

}  // namespace scribolt
