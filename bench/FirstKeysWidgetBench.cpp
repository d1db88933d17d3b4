// SPDX-License-Identifier: GPL-3.0-or-later
// Typing right after a page made at start is ready: 60 keys, 20 each at the start, middle and end
// of the page, one every 50 ms, on a 50 MB prose file and a file of 2 M short lines. Measured:
// the CPU of the whole process (every thread: the recovery copies the keys cause included) from
// the first key until 14 s after the last, a key's share of it; the longest stall meanwhile; the
// peak memory after the load and after the typing. Each run starts the window in a process of
// its own, and again without keys for the CPU of the 6 s after the page is ready ("idle ms");
// "as before" is a file dated ahead of the clock, whose page is copied at once as every
// made page was, "unedited" the same file with settled times, which needs no copy until a key.
//
// Goals: CPU a key within 2x Kate's (about 7 ms); no stall over 100 ms; the peak no higher than
// after the load.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/window/Dialogs.h"
#include "app/window/FileStamp.h"
#include "app/window/MainWindow.h"
#include "app/window/RunWindow.h"
#include "app/window/Shell.h"
#include "app/window/WindowSet.h"
#include "bench/ChildProcess.h"
#include "bench/WindowBenchSeams.h"

namespace {

using namespace scribolt;
using bench::BenchDialogs;
using bench::NoShell;
using bench::StallMeter;

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void Type(QWidget* pane, char letter) {
    const QString text(QChar::fromLatin1(letter));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
    QCoreApplication::sendEvent(pane, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
    QCoreApplication::sendEvent(pane, &release);
}

double CpuMs() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

double PeakMb() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return 0;
}

// One window on `file`: prints "ready stall cpuPerKey peakLoaded peakTyped idleCpu". With
// `idle`, no key is typed: the CPU of the 6 s after the page is ready is measured alone.
int Measure(const QString& file, const QString& base, bool idle) {
    BenchDialogs dialogs;
    NoShell shell;
    Places places{base + "/scribolt", base + "/scribolt.ini", base + "/",
                  base + "/",         base + "/state/",       {}};
    WindowSet windows(dialogs, shell, places);
    QElapsedTimer clock;
    clock.start();
    MainWindow& form = windows.Open({file});
    while (!dialogs.informed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    const double readyMs = double(clock.elapsed());
    const double peakLoaded = PeakMb();
    auto* page = form.findChild<QPlainTextEdit*>("output");
    const double cpuBefore = CpuMs();
    if (idle) {
        Wait(6000);
        std::printf("0 0 0 %.0f %.0f %.0f\n", peakLoaded, PeakMb(), CpuMs() - cpuBefore);
        std::fflush(stdout);
        form.EndWithoutAsking();
        return 0;
    }
    double longest = 0;
    {
        const StallMeter stalls;
        for (const double at : {0.0, 0.5, 1.0}) {
            QElapsedTimer step;
            step.start();
            QTextCursor caret(page->document());
            caret.setPosition(int(at * (page->document()->characterCount() - 1)));
            page->setTextCursor(caret);
            const qint64 moveMs = step.elapsed();
            qint64 longestKeyMs = 0;
            for (int key = 0; key < 20; ++key) {
                step.restart();
                Type(page, char('a' + key % 26));
                longestKeyMs = std::max(longestKeyMs, step.elapsed());
                Wait(50);
            }
            // Where a stall comes from: the caret's move there, or a key.
            std::fprintf(stderr,
                         "at %.1f of the page: caret moved in %lld ms, longest key %lld ms\n", at,
                         static_cast<long long>(moveMs), static_cast<long long>(longestKeyMs));
        }
        Wait(14000);
        longest = stalls.Longest();
    }
    const double cpuPerKey = (CpuMs() - cpuBefore) / 60;
    std::printf("%.0f %.0f %.1f %.0f %.0f 0\n", readyMs, longest, cpuPerKey, peakLoaded, PeakMb());
    std::fflush(stdout);
    form.EndWithoutAsking();
    return 0;
}

std::string Prose(std::size_t bytes) {
    static const char* const kWords[] = {
        "river", "ran",  "high", "that",   "spring,", "and",    "the",    "mill",
        "stood", "idle", "for",  "weeks.", "Caf\xE9", "owners", "waited", "upstairs."};
    std::string text;
    std::string line;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        line.append(kWords[(i * 7 + i / 16) % std::size(kWords)]).append(" ");
        if (line.size() >= 76) {
            text.append(line).append("\r\n");
            line.clear();
        }
    }
    return text;
}

std::string ShortLines(std::size_t lines) {
    std::string text;
    text.reserve(lines * 15);
    for (std::size_t i = 0; i < lines; ++i) {
        text.append("line ").append(std::to_string(i)).append(" text\r\n");
    }
    return text;
}

QString WriteText(const QString& path, const std::string& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

struct Figures {
    double ready = 0, stall = 0, cpuPerKey = 0, peakLoaded = 0, peakTyped = 0, idleCpu = 0;
};

Figures RunChild(const char* self, const QString& file, const QString& base, bool idle) {
    QDir().mkpath(base);
    const std::string output = (base + "/figures").toStdString();
    bench::RunChild({self, file.toStdString(), base.toStdString(), idle ? "idle" : "keys"},
                    output.c_str());
    Figures figures;
    if (FILE* read = std::fopen(output.c_str(), "r")) {
        if (std::fscanf(read, "%lf %lf %lf %lf %lf %lf", &figures.ready, &figures.stall,
                        &figures.cpuPerKey, &figures.peakLoaded, &figures.peakTyped,
                        &figures.idleCpu) != 6) {
            figures = {};
        }
        std::fclose(read);
    }
    return figures;
}

void Row(const std::string& what, const Figures& keys, const Figures& idle) {
    std::printf("%-44s | %8.0f | %8.0f | %8.1f | %8.0f | %8.0f | %8.0f\n", what.c_str(), keys.ready,
                keys.stall, keys.cpuPerKey, keys.peakLoaded, keys.peakTyped, idle.idleCpu);
}

int RunAll(const char* self) {
    QTemporaryDir folder;
    const QString base = folder.path();
    const QString files[] = {WriteText(base + "/prose.txt", Prose(50u << 20)),
                             WriteText(base + "/lines.txt", ShortLines(2'000'000))};
    const char* const names[] = {"50 MB prose", "2 M short lines"};
    // The files' times must lie well in the past for their pages to be made again from them.
    while (!StampTellsLaterWrites(*StampAt(files[1].toStdString()), NowNs())) {
        ::usleep(100000);
    }
    std::printf("%-44s | %8s | %8s | %8s | %8s | %8s | %8s\n", "run", "ready ms", "stall ms",
                "ms a key", "peak MB", "after MB", "idle ms");
    for (int i = 0; i < 2; ++i) {
        const QString runs = base + "/" + QString::number(i);
        const Figures unedited = RunChild(self, files[i], runs + "u", false);
        const Figures uneditedIdle = RunChild(self, files[i], runs + "ui", true);
        // Dated ahead of the clock: the page is copied at once, as before.
        const struct timespec ahead[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
        ::utimensat(AT_FDCWD, files[i].toStdString().c_str(), ahead, 0);
        const Figures before = RunChild(self, files[i], runs + "b", false);
        const Figures beforeIdle = RunChild(self, files[i], runs + "bi", true);
        Row(std::string(names[i]) + ", copied at once (as before)", before, beforeIdle);
        Row(std::string(names[i]) + ", unedited page: no copy", unedited, uneditedIdle);
        std::printf("%-44s | CPU a key %.2f x, idle after ready %.2f x of before\n", names[i],
                    before.cpuPerKey > 0 ? unedited.cpuPerKey / before.cpuPerKey : 0,
                    beforeIdle.idleCpu > 0 ? uneditedIdle.idleCpu / beforeIdle.idleCpu : 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return RunAll(argv[0]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MapLargeBlocksApart();  // as the program starts
    QApplication application(argc, argv);
    return Measure(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                   argc > 3 && std::string(argv[3]) == "idle");
}
