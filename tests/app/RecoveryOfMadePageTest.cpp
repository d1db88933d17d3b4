// SPDX-License-Identifier: GPL-3.0-or-later
// A page made at start from a text file, left as it was made, is made again from the file at the
// next start: it needs no recovery copy until a pane is edited, or the file changes.

#include <sys/stat.h>
#include <time.h>

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <iterator>
#include <string>
#include <vector>

#include "app/window/FileStamp.h"
#include "app/window/RecoveryCopy.h"
#include "convert/WebPage.h"
#include "tests/app/RecoveryFixture.h"

namespace scribolt::testing {
namespace {

// Short lines, then a line long enough to be held as several blocks, then short lines again.
std::string NotesWithLongLine() {
    std::string text = "Notes\r\n\r\nThe first paragraph, caf\xE9 and all.\r\n";
    for (int i = 0; i < 1500; ++i) {
        text += "word" + std::to_string(i) + " ";
    }
    return text + "\r\n\r\nThe last paragraph.\r\n";
}

class MadePageTest : public RecoveryTest {
protected:
    // Text files whose times lie well in the past, as files not written at this moment have
    // them: only such a file is told apart from its later versions by its times.
    std::vector<QString> WriteSettledFiles(const QStringList& names, const std::string& bytes) {
        std::vector<QString> paths;
        for (const QString& name : names) {
            paths.push_back(WriteFile(name, bytes));
        }
        const std::optional<FileStamp> last = StampAt(Local(paths.back()));
        EXPECT_TRUE(last.has_value());
        while (last && !StampTellsLaterWrites(*last, NowNs())) {
            QTest::qWait(100);
        }
        return paths;
    }

    // A window started with `file`, its page made, and time for a copy to be written if one is.
    std::unique_ptr<MainWindow> StartOn(const QString& file) {
        auto form = Start({file});
        Show(*form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return OutputModified(*form); }));
        QTest::qWait(int(RecoveryCopy::kSettle.count()) + 1000);
        return form;
    }

    // Lets the window go as a crash does: its last copy stays, nothing is written at the end.
    // Then starts again, recovers that copy and gives the window that holds it.
    MainWindow* CrashAndRecover(std::unique_ptr<MainWindow> form, WindowSet& windows) {
        form.reset();
        return RecoverWithYes(windows) ? windows.windows()[0].get() : nullptr;
    }
};

TEST_F(MadePageTest, UneditedPageWritesNoCopyUntilAPaneIsEdited) {
    const std::string text = NotesWithLongLine();
    const QString file = WriteSettledFiles({"notes.txt"}, text)[0];
    auto form = StartOn(file);
    EXPECT_EQ(Copies(), QStringList()) << "the unedited page's copy was written";
    QTest::keyClicks(Pane(*form, "output"), "x");
    EXPECT_TRUE(WaitForCopies(1));
}

// A signal ends the watching of the file: the unedited page is copied then, as any unsaved page.
TEST_F(MadePageTest, SignalKeepsTheUneditedPage) {
    const std::string text = NotesWithLongLine();
    const QString file = WriteSettledFiles({"notes.txt"}, text)[0];
    auto form = StartOn(file);
    ASSERT_EQ(Copies(), QStringList());
    EndBySignal(std::move(form));
    const auto left = RecoverySlot::FindLeft(places_.recoveryFolder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Windows1252TextOf(left[0]->Read().page), MakeWebPage(text).page);
}

// After an edit the copy holds the exact page: at the start, middle or end of either pane, in
// the long line too, which the panes hold as several blocks.
TEST_F(MadePageTest, EditedPageComesBackExact) {
    struct Case {
        const char* name;
        const char* pane;
        double at;  // of the pane's text
    };
    const Case cases[] = {
        {"source, start", "input", 0},      {"source, long line", "input", 0.5},
        {"source, end", "input", 1},        {"page, start", "output", 0},
        {"page, long line", "output", 0.5}, {"page, end", "output", 1},
    };
    const QString file = WriteSettledFiles({"notes.txt"}, NotesWithLongLine())[0];
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        places_.recoveryFolder = Path(each.name) + "/state/";
        auto form = StartOn(file);
        QPlainTextEdit* pane = Pane(*form, each.pane);
        QTextCursor caret(pane->document());
        caret.setPosition(int(each.at * (pane->document()->characterCount() - 1)));
        pane->setTextCursor(caret);
        QTest::keyClicks(pane, "Typed ");
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
        QCoreApplication::sendEvent(pane, &accented);
        const std::string source = InputText(*form);
        const std::string page = OutputText(*form);
        ASSERT_TRUE(WaitForCopies(1));

        WindowSet windows(dialogs_, shell_, places_);
        const MainWindow* recovered = CrashAndRecover(std::move(form), windows);
        ASSERT_NE(recovered, nullptr);
        EXPECT_EQ(InputText(*recovered), source);
        EXPECT_EQ(OutputText(*recovered), page);
    }
}

// A file that changes on disk no longer gives the page again: a copy of it is written at once,
// and the page comes back as it was made.
TEST_F(MadePageTest, FileChangedOnDiskLeavesACopyOfThePage) {
    struct Case {
        const char* name;
        void (*change)(const std::string& path);
    };
    const Case cases[] = {
        {"written over in place",
         [](const std::string& path) {
             QFile file(QFile::decodeName(path.c_str()));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("Other");
         }},
        {"another file renamed over it",
         [](const std::string& path) {
             const std::string other = path + ".new";
             QFile file(QFile::decodeName(other.c_str()));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("Other text.\r\n");
             file.close();
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         }},
        {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
        {"its times set back",
         [](const std::string& path) {
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
    };
    const std::string text = NotesWithLongLine();
    QStringList names;
    for (const Case& each : cases) {
        names << QString(each.name) + ".txt";
    }
    const std::vector<QString> files = WriteSettledFiles(names, text);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& each = cases[i];
        const QString& file = files[i];
        SCOPED_TRACE(each.name);
        places_.recoveryFolder = Path(each.name) + "/state/";
        auto form = StartOn(file);
        ASSERT_EQ(Copies(), QStringList());
        each.change(Local(file));
        ASSERT_TRUE(WaitForCopies(1));

        WindowSet windows(dialogs_, shell_, places_);
        const MainWindow* recovered = CrashAndRecover(std::move(form), windows);
        ASSERT_NE(recovered, nullptr);
        EXPECT_EQ(InputText(*recovered), text);
        EXPECT_EQ(OutputText(*recovered), MakeWebPage(text).page);
    }
}

// A file dated ahead of the clock, or written a moment ago, may be written again without its
// times moving: its page is copied as an edited one is.
TEST_F(MadePageTest, FileWhoseTimesTellNothingIsCopied) {
    const QString file = WriteFile("notes.txt", "Notes.\r\n");
    const struct timespec ahead[2] = {{0, UTIME_OMIT}, {time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Local(file).c_str(), ahead, 0), 0);
    auto form = Start({file});
    EXPECT_TRUE(WaitForCopies(1));
}

}  // namespace
}  // namespace scribolt::testing
