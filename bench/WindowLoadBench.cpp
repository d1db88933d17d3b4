// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the real window with a large text until its page is built, beside two plain
// QPlainTextEdits loading the same text and its page. Each case runs in a child process of its
// own, so that its peak memory is its own; the table at the end holds the figures of one run.
//
// Goals: first show at most 0.3 s; longest stall at most 100 ms; page built at most 1.2 times
// the plain editors' time; peak at most the plain editors' peak. The texts of one long line then
// rest with the caret in the page's longest line, and take typed keys: at rest under 1 % of a
// core; a key at most 30 ms of CPU time in a 2 MB line and 100 ms in a 20 MB line. Then the
// window's commands on that page (Make Web Page again, Copy Result, Save Result, Preview) each
// stall it at most 100 ms.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/PaneText.h"
#include "app/window/Paths.h"
#include "app/window/RunWindow.h"
#include "app/window/Shell.h"
#include "convert/TextFile.h"
#include "convert/WebPage.h"
#include "tests/support/WholeTextFile.h"

namespace {

using namespace scribolt;

// A page shown at rest and typed into: CPU time, not wall time, so that other work on the machine
// does not count.
struct RestFigures {
    double idlePercent = 0;  // of one core over kRestSeconds, the caret blinking
    double keyMs = 0;        // CPU time a typed key costs, averaged
    double worstKeyMs = 0;
};

// The longest stall of each command on the page once it rests, in seconds: each a user may
// give at any time.
struct CommandFigures {
    double makeAgain = 0;    // Make Web Page again, until the new page is in
    double copy = 0;         // Copy Result
    double save = 0;         // Save Result, to a file the dialog names
    double preview = 0;      // Preview, the browser left out
    long peakKilobytes = 0;  // of the whole run: the load, the recovery copy, the commands
};

struct Figures {
    double firstShow = 0;   // seconds from the start of the case
    double longestGap = 0;  // seconds between two ticks of a 10 ms timer
    int stallCount = 0;     // gaps over 100 ms, every one a user sits through
    double stallSum = 0;    // seconds, all of them
    double pageBuilt = 0;   // seconds from the start of the case
    long peakKilobytes = 0;
    RestFigures rest;         // only where keys are typed
    CommandFigures commands;  // only in the window, where keys are typed
};

// Watches the event loop: the longest wait between the ticks of a 10 ms timer.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(since_.restart()); });
        since_.start();
        timer_.start();
    }
    double Longest() const { return double(longest_) / 1000; }
    int Count() const { return count_; }
    double Sum() const { return double(sum_) / 1000; }
    // The ticks would count in the figures of a rest.
    void Stop() { timer_.stop(); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    void Tick(qint64 gap) {
        longest_ = std::max(longest_, gap);
        if (gap > 100) {
            ++count_;
            sum_ += gap;
        }
    }

    qint64 longest_ = 0;
    int count_ = 0;
    qint64 sum_ = 0;
};

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Answers the activation message, which comes once the page is built, and nothing else.
class BenchDialogs final : public Dialogs {
public:
    bool informed = false;
    std::optional<QString> savePath;
    bool replacePage = false;
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override {
        return savePath;
    }
    bool Question(QWidget*, const QString&, bool) override { return replacePage; }
    Answer QuestionWithCancel(QWidget*, const QString&) override { return Answer::No; }
    void Information(QWidget*, const QString&) override { informed = true; }
    void Warning(QWidget*, const QString&) override {}
    void Notice(QWidget*, const QString& text) override {
        std::fprintf(stderr, "notice: %s\n", qPrintable(text));
    }
    void Error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
        informed = true;
    }
    bool Print(QWidget*, QPrinter&) override { return false; }
    void Beep() override {}
};

class NoShell final : public Shell {
public:
    void Open(const QUrl&, QObject*, std::function<void()>) override {}
};

constexpr int kRestSeconds = 5;

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void RunEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// True once a recovery copy with content, written since `since`, lies in `folder`: the copy's
// name is taken first by an empty file, which the finished copy replaces, and copies of the
// cases before may lie there too.
bool HoldsRecoveryCopy(const QString& folder, const QDateTime& since) {
    const QFileInfoList copies = QDir(folder).entryInfoList({"*.recovery"}, QDir::Files);
    return std::any_of(copies.begin(), copies.end(), [&](const QFileInfo& copy) {
        return copy.size() > 0 && copy.lastModified() >= since;
    });
}

// Lets the event loop run until a recovery copy lies in `folder`, for at most a minute: the
// window copies a new page once, a second after it is shown, and that copy is work done after
// the load, not the cost of resting.
void WaitForRecoveryCopy(const QString& folder, const QDateTime& since) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60'000 && !HoldsRecoveryCopy(folder, since)) {
        RunEventLoopFor(100);
    }
}

// Where a window keeps its recovery copies, and when it started.
struct CopyPlace {
    QString folder;
    QDateTime since;
};

// The caret goes to the middle of the pane's longest line, the pane takes the focus, and after
// a second of settling (and the window's recovery copy, where `copies` names its folder) the
// pane rests, then takes typed keys, each with its repaint.
RestFigures RestAndType(QPlainTextEdit& pane, int keys, const CopyPlace& copies = {}) {
    QTextBlock longest = pane.document()->firstBlock();
    for (QTextBlock block = longest; block.isValid(); block = block.next()) {
        longest = block.length() > longest.length() ? block : longest;
    }
    QTextCursor caret(longest);
    caret.setPosition(longest.position() + longest.length() / 2);
    pane.setTextCursor(caret);
    pane.setFocus();
    if (!copies.folder.isEmpty()) {
        WaitForRecoveryCopy(copies.folder, copies.since);
    }
    RunEventLoopFor(1000);
    RestFigures figures;
    const double restStart = CpuSeconds();
    RunEventLoopFor(kRestSeconds * 1000);
    figures.idlePercent = (CpuSeconds() - restStart) * 100 / kRestSeconds;
    const double typingStart = CpuSeconds();
    for (int key = 0; key < keys; ++key) {
        const double keyStart = CpuSeconds();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(&pane, &press);
        QCoreApplication::sendEvent(&pane, &release);
        QCoreApplication::processEvents();  // the repaint the key asked for
        figures.worstKeyMs = std::max(figures.worstKeyMs, (CpuSeconds() - keyStart) * 1000);
    }
    figures.keyMs = (CpuSeconds() - typingStart) * 1000 / keys;
    return figures;
}

// The longest stall from a click on the button named `name` until `settleMs` have passed.
double LongestStallOfClick(QWidget& form, const char* name, int settleMs) {
    StallMeter stalls;
    QTimer::singleShot(50, [&] { form.findChild<QAbstractButton*>(name)->click(); });
    RunEventLoopFor(settleMs);
    return stalls.Longest();
}

CommandFigures RunCommands(QWidget& form, BenchDialogs& dialogs, const QString& folder) {
    CommandFigures figures;
    dialogs.replacePage = true;  // the typed keys edited the page
    figures.makeAgain = LongestStallOfClick(form, "Button1", 8000);
    figures.copy = LongestStallOfClick(form, "bCopy", 1000);
    dialogs.savePath = folder + "/saved.htm";
    figures.save = LongestStallOfClick(form, "SaveB", 1000);
    QFile::remove(*dialogs.savePath);
    figures.preview = LongestStallOfClick(form, "Preview", 1000);
    figures.peakKilobytes = PeakKilobytes();
    return figures;
}

Figures RunWindow(const QString& path, const QString& folder, int keys) {
    // File times count whole seconds on some file systems.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    QElapsedTimer clock;
    clock.start();
    BenchDialogs dialogs;
    NoShell shell;
    Places places{folder + "/scribolt", folder + "/scribolt.ini", folder + "/",
                  folder + "/",         folder + "/recovery/",    {}};
    MainWindow form(dialogs, shell, places, {path});
    form.show();
    QCoreApplication::processEvents();
    Figures figures;
    figures.firstShow = double(clock.elapsed()) / 1000;
    StallMeter stalls;
    while (!dialogs.informed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();  // the first paint of the new page counts too
    figures.pageBuilt = double(clock.elapsed()) / 1000;
    figures.longestGap = stalls.Longest();
    figures.stallCount = stalls.Count();
    figures.stallSum = stalls.Sum();
    figures.peakKilobytes = PeakKilobytes();
    stalls.Stop();
    if (keys > 0) {
        figures.rest = RestAndType(*form.findChild<QPlainTextEdit*>("output"), keys,
                                   {places.recoveryFolder, started});
        figures.commands = RunCommands(form, dialogs, folder);
    }
    return figures;
}

// The platform's floor: the text and its page in two plain editors, shown and laid out to the
// end, on the event loop.
Figures RunPlainEditors(const QString& path, int keys) {
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(509, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QPlainTextEdit;
    auto* page = new QPlainTextEdit;
    layout->addWidget(text);
    layout->addWidget(page, 1);
    window.show();
    QCoreApplication::processEvents();
    Figures figures;
    figures.firstShow = double(clock.elapsed()) / 1000;
    StallMeter stalls;
    {
        const std::string source = testing::WholeTextFile(LocalPath(path));
        text->setPlainText(PaneTextOf(source));
        page->setPlainText(PaneTextOf(MakeWebPage(source).page));
    }
    for (QPlainTextEdit* edit : {text, page}) {
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
    }
    QCoreApplication::processEvents();
    figures.pageBuilt = double(clock.elapsed()) / 1000;
    QCoreApplication::processEvents();
    figures.longestGap = stalls.Longest();
    figures.stallCount = stalls.Count();
    figures.stallSum = stalls.Sum();
    figures.peakKilobytes = PeakKilobytes();
    stalls.Stop();
    if (keys > 0) {
        figures.rest = RestAndType(*page, keys);
    }
    return figures;
}

std::string Prose(std::size_t bytes) {
    static const char* const kSentences[] = {
        "The river ran high that spring, and the mill stood idle for weeks. ",
        "Nobody in the village remembered a flood like it; the old ones said so twice. ",
        "Write to me@quorvel.example if the ferry runs again. 1. The bridge is closed. ",
        "Caf\xC3\xA9 owners moved their chairs upstairs and waited. ",
    };
    std::string text = "A Chronicle of the Flood\n";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += kSentences[i % 4];
        if (i % 7 == 6) {
            text += '\n';
        }
    }
    return text;
}

struct Case {
    const char* name;
    std::string (*make)();
    int keys = 0;  // keys typed into the page after a rest; none, no rest either
};

std::string OneLine(std::size_t bytes) {
    std::string text = Prose(bytes);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

const Case kCases[] = {
    // Below the size that goes to the worker: what most texts are.
    {"5 KB prose", [] { return Prose(5 << 10); }},
    {"20 MB prose", [] { return Prose(20 << 20); }},
    {"50 MB prose", [] { return Prose(50 << 20); }},
    {"2 MB one line", [] { return OneLine(2 << 20); }, 10},
    {"20 MB one line", [] { return OneLine(20 << 20); }, 3},
    {"5 MB binary",
     [] {
         std::string bytes(5 << 20, '\0');
         std::uint32_t state = 12345;
         for (char& byte : bytes) {
             state = state * 1103515245 + 12345;
             byte = char(state >> 24);
         }
         return bytes;
     }},
    {"2 M short lines",
     [] {
         std::string text;
         for (int i = 0; i < 2'000'000; ++i) {
             text += "ab " + std::to_string(i % 100) + "\n";
         }
         return text;
     }},
};

// Runs one case in a child process and reads its figures back through a pipe.
Figures InChild(const char* self, const QString& path, const QString& folder, bool window,
                int keys) {
    int channel[2];
    if (pipe(channel) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        dup2(channel[1], 3);
        const QByteArray file = QFile::encodeName(path);
        const QByteArray where = QFile::encodeName(folder);
        const std::string typed = std::to_string(keys);
        execl(self, self, window ? "--window" : "--plain", file.constData(), where.constData(),
              typed.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    Figures figures;
    FILE* in = fdopen(channel[0], "r");
    CommandFigures& commands = figures.commands;
    if (std::fscanf(in, "%lf %lf %lf %ld %lf %lf %lf %d %lf %lf %lf %lf %lf %ld",
                    &figures.firstShow, &figures.longestGap, &figures.pageBuilt,
                    &figures.peakKilobytes, &figures.rest.idlePercent, &figures.rest.keyMs,
                    &figures.rest.worstKeyMs, &figures.stallCount, &figures.stallSum,
                    &commands.makeAgain, &commands.copy, &commands.save, &commands.preview,
                    &commands.peakKilobytes) != 14) {
        std::fprintf(stderr, "the child gave no figures\n");
    }
    fclose(in);
    waitpid(child, nullptr, 0);
    return figures;
}

// The page at rest and typed into, the window beside the plain editor.
void PrintRest(const char* name, const RestFigures& window, const RestFigures& plain) {
    for (const auto& [who, rest] : {std::pair{"window", window}, std::pair{"plain", plain}}) {
        std::printf(
            "%-16s | %-6s | at rest %5.1f %% of a core (goal < 1) | a key %6.0f ms, "
            "worst %6.0f ms (goal <= 30 at 2 MB, <= 100 at 20 MB)\n",
            name, who, rest.idlePercent, rest.keyMs, rest.worstKeyMs);
    }
}

int RunCase(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool window = std::string(argv[1]) == "--window";
    if (window) {
        MapLargeBlocksApart();  // as the program starts
    }
    QApplication application(argc, argv);
    const QString path = QFile::decodeName(argv[2]);
    const int keys = std::atoi(argv[4]);
    const Figures figures =
        window ? RunWindow(path, QFile::decodeName(argv[3]), keys) : RunPlainEditors(path, keys);
    FILE* out = fdopen(3, "w");
    const CommandFigures& commands = figures.commands;
    std::fprintf(out, "%f %f %f %ld %f %f %f %d %f %f %f %f %f %ld\n", figures.firstShow,
                 figures.longestGap, figures.pageBuilt, figures.peakKilobytes,
                 figures.rest.idlePercent, figures.rest.keyMs, figures.rest.worstKeyMs,
                 figures.stallCount, figures.stallSum, commands.makeAgain, commands.copy,
                 commands.save, commands.preview, commands.peakKilobytes);
    fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5) {
        return RunCase(argc, argv);
    }
    // An argument picks the cases whose name holds it.
    const std::string only = argc > 1 ? argv[1] : "";
    QTemporaryDir folder;
    std::printf("%-16s | %-6s | %10s | %12s | %16s | %10s | %8s\n", "text", "who", "first show",
                "longest stall", "stalls > 100 ms", "page built", "peak MB");
    for (const Case& each : kCases) {
        if (std::string(each.name).find(only) == std::string::npos) {
            continue;
        }
        const QString path = folder.filePath("big.txt");
        {
            const std::string text = each.make();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const Figures window = InChild(argv[0], path, folder.path(), true, each.keys);
        const Figures plain = InChild(argv[0], path, folder.path(), false, each.keys);
        for (const auto& [who, figures] :
             {std::pair{"window", window}, std::pair{"plain", plain}}) {
            std::printf("%-16s | %-6s | %8.2f s | %10.0f ms | %3d, %7.2f s | %8.2f s | %8.0f\n",
                        each.name, who, figures.firstShow, figures.longestGap * 1000,
                        figures.stallCount, figures.stallSum, figures.pageBuilt,
                        double(figures.peakKilobytes) / 1024);
        }
        std::printf("%-16s | ratios | page built %.2f (goal <= 1.2), peak %.2f (goal <= 1)\n",
                    each.name, window.pageBuilt / plain.pageBuilt,
                    double(window.peakKilobytes) / double(plain.peakKilobytes));
        if (each.keys > 0) {
            PrintRest(each.name, window.rest, plain.rest);
            const CommandFigures& commands = window.commands;
            std::printf(
                "%-16s | window | longest stall of Make Web Page again %.0f ms, Copy Result %.0f "
                "ms, Save Result %.0f ms, Preview %.0f ms (goal <= 100); peak of the whole run "
                "%.0f MB\n",
                each.name, commands.makeAgain * 1000, commands.copy * 1000, commands.save * 1000,
                commands.preview * 1000, double(commands.peakKilobytes) / 1024);
        }
        std::fflush(stdout);
    }
    return 0;
}
