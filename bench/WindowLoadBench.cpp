// Starting the real window with a large text until its page is built, beside two plain
// QPlainTextEdits loading the same text and its page. Each case runs in a child process of its
// own, so that its peak memory is its own; the table at the end holds the figures of one run.
//
// Goals: first show at most 0.3 s; longest stall at most 100 ms; page built at most 1.2 times
// the plain editors' time; peak at most the plain editors' peak.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/PaneText.h"
#include "app/window/Shell.h"
#include "convert/TextFile.h"
#include "convert/WebPage.h"

namespace {

using namespace scribolt;

struct Figures {
    double firstShow = 0;   // seconds from the start of the case
    double longestGap = 0;  // seconds between two ticks of a 10 ms timer
    double pageBuilt = 0;   // seconds from the start of the case
    long peakKilobytes = 0;
};

// Watches the event loop: the longest wait between the ticks of a 10 ms timer.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    double Longest() const { return double(longest_) / 1000; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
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
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    bool Question(QWidget*, const QString&, bool) override { return false; }
    Answer QuestionWithCancel(QWidget*, const QString&) override { return Answer::No; }
    void Information(QWidget*, const QString&) override { informed = true; }
    void Warning(QWidget*, const QString&) override {}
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

Figures RunWindow(const QString& path, const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    BenchDialogs dialogs;
    NoShell shell;
    Places places{folder + "/scribolt", folder + "/scribolt.ini", folder + "/temp.html",
                  folder + "/"};
    TForm1 form(dialogs, shell, places, {path});
    form.show();
    QCoreApplication::processEvents();
    Figures figures;
    figures.firstShow = double(clock.elapsed()) / 1000;
    const StallMeter stalls;
    while (!dialogs.informed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();  // the first paint of the new page counts too
    figures.pageBuilt = double(clock.elapsed()) / 1000;
    figures.longestGap = stalls.Longest();
    figures.peakKilobytes = PeakKilobytes();
    return figures;
}

// The platform's floor: the text and its page in two plain editors, shown and laid out to the
// end, on the event loop.
Figures RunPlainEditors(const QString& path) {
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
    const StallMeter stalls;
    {
        const std::string source = LoadTextFile(LocalPath(path));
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
    figures.peakKilobytes = PeakKilobytes();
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
};

const Case kCases[] = {
    // Below the size that goes to the worker: what most texts are.
    {"5 KB prose", [] { return Prose(5 << 10); }},
    {"20 MB prose", [] { return Prose(20 << 20); }},
    {"50 MB prose", [] { return Prose(50 << 20); }},
    {"20 MB one line",
     [] {
         std::string text = Prose(20 << 20);
         std::replace(text.begin(), text.end(), '\n', ' ');
         return text;
     }},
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
Figures InChild(const char* self, const QString& path, const QString& folder, bool window) {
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
        execl(self, self, window ? "--window" : "--plain", file.constData(), where.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    Figures figures;
    FILE* in = fdopen(channel[0], "r");
    if (std::fscanf(in, "%lf %lf %lf %ld", &figures.firstShow, &figures.longestGap,
                    &figures.pageBuilt, &figures.peakKilobytes) != 4) {
        std::fprintf(stderr, "the child gave no figures\n");
    }
    fclose(in);
    waitpid(child, nullptr, 0);
    return figures;
}

int RunCase(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool window = std::string(argv[1]) == "--window";
    const Figures figures = window
                                ? RunWindow(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]))
                                : RunPlainEditors(QFile::decodeName(argv[2]));
    FILE* out = fdopen(3, "w");
    std::fprintf(out, "%f %f %f %ld\n", figures.firstShow, figures.longestGap, figures.pageBuilt,
                 figures.peakKilobytes);
    fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) {
        return RunCase(argc, argv);
    }
    // An argument picks the cases whose name holds it.
    const std::string only = argc > 1 ? argv[1] : "";
    QTemporaryDir folder;
    std::printf("%-16s | %-6s | %10s | %12s | %10s | %8s\n", "text", "who", "first show",
                "longest stall", "page built", "peak MB");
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
        const Figures window = InChild(argv[0], path, folder.path(), true);
        const Figures plain = InChild(argv[0], path, folder.path(), false);
        for (const auto& [who, figures] :
             {std::pair{"window", window}, std::pair{"plain", plain}}) {
            std::printf("%-16s | %-6s | %8.2f s | %10.0f ms | %8.2f s | %8.0f\n", each.name, who,
                        figures.firstShow, figures.longestGap * 1000, figures.pageBuilt,
                        double(figures.peakKilobytes) / 1024);
        }
        std::printf("%-16s | ratios | page built %.2f (goal <= 1.2), peak %.2f (goal <= 1)\n",
                    each.name, window.pageBuilt / plain.pageBuilt,
                    double(window.peakKilobytes) / double(plain.peakKilobytes));
        std::fflush(stdout);
    }
    return 0;
}
