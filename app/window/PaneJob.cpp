// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PaneJob.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/window/DocumentTextCopy.h"
#include "app/window/ErrorMessage.h"
#include "app/window/PaneText.h"
#include "app/window/Paths.h"
#include "convert/MemoryLimit.h"
#include "convert/WebPage.h"

namespace scribolt {
namespace {

// Thrown through the work when the job is cancelled.
struct JobCancelled {};

// Shares the progress bar between the steps of a task: each step fills its own stretch.
class Steps {
public:
    explicit Steps(PaneJob& job) : job_(job) {}

    // The next step fills the bar up to `until` (of the worker's share).
    void Next(int until) {
        from_ = until_;
        until_ = until;
        Report(0, 1);
    }
    void Report(qint64 done, qint64 total) {
        const qint64 at =
            from_ + (total > 0 ? (until_ - from_) * std::min(done, total) / total : 0);
        if (!job_.Advance(at, PaneJob::kWholeBar)) {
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

PaneFile ReadFile(Steps& steps, const QString& path, ReadFor purpose) {
    CheckFileFitsInMemory(LocalPath(path));
    std::optional<PaneFile> file = ReadPaneFile(path, purpose, steps.Reader());
    if (!file) {
        throw JobCancelled{};
    }
    return std::move(*file);
}

// Makes the page of `text` (with either kind of line break) into the result text. The source
// text goes to the source pane first when the conversion changed it or `keepSource` is false.
void Convert(PaneJob& job, Steps& steps, QString text, PaneJob::Outcome& outcome, bool keepSource) {
    std::string source = Windows1252TextOf(text);
    const std::size_t sourceSize = source.size();
    std::string prepared = PrepareSource(std::move(source));
    // The "Visit " text an empty first line got; the rest of the source keeps its characters.
    const QString added =
        PaneTextOf(std::string_view(prepared).substr(0, prepared.size() - sourceSize));
    if (!added.isEmpty()) {
        text.prepend(added);
    }
    outcome.madeSourceLength = text.size();
    if (!added.isEmpty() || !keepSource) {
        emit job.InputReady(text);
    }
    text = QString();
    PaneTextBuilder page(qsizetype(prepared.size() + prepared.size() / 4 + 512));
    steps.Next(PaneJob::kWorkerShare);
    WriteWebPage(prepared, [&](std::string_view bytes) {
        page.Append(bytes);
        steps.Report(qint64(page.Size()), qint64(prepared.size()));
    });
    prepared = std::string();  // the source bytes are done with
    outcome.output = page.Finish();
    outcome.madePageLength = outcome.output->size();
    outcome.outputModified = true;
}

}  // namespace

PaneJob::Task PaneJob::Load(const QString& path, bool page) {
    return [path, page](PaneJob& job) {
        Steps steps(job);
        steps.Next(kWorkerShare);
        PaneFile file = ReadFile(steps, path, page ? ReadFor::Page : ReadFor::Text);
        Outcome outcome;
        outcome.format = file.format;
        if (page) {
            outcome.output = std::move(file.text);
        } else {
            emit job.InputReady(file.text);
        }
        return outcome;
    };
}

PaneJob::Task PaneJob::MakePage(QByteArrayList sourcePieces) {
    return [sourcePieces = std::move(sourcePieces)](PaneJob& job) mutable {
        Steps steps(job);
        Outcome outcome;
        // The pieces are let go of once they are text.
        QString source = DocumentTextCopy::JoinPieces(std::exchange(sourcePieces, {}));
        Convert(job, steps, std::move(source), outcome, true);
        return outcome;
    };
}

PaneJob::Task PaneJob::LoadAndConvert(const QString& path) {
    return [path](PaneJob& job) {
        Steps steps(job);
        steps.Next(kWorkerShare / 2);
        PaneFile file = ReadFile(steps, path, ReadFor::Text);
        Outcome outcome;
        outcome.madeFrom = file.stamp;
        Convert(job, steps, std::move(file.text), outcome, false);
        return outcome;
    };
}

PaneJob::PaneJob(Task task, QObject* parent) : QObject(parent), task_(std::move(task)) {}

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
        outcome_.error = ErrorMessage(error);
    }
    if (Cancelled()) {
        // Whatever was made is dropped here, in the worker, not on the window's thread.
        outcome_ = Outcome{};
    }
}

bool IsLongWork(qint64 size) {
    constexpr qint64 kLongWorkSize = 1 << 20;
    return size > kLongWorkSize;
}

}  // namespace scribolt
