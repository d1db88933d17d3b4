// SPDX-License-Identifier: GPL-3.0-or-later
// The window meeting what the disk and memory refuse: saves whose system calls fail (a full
// disk, a failed sync, a short write), files larger than it can hold, and allocation failures.
// Each ends in a message in the window's words, with the page kept, and the window goes on.

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <new>

#include "app/window/ErrorMessage.h"
#include "app/window/Settings.h"
#include "convert/FileCalls.h"
#include "convert/MemoryLimit.h"
#include "tests/app/ReportedFailures.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/RowName.h"

namespace scribolt::testing {
namespace {

struct WindowFaultCase {
    const char* name;
    bool linked;  // the page has a second name, so the save writes into the file itself
    std::vector<Fault> faults;
    bool keptCopy;       // the message names the complete page kept beside the file
    bool oldPageIntact;  // else the name holds the whole new page

    friend void PrintTo(const WindowFaultCase& row, std::ostream* os) { *os << row.name; }
};

class WindowSaveMeetsAFault : public WindowTest,
                              public ::testing::WithParamInterface<WindowFaultCase> {};

TEST_P(WindowSaveMeetsAFault, ShowsTheErrorAndKeepsThePageUnsaved) {
    const WindowFaultCase& row = GetParam();
    const auto form = Start();
    Show(*form);
    Pane(*form, "input")->setPlainText("Saved.");
    Button(*form, "Button1")->click();
    const std::string page = OutputText(*form);
    const QString path = WriteFile("page.htm", "old page");
    if (row.linked) {
        ASSERT_EQ(::link(QFile::encodeName(path), QFile::encodeName(Path("other.htm"))), 0);
    }
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    dialogs_.fileAnswers = {path};
    dialogs_.questionAnswers = {true};
    {
        const PlannedFaults faults(row.faults);
        Button(*form, "SaveB")->click();
    }
    const QString kept = path + ".scribolt-new";
    EXPECT_EQ(dialogs_.Texts(Kind::Error),
              QStringList{"Unable to write to " + path +
                          (row.keptCopy ? "; the new content is kept in " + kept : "")});
    EXPECT_TRUE(OutputModified(*form)) << "the page is not saved";
    EXPECT_EQ(ReadFile(path), row.oldPageIntact ? "old page" : page);
    QStringList after = before;
    if (row.keptCopy) {
        after << "page.htm.scribolt-new";
        EXPECT_EQ(ReadFile(kept), page);
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), after);

    // The window goes on: the next save, without a fault, writes the page.
    dialogs_.fileAnswers = {path};
    dialogs_.questionAnswers = {true};
    Button(*form, "SaveB")->click();
    EXPECT_EQ(ReadFile(path), page);
    EXPECT_FALSE(OutputModified(*form));
}

INSTANTIATE_TEST_SUITE_P(
    , WindowSaveMeetsAFault,
    ::testing::Values(
        WindowFaultCase{"sync_of_the_new_page", false, {{FileCall::SyncFile, EIO}}, false, true},
        WindowFaultCase{"sync_of_the_folder", false, {{FileCall::SyncFolder, EIO}}, false, false},
        WindowFaultCase{"short_write_then_full_disk",
                        false,
                        {{FileCall::Write, 0, 1}, {FileCall::Write, ENOSPC, 2}},
                        false,
                        true},
        WindowFaultCase{"in_place_full_disk",
                        true,
                        {{FileCall::Write, ENOSPC, 1, 1, FileCall::Reserve}},
                        true,
                        true}),
    RowName());

// A save cut short in the file itself left the complete page beside it. Each time that page
// comes back into a window, named at start or dropped, the window names the kept page in a box
// that does not wait, and the page opens as usual.
TEST_F(WindowTest, KeptPageOfAnInterruptedSaveIsNamedWhenThePageComesBack) {
    const QString path = WriteFile("page.htm", "old page");
    ASSERT_EQ(::link(QFile::encodeName(path), QFile::encodeName(Path("other.htm"))), 0);
    {
        const auto form = Start();
        Show(*form);
        Pane(*form, "input")->setPlainText("Saved.");
        Button(*form, "Button1")->click();
        dialogs_.fileAnswers = {path};
        dialogs_.questionAnswers = {true};
        const PlannedFaults faults({{FileCall::Write, ENOSPC, 1, 1, FileCall::Reserve}});
        Button(*form, "SaveB")->click();
    }
    const QString kept = path + ".scribolt-new";
    ASSERT_TRUE(QFile::exists(kept));
    const QStringList named{"An interrupted save of " + path + " left its complete page in:\n" +
                            kept};

    dialogs_.shown.clear();
    const auto started = Start({path});
    Show(*started);
    EXPECT_EQ(dialogs_.Texts(Kind::Notice), named) << "named at start";
    EXPECT_EQ(OutputText(*started), "old page");

    dialogs_.shown.clear();
    const auto dropped = Start();
    Show(*dropped);
    DropFiles(Pane(*dropped, "output"), {path});
    EXPECT_EQ(dialogs_.Texts(Kind::Notice), named) << "dropped";
    EXPECT_EQ(OutputText(*dropped), "old page");

    QFile::remove(kept);
    dialogs_.shown.clear();
    const auto after = Start({path});
    Show(*after);
    EXPECT_TRUE(dialogs_.Texts(Kind::Notice).isEmpty()) << "no kept page, no word";
}

class WindowMemory : public WindowTest {};

// A 2 GB file (sparse: it takes no room on the disk) is refused before a byte of it is read,
// with its size and the limit, and the source pane keeps its text.
TEST_F(WindowMemory, FileTooLargeIsRefusedBeforeReadingAndTheWindowGoesOn) {
    const auto form = Start();
    Show(*form);
    Pane(*form, "input")->setPlainText("mine");
    const QString path = Path("huge.txt");
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(2048) << 20));
    }
    dialogs_.fileAnswers = {path};
    Button(*form, "OpenF")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Texts(Kind::Error).isEmpty(); }, 60000));
    const quint64 limit = LargestFileToOpen() >> 20;
    EXPECT_EQ(
        dialogs_.Texts(Kind::Error),
        QStringList{
            QString("%1 is too large to open (2048 MB; the limit is %2 MB)").arg(path).arg(limit)});
    EXPECT_LE(limit, 1024u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(*form, "cancel")->isHidden(); }, 60000));
    EXPECT_EQ(InputText(*form), "mine");

    // A smaller file still opens.
    dialogs_.fileAnswers = {WriteFile("small.txt", "small\n")};
    Button(*form, "OpenF")->click();
    EXPECT_EQ(InputText(*form), "small\r\n");
}

// The setting lowers (or raises) the limit the machine's memory gives.
TEST_F(WindowMemory, LargestFileComesFromTheSetting) {
    const QString settings = Path("scribolt.ini");
    EXPECT_EQ(ReadLargestFileSetting(settings), 0u) << "no file: the machine's memory decides";
    WriteFile("scribolt.ini", "[limits]\nlargestFileMB=3\n");
    EXPECT_EQ(ReadLargestFileSetting(settings), 3u << 20);
    WriteFile("scribolt.ini", "[limits]\nlargestFileMB=much\n");
    EXPECT_EQ(ReadLargestFileSetting(settings), 0u);

    SetLargestFileToOpen(1 << 20);
    const auto form = Start();
    const QString path = WriteFile("two.txt", std::string(2 << 20, 'x'));
    dialogs_.fileAnswers = {path};
    Button(*form, "OpenF")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Texts(Kind::Error).isEmpty(); }, 60000));
    SetLargestFileToOpen(0);
    EXPECT_EQ(dialogs_.Texts(Kind::Error),
              QStringList{path + " is too large to open (2 MB; the limit is 1 MB)"});
}

// What the user reads when memory runs out, in place of the library's "std::bad_alloc".
TEST(AllocationFailure, IsSaidInTheWindowsWords) {
    EXPECT_EQ(ErrorMessage(std::bad_alloc()), "There is not enough memory to finish this work.");
    EXPECT_EQ(ErrorMessage(std::length_error("basic_string::_M_create")),
              "There is not enough memory to finish this work.");
}

// An event handler that runs out of memory outside the window's own guards ends alone: the
// application reports it once the event loop turns, and events go on being handled.
TEST_F(WindowMemory, AllocationFailureInAnEventHandlerEndsOnlyThatHandler) {
    const auto form = Start();
    Show(*form);
    QTimer::singleShot(0, form.get(), [] { throw std::bad_alloc(); });
    ASSERT_TRUE(QTest::qWaitFor([] { return !ReportedFailures().isEmpty(); }, 10000));
    EXPECT_EQ(ReportedFailures(), QStringList{"There is not enough memory to finish this work."});
    ReportedFailures().clear();

    Pane(*form, "input")->setPlainText("still here");
    Button(*form, "Button1")->click();
    EXPECT_NE(OutputText(*form).find("still here"), std::string::npos);
}

}  // namespace
}  // namespace scribolt::testing
