// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery copies of a 50 MB page: the first copy after a key and the longest stall while it is
// taken, a snapshot taken whole as a signal takes it, what the worker pays to write it, the longest
// stall while copies are kept during typing, and recovering the copy at the next start; what the
// worker pays to keep a 50 MB text file as the base of a copy of parts. One run; the goals are in
// the last column.
//
// Goals: every stall well under 100 ms; recovery no slower than 1.2 times
// loading the same page from its file.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/window/Dialogs.h"
#include "app/window/FileStamp.h"
#include "app/window/MainWindow.h"
#include "app/window/PaneText.h"
#include "app/window/RecoveryBase.h"
#include "app/window/RecoveryCopy.h"
#include "app/window/RecoveryFile.h"
#include "app/window/RunWindow.h"
#include "app/window/Shell.h"
#include "app/window/WindowSet.h"
#include "bench/WindowBenchSeams.h"
#include "convert/WebPage.h"

namespace {

using namespace scribolt;
using bench::BenchDialogs;
using bench::NoShell;
using bench::StallMeter;

std::string Prose(std::size_t bytes) {
    static const char* const kSentences[] = {
        "The river ran high that spring, and the mill stood idle for weeks. ",
        "Nobody in the village remembered a flood like it; the old ones said so twice. ",
        "Caf\xC3\xA9 owners moved their chairs upstairs and waited. ",
    };
    std::string text = "<p>A Chronicle of the Flood\n";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += kSentences[i % 3];
        if (i % 7 == 6) {
            text += "<br>\n";
        }
    }
    return text;
}

// A key typed into `pane`, as the keyboard gives it.
void Type(QWidget* pane, char letter) {
    const QString text(QChar::fromLatin1(letter));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
    QCoreApplication::sendEvent(pane, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
    QCoreApplication::sendEvent(pane, &release);
}

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double Milliseconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

void Row(const char* what, double ms, const char* goal) {
    std::printf("%-44s | %10.1f ms | %s\n", what, ms, goal);
}

bool HasCopy(const QString& folder) {
    const QFileInfoList copies = QDir(folder).entryInfoList({"*.recovery"}, QDir::Files);
    return !copies.isEmpty() && copies.front().size() > 0;
}

MainWindow* WaitForPage(WindowSet& windows, BenchDialogs& dialogs) {
    MainWindow* form = windows.windows().front().get();
    while (!dialogs.informed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return form;
}

// The window's own copy after the first key (taken between events, written behind), then the
// copy taken whole as at a signal or logout, and written.
void MeasureCopies(MainWindow& form, QPlainTextEdit& page, const Places& places) {
    QElapsedTimer clock;
    {
        const StallMeter stalls;
        page.moveCursor(QTextCursor::End);
        clock.start();
        Type(&page, 'a');
        while (!HasCopy(places.recoveryFolder)) {
            Wait(5);
        }
        Row("first copy written, after the key", Milliseconds(clock), "about 1 s + the write");
        Row("longest stall meanwhile", stalls.Longest(), "< 100 ms");
    }
    RecoveryCopy copy(
        places, *form.findChild<QPlainTextEdit*>("input"), page, [](RecoveredPage&) {},
        [] { return false; });
    clock.restart();
    copy.Snapshot();
    Row("snapshot taken whole (signal, logout)", Milliseconds(clock), "only at the end");
    Type(&page, 'a');
    clock.restart();
    copy.Snapshot();
    Row("the same after a key", Milliseconds(clock), "only at the end");

    const auto slot = RecoverySlot::Make(places.recoveryFolder);
    const RecoverySnapshot snapshot = copy.Snapshot();
    clock.restart();
    slot->Write(snapshot);
    Row("write the copy (worker's thread)", Milliseconds(clock), "in the background");
    slot->Remove();
}

double ThreadCpuMs() {
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

// The base of a copy of parts, as the worker keeps it of the file a page was made of: copied by
// the kernel, synced, its checksum read back. What a first copy after an edit costs beside the
// few blocks edited, against taking and writing the whole page.
void MeasureBase(const QString& textFile, const Places& places) {
    const std::string file = textFile.toStdString();
    MakeRecoveryFolder(places.recoveryFolder);
    const std::string base = (places.recoveryFolder + "bench.base").toStdString();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ThreadCpuMs();
    const std::optional<PageBase> kept = KeepBase({file, *StampAt(file), 0, 0}, base);
    const double cpuMs = ThreadCpuMs() - cpuBefore;
    Row(kept ? "base kept of the 50 MB file (worker's thread)" : "base NOT kept",
        Milliseconds(clock), "in the background");
    Row("  of which CPU", cpuMs, "");
    ::unlink(base.c_str());
}

// Typing for 25 s, a key every 50 ms: two or three copies are written meanwhile.
void MeasureTyping(QPlainTextEdit& page) {
    StallMeter stalls;
    QElapsedTimer typing;
    typing.start();
    QElapsedTimer clock;
    double longestKey = 0;
    while (typing.elapsed() < 25000) {
        clock.start();
        Type(&page, 'b');
        longestKey = std::max(longestKey, Milliseconds(clock));
        stalls.Skip();
        Wait(50);
    }
    Row("longest stall while typing 25 s, keys left out", stalls.Longest(), "< 100 ms");
    Row("longest keystroke meanwhile (the pane's own)", longestKey, "");
}

// The next start: the copy left is offered and recovered into the window.
void MeasureRecovery(Dialogs& dialogs, Shell& shell, const Places& places, double loadMs) {
    WindowSet windows(dialogs, shell, places);
    MainWindow& form = windows.Open({});
    QCoreApplication::processEvents();
    auto* page = form.findChild<QPlainTextEdit*>("output");
    const StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    windows.OfferRecovery(true);
    while (!page->document()->isModified()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    const double recoverMs = Milliseconds(clock);
    Row("recover at start, page in the pane", recoverMs, "");
    Row("loading the page from its file", loadMs, "");
    std::printf("%-44s | %10.2f x  | <= 1.2 x\n", "recover / load", recoverMs / loadMs);
    Row("longest stall while recovering", stalls.Longest(), "< 100 ms");
    // The panes may still be filling: the window stops that first, as at a signal.
    form.EndWithoutAsking();
}

int Run() {
    QTemporaryDir folder;
    const QString base = folder.path();
    const QString pageFile = base + "/page.htm";
    {
        QFile file(pageFile);
        file.open(QIODevice::WriteOnly);
        const std::string bytes = Prose(50 << 20);
        file.write(bytes.data(), qint64(bytes.size()));
    }
    BenchDialogs dialogs;
    dialogs.cancellableAnswer = Answer::Yes;
    NoShell shell;
    Places places{base + "/scribolt", base + "/scribolt.ini", base + "/",
                  base + "/",         base + "/state/",       {}};

    // Loading the page from its file, as the measure recovering is held to.
    double loadMs = 0;
    {
        WindowSet windows(dialogs, shell, places);
        QElapsedTimer clock;
        clock.start();
        MainWindow* form = WaitForPage(windows, (windows.Open({pageFile}), dialogs));
        loadMs = Milliseconds(clock);
        auto* page = form->findChild<QPlainTextEdit*>("output");
        MeasureCopies(*form, *page, places);
        MeasureTyping(*page);
        form->EndWithoutAsking();
    }
    MeasureRecovery(dialogs, shell, places, loadMs);
    MeasureBase(pageFile, places);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MapLargeBlocksApart();  // as the program starts
    QApplication application(argc, argv);
    return Run();
}
