#pragma once

// Loading a large file or converting a large text takes seconds. A PaneJob does that work in a
// worker thread, down to the panes' finished documents, so that the window keeps painting and
// answering; it reports progress and stops early when cancelled.

#include <QFont>
#include <QObject>
#include <QString>
#include <QTextDocument>
#include <QTextOption>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "convert/TextFormat.h"

class QPlainTextEdit;
class QThread;

namespace scribolt {

// What a document made elsewhere needs to look as the pane's own does.
struct DocumentLook {
    QFont font;
    QTextOption option;
    qreal margin = 4;
};
DocumentLook LookOf(const QPlainTextEdit& pane);

// A document for a pane, holding `text`; may be made in any thread.
std::unique_ptr<QTextDocument> MakePaneDocument(const QString& text, const DocumentLook& look);

// Puts `document` in the pane in place of its own, and drops the one it held; leaves the
// modified mark as the document has it.
void AdoptDocument(QPlainTextEdit& pane, std::unique_ptr<QTextDocument> document);

class PaneJob : public QObject {
    Q_OBJECT

public:
    // What the job made, for the window to put in place. A pane whose document is null keeps
    // its own.
    struct Outcome {
        std::unique_ptr<QTextDocument> input;
        std::unique_ptr<QTextDocument> output;
        TextFormat format;             // of a loaded page
        std::optional<QString> error;  // the message of a failure; nothing else is set then
        bool cancelled = false;
    };
    // Runs in the worker; calls Advance between steps.
    using Task = std::function<Outcome(PaneJob& job)>;

    // Loads a text file into the source pane or a page into the result pane.
    static Task Load(const QString& path, bool page, const DocumentLook& look);
    // Makes the page of the source pane's raw text; `source` is that pane's look, `result` the
    // result pane's.
    static Task Convert(QString rawSource, const DocumentLook& source, const DocumentLook& result);
    // Loads a text file and makes its page, as starting with a text file does.
    static Task LoadAndConvert(const QString& path, const DocumentLook& source,
                               const DocumentLook& result);

    explicit PaneJob(Task task, QObject* parent = nullptr);
    ~PaneJob() override;

    // Runs the task in a worker thread; Done follows.
    void Start();
    // Runs the task at once on this thread; no signal follows.
    void RunHere();
    // Asks the task to stop; Done still follows, with a cancelled outcome.
    void Cancel();
    // Blocks until the worker has ended.
    void Wait();
    bool Running() const;

    Outcome TakeOutcome() { return std::move(outcome_); }

    // For the task: reports progress; false once the job is cancelled.
    bool Advance(qint64 done, qint64 total);
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

signals:
    void Progress(qint64 done, qint64 total);
    void Done();

private:
    void Run();

    Task task_;
    Outcome outcome_;
    std::atomic<bool> cancelled_{false};
    int lastPercent_ = -1;
    QThread* thread_ = nullptr;
    QThread* home_ = nullptr;
};

}  // namespace scribolt
