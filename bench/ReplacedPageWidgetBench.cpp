// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping a replaced 50 MB page for Undo costs: the memory the window holds once a small
// page has replaced the large edited one, kept against not kept (the kept-page limit set to
// nothing and the question answered Yes), and how long Undo, which swaps the pages back,
// holds the window. Each way runs in a process of its own, so that one's freed memory does not
// blur the other's.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/ReplacedPage.h"
#include "app/window/RunWindow.h"
#include "app/window/Shell.h"
#include "app/window/WindowSet.h"

namespace {

using namespace scribolt;

// Run without arguments, the program starts itself twice through popen, reads one line of figures
// from each child and prints the table; with one argument it is such a child. The child's
// RunOneWay writes the page file, opens a real window on it and drives it with clicks and key
// events, while the stub dialogs and shell answer without a person. The count that Information
// raises tells it that the load is over. The printf that ends RunOneWay and the fscanf in InChild
// must keep the same eight fields in the same order.
class BenchDialogs final : public Dialogs {
public:
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    bool Question(QWidget*, const QString&, bool) override { return true; }
    Answer QuestionWithCancel(QWidget*, const QString&) override { return Answer::No; }
    void Information(QWidget*, const QString&) override { ++informed; }
    void Warning(QWidget*, const QString&) override {}
    void Notice(QWidget*, const QString& text) override {
        // Goes to stderr, because the parent parses the child's stdout as figures.
        std::fprintf(stderr, "notice: %s\n", qPrintable(text));
    }
    void Error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    bool Print(QWidget*, QPrinter&) override { return false; }
    void Beep() override {}
    int informed = 0;
};

class NoShell final : public Shell {
public:
    void Open(const QUrl&, QObject*, std::function<void()>) override {}
};

// The length is tested before each added line, so the result has at least `bytes` bytes before its
// closing tags. The text is ASCII, one byte a character, which the wait for Undo and the cost per
// character rely on.
std::string LargePage(std::size_t bytes) {
    std::string page = "<html><head><title>A Chronicle</title></head><body>\n";
    for (std::size_t i = 0; page.size() < bytes; ++i) {
        page += "<p>The river ran high that spring, and the mill stood idle for weeks.</p>\n";
    }
    return page + "</body></html>\n";
}

// The resident memory of this process, in megabytes.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the six characters of "VmRSS:"; atof passes over the blanks and stops at the
            // unit. The kernel gives kilobytes, so "VmRSS: 204800 kB" becomes 200.
            return std::atof(line.c_str() + 6) / 1024;
        }
    }
    return 0;
}

// Lets the event loop run for a while; gives the longest turn it took, the longest time the
// window did not answer.
qint64 Settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer turn;
    qint64 longest = 0;
    while (clock.elapsed() < milliseconds) {
        turn.start();
        // The 50 ms limit keeps a stream of events from merging into one long turn, but it cannot
        // interrupt a handler, so a turn well above 50 points to one that blocked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        longest = std::max(longest, turn.elapsed());
    }
    return longest;
}

// One way, in this process: prints the memory after the replacement and Undo's figures.
int RunOneWay(bool keep) {
    QTemporaryDir folder;
    const QString pageFile = folder.filePath("page.htm");
    {
        // The block closes the file and releases the string before the window opens, so the page
        // is complete on disk and the string stays out of the memory figures.
        QFile file(pageFile);
        const std::string bytes = LargePage(50 << 20);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            // Nothing has been printed yet, so the parent finds no figures and says so.
            return 1;
        }
    }
    // Declared before the window set that is handed both, so they are destroyed after it.
    BenchDialogs dialogs;
    NoShell shell;
    const QString base = folder.path();
    const Places places{base + "/scribolt", base + "/scribolt.ini", base + "/",
                        base + "/",         base + "/state/",       {}};
    WindowSet windows(dialogs, shell, places);
    MainWindow& window = windows.Open({pageFile});
    while (dialogs.informed == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    auto* page = window.findChild<QPlainTextEdit*>("output");
    if (!keep) {
        window.findChild<ReplacedPage*>("replacedPage")->SetKeepLimit(0);
    }
    page->moveCursor(QTextCursor::End);
    // Sent straight to the pane, so the key needs no focus.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(page, &key);
    // Work that the key left to later events gets half a second to finish before the memory is
    // read.
    Settle(500);
    const double edited = ResidentMegabytes();

    window.findChild<QPlainTextEdit*>("input")->setPlainText("A small page now.");
    QElapsedTimer clickClock;
    clickClock.start();
    window.findChild<QPushButton*>("Button1")->click();
    // Covers only what runs inside click() itself; work put off to later events shows in
    // replaceStall.
    const qint64 clickMs = clickClock.elapsed();
    // The replaced page is taken as text, or freed, between events.
    const qint64 replaceStall = Settle(3000);
    const double replaced = ResidentMegabytes();

    // These three stay 0 when the page is not kept, and are printed all the same so that the line
    // has its eight fields.
    double undoMs = 0;
    double backMs = 0;
    qint64 longestStall = 0;
    if (keep) {
        // The longest turn of the event loop is the longest time the window does not answer.
        QElapsedTimer turn;
        QElapsedTimer clock;
        clock.start();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(page, &undo);
        undoMs = double(clock.nsecsElapsed()) / 1e6;
        auto* cancel = window.findChild<QPushButton*>("cancel");
        // Both must hold before Undo counts as done: the cancel button is hidden and the document
        // has at least 50 << 20 = 52428800 characters, a length the small page cannot reach.
        while (!cancel->isHidden() || page->document()->characterCount() < (50 << 20)) {
            if (clock.elapsed() > 60000) {
                std::fprintf(stderr, "Undo did not bring the large page back\n");
                return 1;
            }
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestStall = std::max(longestStall, turn.elapsed());
        }
        // The clock has run since before the key was sent, so this includes undoMs; longestStall
        // does not.
        backMs = double(clock.nsecsElapsed()) / 1e6;
    }
    window.EndWithoutAsking();
    std::printf("%s %.0f %.0f %.1f %.0f %lld %lld %lld\n", keep ? "kept" : "freed", edited,
                replaced, undoMs, backMs, static_cast<long long>(longestStall),
                static_cast<long long>(clickMs), static_cast<long long>(replaceStall));
    return 0;
}

// Memory is in megabytes, times in milliseconds. A field the child did not deliver keeps its 0.
struct Figures {
    double edited = 0;
    double replaced = 0;
    double undoMs = 0;
    double backMs = 0;
    long long longestStall = 0;
    long long clickMs = 0;
    long long replaceStall = 0;
};

Figures InChild(const char* program, const char* way) {
    const std::string command = std::string(program) + " " + way;
    Figures figures;
    if (FILE* child = ::popen(command.c_str(), "r")) {
        // Fifteen characters and the closing null fill `name`, which is read only to step over the
        // first word; it counts as one of the eight matches.
        char name[16] = {};
        if (std::fscanf(child, "%15s %lf %lf %lf %lf %lld %lld %lld", name, &figures.edited,
                        &figures.replaced, &figures.undoMs, &figures.backMs, &figures.longestStall,
                        &figures.clickMs, &figures.replaceStall) != 8) {
            std::fprintf(stderr, "%s gave no figures\n", way);
        }
        ::pclose(child);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication chooses its platform; the children also inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2) {
        MapLargeBlocksApart();  // as the program starts
        QApplication application(argc, argv);
        // Any argument other than --keep selects the run that frees the page.
        return RunOneWay(std::string(argv[1]) == "--keep");
    }
    // pclose waits for the child to end, so the two runs follow each other and do not compete for
    // memory or processor.
    const Figures kept = InChild(argv[0], "--keep");
    const Figures freed = InChild(argv[0], "--free");
    std::printf("%-44s | %10s\n", "50 MB page, edited, then replaced", "resident");
    std::printf("%-44s | %7.0f MB\n", "edited page shown", kept.edited);
    std::printf("%-44s | %7.0f MB\n", "replaced, kept for Undo", kept.replaced);
    std::printf("%-44s | %7.0f MB\n", "replaced, not kept (freed)", freed.replaced);
    // The extra megabytes are spread over the page's 52428800 characters: 100 MB more would print
    // as 2.0 bytes a character.
    std::printf("%-44s | %7.0f MB  (%.1f bytes a character)\n", "cost of keeping",
                kept.replaced - freed.replaced,
                (kept.replaced - freed.replaced) * 1024 * 1024 / double(50 << 20));
    std::printf("%-44s | %7lld ms (kept), %lld ms (freed)\n", "Make Web Page: the click itself",
                kept.clickMs, freed.clickMs);
    std::printf("%-44s | %7lld ms (kept), %lld ms (freed)\n", "then the longest stall in 3 s",
                kept.replaceStall, freed.replaceStall);
    std::printf("%-44s | %7.1f ms\n", "Undo: the key itself", kept.undoMs);
    std::printf("%-44s | %7.0f ms\n", "Undo: the page back in the pane", kept.backMs);
    std::printf("%-44s | %7lld ms  (goal < 100 ms)\n", "Undo: longest stall meanwhile",
                kept.longestStall);
    return 0;
}
