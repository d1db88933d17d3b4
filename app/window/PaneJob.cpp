#include "app/window/PaneJob.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <exception>

#include "ColMemo/ColMemo.h"
#include "app/window/PaneText.h"
#include "convert/WebPage.h"

namespace scribolt {
namespace {

// Thrown through the work when the job is cancelled.
struct JobCancelled {};

// Shares the progress bar between the steps of a task: each step fills its own stretch.
class Steps {
public:
    explicit Steps(PaneJob& job) : job_(job) {}

    // The next step fills the bar up to `until` (of 1000).
    void Next(int until) {
        from_ = until_;
        until_ = until;
        Report(0, 1);
    }
    void Report(qint64 done, qint64 total) {
        const qint64 at = from_ + (total > 0 ? (until_ - from_) * done / total : 0);
        if (!job_.Advance(at, 1000)) {
            throw JobCancelled{};
        }
    }
    ReadProgress Reader() {
        return [this](qint64 done, qint64 total) {
            Report(done, total);
            return true;
        };
    }

private:
    PaneJob& job_;
    int from_ = 0;
    int until_ = 0;
};

std::unique_ptr<QTextDocument> MakeDocument(Steps& steps, const QString& text,
                                            const DocumentLook& look) {
    auto document = MakePaneDocument(text, look);
    steps.Report(1, 1);
    return document;
}

PaneFile ReadFile(Steps& steps, const QString& path) {
    std::optional<PaneFile> file = ReadPaneFile(path, steps.Reader());
    if (!file) {
        throw JobCancelled{};
    }
    return std::move(*file);
}

// Makes the page of `text` (with either kind of line break) into the result document, and a
// source document when the conversion changed the source or `keepSource` is false.
void Convert(Steps& steps, QString text, PaneJob::Outcome& outcome, bool keepSource,
             const DocumentLook& sourceLook, const DocumentLook& resultLook) {
    std::string source = EncodeUtf16(
        {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())}, kSystemFormat);
    const std::size_t sourceSize = source.size();
    std::string prepared = PrepareSource(std::move(source));
    std::string page;
    page.reserve(prepared.size() + prepared.size() / 4 + 512);
    steps.Next(700);
    WriteWebPage(prepared, [&](std::string_view bytes) {
        page.append(bytes);
        steps.Report(qint64(page.size()), qint64(prepared.size()));
    });
    // The "Visit " text an empty first line got; the rest of the source keeps its characters.
    const QString added =
        PaneTextOf(std::string_view(prepared).substr(0, prepared.size() - sourceSize));
    prepared = std::string();  // the source bytes are done with
    if (!added.isEmpty()) {
        text.prepend(added);
        keepSource = false;
    }
    steps.Next(800);
    if (!keepSource) {
        outcome.input = MakeDocument(steps, text, sourceLook);
    }
    text = QString();
    steps.Next(1000);
    QString pageText = PaneTextOf(page);
    page = std::string();
    outcome.output = MakeDocument(steps, pageText, resultLook);
    outcome.output->setModified(true);
}

}  // namespace

DocumentLook LookOf(const QPlainTextEdit& pane) {
    const QTextDocument* document = pane.document();
    return {document->defaultFont(), document->defaultTextOption(), document->documentMargin()};
}

std::unique_ptr<QTextDocument> MakePaneDocument(const QString& text, const DocumentLook& look) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(look.font);
    document->setDefaultTextOption(look.option);
    document->setDocumentMargin(look.margin);
    document->setPlainText(text);
    // Attached last, the layout only counts the blocks, to be laid out when shown. Attached
    // before, it would lay out a text of one line at once, at no width: minutes for megabytes.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setModified(false);
    return document;
}

namespace {

// A pane lays every block out afresh when it takes a document, and makes each block's layout
// object then. Made here, once the job's own buffers are gone, they cost the window's thread
// nothing but the clearing.
void MakeBlockLayouts(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        block.layout();
    }
}

}  // namespace

void AdoptDocument(QPlainTextEdit& pane, std::unique_ptr<QTextDocument> document) {
    QTextDocument* old = pane.document();
    // The pane's first document belongs to Qt's own text control, which drops it itself on the
    // swap; a document adopted earlier is the pane's to drop.
    const bool ours = old->parent() == &pane;
    QTextDocument* fresh = document.release();
    fresh->setParent(&pane);
    if (auto* memo = qobject_cast<colmemo::TColorMemo*>(&pane)) {
        memo->setDocument(fresh);
    } else {
        pane.setDocument(fresh);
    }
    if (ours) {
        delete old;
    }
}

PaneJob::Task PaneJob::Load(const QString& path, bool page, const DocumentLook& look) {
    return [path, page, look](PaneJob& job) {
        Steps steps(job);
        steps.Next(800);
        PaneFile file = ReadFile(steps, path);
        steps.Next(1000);
        Outcome outcome;
        outcome.format = file.format;
        (page ? outcome.output : outcome.input) = MakeDocument(steps, file.text, look);
        return outcome;
    };
}

PaneJob::Task PaneJob::Convert(QString rawSource, const DocumentLook& source,
                               const DocumentLook& result) {
    return [rawSource = std::move(rawSource), source, result](PaneJob& job) mutable {
        Steps steps(job);
        Outcome outcome;
        scribolt::Convert(steps, std::move(rawSource), outcome, true, source, result);
        return outcome;
    };
}

PaneJob::Task PaneJob::LoadAndConvert(const QString& path, const DocumentLook& source,
                                      const DocumentLook& result) {
    return [path, source, result](PaneJob& job) {
        Steps steps(job);
        steps.Next(300);
        PaneFile file = ReadFile(steps, path);
        Outcome outcome;
        scribolt::Convert(steps, std::move(file.text), outcome, false, source, result);
        return outcome;
    };
}

PaneJob::PaneJob(Task task, QObject* parent)
    : QObject(parent), task_(std::move(task)), home_(thread()) {}

PaneJob::~PaneJob() {
    Cancel();
    Wait();
}

void PaneJob::Start() {
    thread_ = QThread::create([this] { Run(); });
    connect(thread_, &QThread::finished, this, &PaneJob::Done);
    thread_->start();
}

void PaneJob::RunHere() {
    Run();
}

void PaneJob::Cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
}

void PaneJob::Wait() {
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
}

bool PaneJob::Running() const {
    return thread_ && thread_->isRunning();
}

bool PaneJob::Advance(qint64 done, qint64 total) {
    const int percent = total > 0 ? int(100 * done / total) : 0;
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        emit Progress(done, total);
    }
    return !Cancelled();
}

void PaneJob::Run() {
    try {
        outcome_ = task_(*this);
    } catch (const JobCancelled&) {
        outcome_ = Outcome{};
    } catch (const std::exception& error) {
        outcome_ = Outcome{};
        outcome_.error = QString::fromUtf8(error.what());
    }
    if (Cancelled()) {
        // Whatever was made is dropped here, in the worker, not on the window's thread.
        outcome_ = Outcome{};
        outcome_.cancelled = true;
        return;
    }
    for (QTextDocument* document : {outcome_.input.get(), outcome_.output.get()}) {
        if (document) {
            MakeBlockLayouts(*document);
            document->moveToThread(home_);
        }
    }
}

}  // namespace scribolt
