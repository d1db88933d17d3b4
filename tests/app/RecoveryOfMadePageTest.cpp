// SPDX-License-Identifier: GPL-3.0-or-later
// A page made at start from a text file, left as it was made, is made again from the file at the
// next start: it needs no recovery copy until a pane is edited, or the file changes. Once edited,
// its copy holds the parts edited beside a copy of the file's bytes, its base, and gives the
// exact page back even when the file is changed or gone; a damaged base is refused.

#include <sys/stat.h>
#include <time.h>

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/FileStamp.h"
#include "app/window/RecoveryCopy.h"
#include "convert/AtomicFile.h"
#include "convert/FileError.h"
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

// Short lines only: the panes hold the made texts unit for unit.
std::string NotesOfShortLines() {
    std::string text = "Notes\r\n\r\n";
    for (int i = 0; i < 3000; ++i) {
        text += "Line " + std::to_string(i) + " of the notes, caf\xE9 and all.\r\n";
    }
    return text;
}

constexpr std::string_view kCopyOfParts = "Scribolt recovery copy 2\n";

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

    // Types at `at` (a share of the pane's text) in the pane named `pane`.
    static void TypeAt(MainWindow& form, const char* pane, double at) {
        QPlainTextEdit* edit = Pane(form, pane);
        QTextCursor caret(edit->document());
        caret.setPosition(int(at * (edit->document()->characterCount() - 1)));
        edit->setTextCursor(caret);
        QTest::keyClicks(edit, "Typed ");
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
        QCoreApplication::sendEvent(edit, &accented);
    }

    // The one copy in the folder, its path without the suffix.
    std::string CopyStem() const {
        const QStringList copies = Copies();
        EXPECT_EQ(copies.size(), 1);
        const std::string copy = Local(places_.recoveryFolder + copies.value(0));
        return copy.substr(0, copy.size() - std::string_view(".recovery").size());
    }
    // Waits for a copy of parts, its base beside it.
    bool WaitForCopyOfParts() const {
        return WaitForCopies(1) && QTest::qWaitFor([&] {
                   return ReadFile(QString::fromStdString(CopyStem() + ".recovery"))
                              .starts_with(kCopyOfParts) &&
                          QFileInfo::exists(QString::fromStdString(CopyStem() + ".base"));
               });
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
// the long line too, which the panes hold as several blocks. It holds the parts edited beside a
// base.
TEST_F(MadePageTest, EditedPageComesBackExact) {
    struct Case {
        const char* name;
        const char* pane;
        double at;  // of the pane's text
    };
    const Case cases[] = {
        {"source, start", "input", 0},   {"source, middle", "input", 0.5},
        {"source, end", "input", 1},     {"page, start", "output", 0},
        {"page, middle", "output", 0.5}, {"page, end", "output", 1},
    };
    struct Text {
        const char* name;
        std::string bytes;
    };
    const Text texts[] = {{"short lines", NotesOfShortLines()},
                          {"a long line", NotesWithLongLine()}};
    for (const Text& text : texts) {
        const QString file = WriteSettledFiles({QString(text.name) + ".txt"}, text.bytes)[0];
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(text.name) + ", " + each.name);
            places_.recoveryFolder = Path(QString(text.name) + each.name) + "/state/";
            auto form = StartOn(file);
            TypeAt(*form, each.pane, each.at);
            const std::string source = InputText(*form);
            const std::string page = OutputText(*form);
            ASSERT_TRUE(WaitForCopies(1));
            const std::string copy = ReadFile(QString::fromStdString(CopyStem() + ".recovery"));
            EXPECT_TRUE(copy.starts_with(kCopyOfParts));
            // A block of the long line is at most 8,192 characters.
            EXPECT_LT(copy.size(), 10'000u) << "more than the blocks edited";

            WindowSet windows(dialogs_, shell_, places_);
            const MainWindow* recovered = CrashAndRecover(std::move(form), windows);
            ASSERT_NE(recovered, nullptr);
            EXPECT_EQ(InputText(*recovered), source);
            EXPECT_EQ(OutputText(*recovered), page);
        }
    }
}

// What becomes of the page's file on disk, in a row of a table.
struct FileChange {
    const char* name;
    void (*change)(const std::string& path);
};

void WriteOverInPlace(const std::string& path) {
    QFile file(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("Other");
}

// A copy of parts gives the exact page back from its base, whatever became of the file since.
TEST_F(MadePageTest, CopyOfPartsOutlivesItsFile) {
    const FileChange cases[] = {
        {"written over in place", WriteOverInPlace},
        {"cut short", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 7), 0); }},
        {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
    };
    const std::string text = NotesOfShortLines();
    QStringList names;
    for (const FileChange& each : cases) {
        names << QString(each.name) + ".txt";
    }
    const std::vector<QString> files = WriteSettledFiles(names, text);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        places_.recoveryFolder = Path(cases[i].name) + "/state/";
        auto form = StartOn(files[i]);
        TypeAt(*form, "output", 0.5);
        TypeAt(*form, "input", 0.2);
        const std::string source = InputText(*form);
        const std::string page = OutputText(*form);
        ASSERT_TRUE(WaitForCopyOfParts());
        form.reset();
        cases[i].change(Local(files[i]));

        WindowSet windows(dialogs_, shell_, places_);
        ASSERT_TRUE(RecoverWithYes(windows));
        const MainWindow& recovered = *windows.windows()[0];
        EXPECT_EQ(InputText(recovered), source);
        EXPECT_EQ(OutputText(recovered), page);
    }
}

// A base that is not the one its copy names is never applied: the next start says so, the panes
// stay empty, and the copy stays for a later start.
TEST_F(MadePageTest, ADamagedBaseIsRefused) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& base);
    };
    const Case cases[] = {
        {"a byte changed",
         [](const std::string& base) {
             QFile file(QFile::decodeName(base.c_str()));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(file.size() / 2);
             file.write("#");
         }},
        {"cut short",
         [](const std::string& base) { ASSERT_EQ(::truncate(base.c_str(), 1000), 0); }},
        {"removed", [](const std::string& base) { ASSERT_EQ(::unlink(base.c_str()), 0); }},
    };
    const QString file = WriteSettledFiles({"notes.txt"}, NotesOfShortLines())[0];
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        places_.recoveryFolder = Path(each.name) + "/state/";
        dialogs_.shown.clear();
        auto form = StartOn(file);
        TypeAt(*form, "output", 0.5);
        ASSERT_TRUE(WaitForCopyOfParts());
        const std::string stem = CopyStem();
        form.reset();
        each.damage(stem + ".base");

        WindowSet windows(dialogs_, shell_, places_);
        windows.Open({});
        dialogs_.cancellableAnswers = {Answer::Yes};
        windows.OfferRecovery(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Texts(Kind::Error).isEmpty(); }));
        const QString error = dialogs_.Texts(Kind::Error).constFirst();
        EXPECT_TRUE(error.contains("missing or damaged")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromStdString(stem + ".base"))) << error.toStdString();
        const MainWindow& window = *windows.windows()[0];
        EXPECT_EQ(OutputText(window), "");
        EXPECT_FALSE(OutputModified(window));
        EXPECT_EQ(Copies().size(), 1) << "the copy was not left for a later start";
    }
}

// A file that changes between the first key and the copy gives no base: the copy is written
// whole, and holds the page exactly.
TEST_F(MadePageTest, FileChangedBeforeTheBaseIsKeptGivesAWholeCopy) {
    const QString file = WriteSettledFiles({"notes.txt"}, NotesOfShortLines())[0];
    auto form = StartOn(file);
    TypeAt(*form, "output", 0.5);
    // Before the copy is taken, a second after the key: its base can no longer be kept.
    QFile changed(file);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    changed.write("Other");
    changed.close();
    const std::string page = OutputText(*form);
    ASSERT_TRUE(WaitForCopies(1));
    EXPECT_FALSE(ReadFile(places_.recoveryFolder + Copies().value(0)).starts_with(kCopyOfParts));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(CopyStem() + ".base")));

    WindowSet windows(dialogs_, shell_, places_);
    const MainWindow* recovered = CrashAndRecover(std::move(form), windows);
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(OutputText(*recovered), page);
}

// A signal after an edit writes the copy whole, at once: nothing waits for a base then.
TEST_F(MadePageTest, SignalAfterAnEditKeepsTheWholePage) {
    const std::string text = NotesOfShortLines();
    const QString file = WriteSettledFiles({"notes.txt"}, text)[0];
    for (const bool copiedBefore : {false, true}) {
        SCOPED_TRACE(copiedBefore ? "after a copy of parts" : "before any copy");
        places_.recoveryFolder = Path(copiedBefore ? "after" : "before") + "/state/";
        auto form = StartOn(file);
        TypeAt(*form, "output", 1);
        if (copiedBefore) {
            ASSERT_TRUE(WaitForCopyOfParts());
        }
        const std::string page = OutputText(*form);
        EndBySignal(std::move(form));
        const auto left = RecoverySlot::FindLeft(places_.recoveryFolder);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_FALSE(
            ReadFile(QString::fromStdString(left[0]->copyPath())).starts_with(kCopyOfParts));
        EXPECT_EQ(Windows1252TextOf(left[0]->Read().page), page);
        EXPECT_EQ(Windows1252TextOf(left[0]->Read().source), text);
    }
}

// A copy as earlier versions wrote it, the texts whole, is still read; one of parts whose part
// lies outside the made text is refused.
TEST_F(MadePageTest, CopiesOfEitherVersionAreRead) {
    ASSERT_TRUE(MakeRecoveryFolder(places_.recoveryFolder));
    const std::string older = Local(places_.recoveryFolder + "window-older1.recovery");
    SaveOptions options;
    options.newFileMode = 0600;
    WriteFileAtomically(older,
                        "Scribolt recovery copy 1\nformat 1 1 2\nfile 9\n/notes.mm\n"
                        "source 6\nNotes\n\npage 12\n<p>Caf\xC3\xA9</p>\nend\n",
                        options);
    auto left = RecoverySlot::FindLeft(places_.recoveryFolder);
    ASSERT_EQ(left.size(), 1u);
    const RecoveredPage read = left[0]->Read();
    EXPECT_EQ(read.source, "Notes\n");
    EXPECT_EQ(read.page, QString::fromUtf8("<p>Caf\u00e9</p>"));
    EXPECT_EQ(read.pageFile, "/notes.mm");
    EXPECT_FALSE(read.truncated);
    left[0]->Remove();

    const QString file = WriteSettledFiles({"notes.txt"}, NotesOfShortLines())[0];
    auto form = StartOn(file);
    TypeAt(*form, "output", 0.5);
    ASSERT_TRUE(WaitForCopyOfParts());
    const std::string copy = CopyStem() + ".recovery";
    form.reset();
    std::string bytes = ReadFile(QString::fromStdString(copy));
    const std::size_t made = bytes.rfind("\nmade ");
    ASSERT_NE(made, std::string::npos);
    bytes.insert(made + 7, "9");
    WriteFileAtomically(copy, bytes, options);
    left = RecoverySlot::FindLeft(places_.recoveryFolder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_THROW(left[0]->Read(), FileError);
}

// A file that changes on disk no longer gives the page again: a copy of it is written at once,
// and the page comes back as it was made.
TEST_F(MadePageTest, FileChangedOnDiskLeavesACopyOfThePage) {
    const FileChange cases[] = {
        {"written over in place", WriteOverInPlace},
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
    for (const FileChange& each : cases) {
        names << QString(each.name) + ".txt";
    }
    const std::vector<QString> files = WriteSettledFiles(names, text);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FileChange& each = cases[i];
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
