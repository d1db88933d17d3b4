// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All, Save Result and Preview on large pages in the real window: the longest stall of
// the event loop while each runs, how long each takes, and the peak memory of Replace All. Each
// page is opened from its file in a child process of its own, so that its peak is its own. The
// pages: one line of 20 MB, the same page cut into lines of 80 characters, and 50 MB of prose.
//
// Offscreen unless QT_QPA_PLATFORM names another: QT_QPA_PLATFORM=xcb measures on the X screen
// of DISPLAY, where painting the page costs what it costs a user.
//
// Goals: no stall over 100 ms; Replace All on the one line at most 2 times its time on the same
// text in lines; the peak of Replace All under 10 times the page.

#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/RunWindow.h"
#include "app/window/Shell.h"
#include "bench/WindowBenchSeams.h"

namespace {

using namespace scribolt;
using bench::BenchDialogs;
using bench::NoShell;
using bench::StallMeter;

// The peak resident memory since the last ResetPeak, in MB.
double PeakMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool Busy(const QWidget& form) {
    return !form.findChild<QAbstractButton*>("cancel")->isHidden();
}

struct CommandFigures {
    double ms = 0;       // from the click until the work is done
    double stallMs = 0;  // the longest stall meanwhile
};

// Clicks `button` from the event loop and lets it run until `done` holds and no work runs.
CommandFigures Measure(QWidget& form, QAbstractButton& button, const std::function<bool()>& done) {
    StallMeter stalls;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer::singleShot(20, [&] {
        clock.start();
        button.click();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clock.isValid() && !Busy(form) && done()) {
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    CommandFigures figures{double(clock.elapsed()), stalls.LongestUntilNow()};
    QCoreApplication::processEvents();
    return figures;
}

struct Figures {
    CommandFigures replaceAll, save, preview;
    double pageMb = 0;    // the page pane's text, a byte a character
    double loadedMb = 0;  // resident once the page is built, before Replace All
    double replacePeakMb = 0;
};

Figures RunCase(const QString& path, const QString& folder) {
    BenchDialogs dialogs;
    dialogs.questionAnswer = true;  // replace the file saved over
    NoShell shell;
    const Places places{folder + "/scribolt", folder + "/scribolt.ini", folder + "/",
                        folder + "/",         folder + "/recovery/",    {}};
    MainWindow form(dialogs, shell, places, {path});
    form.show();
    while (!dialogs.informed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    auto* page = form.findChild<QPlainTextEdit*>("output");
    Figures figures;
    figures.pageMb = double(page->document()->characterCount()) / (1 << 20);

    page->moveCursor(QTextCursor::Start);
    auto* dialog = form.findChild<QWidget*>("Repl1");
    dialog->findChild<QLineEdit*>("FindText")->setText("ferry");
    dialog->findChild<QLineEdit*>("ReplaceText")->setText("old boat");
    const qint64 before = page->document()->characterCount();
    ResetPeak();
    figures.loadedMb = PeakMb();
    figures.replaceAll = Measure(form, *dialog->findChild<QAbstractButton*>("ReplaceAll"),
                                 [&] { return page->document()->characterCount() != before; });
    figures.replacePeakMb = PeakMb();

    dialogs.savePath = folder + "/saved.htm";
    figures.save = Measure(form, *form.findChild<QAbstractButton*>("SaveB"),
                           [&] { return !page->document()->isModified(); });
    QFile::remove(*dialogs.savePath);
    figures.preview = Measure(form, *form.findChild<QAbstractButton*>("Preview"),
                              [&] { return std::exchange(shell.opened, false); });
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

std::string OneLine(std::size_t bytes) {
    std::string text = Prose(bytes);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The same text in lines of 80 characters, cut after a space where one is near.
std::string InLines(std::string text) {
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i - lineStart >= 80 && text[i] == ' ') {
            text[i] = '\n';
            lineStart = i + 1;
        }
    }
    return text;
}

struct Case {
    const char* name;
    std::string (*make)();
};

const Case kCases[] = {
    {"20 MB one line", [] { return OneLine(20 << 20); }},
    {"20 MB in lines", [] { return InLines(OneLine(20 << 20)); }},
    {"50 MB prose", [] { return Prose(50 << 20); }},
};

constexpr int kFigureCount = 9;

// Runs one case in a child process and reads its figures back through a pipe.
Figures InChild(const char* self, const QString& path, const QString& folder) {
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
        execl(self, self, "--case", file.constData(), where.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    Figures figures;
    FILE* in = fdopen(channel[0], "r");
    if (std::fscanf(in, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &figures.replaceAll.ms,
                    &figures.replaceAll.stallMs, &figures.save.ms, &figures.save.stallMs,
                    &figures.preview.ms, &figures.preview.stallMs, &figures.pageMb,
                    &figures.loadedMb, &figures.replacePeakMb) != kFigureCount) {
        std::fprintf(stderr, "the child gave no figures\n");
    }
    fclose(in);
    waitpid(child, nullptr, 0);
    return figures;
}

int RunChild(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    MapLargeBlocksApart();  // as the program starts
    QApplication application(argc, argv);
    const Figures f = RunCase(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    FILE* out = fdopen(3, "w");
    std::fprintf(out, "%f %f %f %f %f %f %f %f %f\n", f.replaceAll.ms, f.replaceAll.stallMs,
                 f.save.ms, f.save.stallMs, f.preview.ms, f.preview.stallMs, f.pageMb, f.loadedMb,
                 f.replacePeakMb);
    fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--case") {
        return RunChild(argc, argv);
    }
    // An argument picks the cases whose name holds it.
    const std::string only = argc > 1 ? argv[1] : "";
    QTemporaryDir folder;
    std::printf("%-15s | %-27s | %-27s | %-27s | %s\n", "page", "Replace All: time, stall",
                "Save Result: time, stall", "Preview: time, stall", "peak of Replace All / page");
    double oneLineMs = 0;
    double inLinesMs = 0;
    for (const Case& each : kCases) {
        if (std::string(each.name).find(only) == std::string::npos) {
            continue;
        }
        const QString path = folder.filePath("big.htm");
        {
            const std::string text = each.make();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const Figures f = InChild(argv[0], path, folder.path());
        std::printf(
            "%-15s | %8.0f ms, %8.0f ms | %8.0f ms, %8.0f ms | %8.0f ms, %8.0f ms | "
            "%.0f MB / %.0f MB = %.1f (goal < 10; %.1f once loaded)\n",
            each.name, f.replaceAll.ms, f.replaceAll.stallMs, f.save.ms, f.save.stallMs,
            f.preview.ms, f.preview.stallMs, f.replacePeakMb, f.pageMb,
            f.replacePeakMb / std::max(f.pageMb, 1.0), f.loadedMb / std::max(f.pageMb, 1.0));
        std::fflush(stdout);
        if (std::string(each.name) == "20 MB one line") {
            oneLineMs = f.replaceAll.ms;
        } else if (std::string(each.name) == "20 MB in lines") {
            inLinesMs = f.replaceAll.ms;
        }
    }
    if (oneLineMs > 0 && inLinesMs > 0) {
        std::printf("Replace All, one line / in lines: %.2f (goal <= 2); stalls goal <= 100 ms\n",
                    oneLineMs / inLinesMs);
    }
    return 0;
}
