// SPDX-License-Identifier: GPL-3.0-or-later
// When no recovery copy can be written: the window says so once, a signal keeps the page in a
// fallback place (the exit status says when none took it), and a failed copy never replaces a
// complete one. Signals the program's caller ignores stay ignored.

#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include "convert/WebPage.h"
#include "tests/app/RecoveryFixture.h"

namespace scribolt::testing {
namespace {

class RecoveryFailureTest : public RecoveryTest {
protected:
    // The recovery folder made unusable in each way a copy is refused.
    struct Unusable {
        const char* name;
        std::function<void(const QString& folder)> make;
        const char* said;
    };
    static std::vector<Unusable> UnusableFolders() {
        return {
            {"others may write in it",
             [](const QString& folder) {
                 QDir().mkpath(folder);
                 ::chmod(QFile::encodeName(folder).constData(), 0777);
             },
             "not private to you"},
            {"a dangling link",
             [](const QString& folder) {
                 QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).path());
                 EXPECT_EQ(
                     ::symlink("nowhere", QFile::encodeName(QDir::cleanPath(folder)).constData()),
                     0);
             },
             "missing"},
            {"a file in its path",
             [](const QString& folder) {
                 const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
                 QDir().mkpath(QFileInfo(parent).path());
                 QFile file(parent);
                 file.open(QIODevice::WriteOnly);
             },
             "missing"},
        };
    }

    // The files a fallback folder holds, by name.
    static QStringList FallbackCopies(const QString& folder) {
        return QDir(folder).entryList({"scribolt-recovery-*.recovery"}, QDir::Files);
    }
};

// The window says once, without waiting for an answer, that it cannot keep copies, and where.
TEST_F(RecoveryFailureTest, AFolderThatTakesNoCopyIsSaidOnce) {
    for (const Unusable& each : UnusableFolders()) {
        SCOPED_TRACE(each.name);
        places_.recoveryFolder = Path(QString("state-%1/scribolt/").arg(each.name));
        each.make(places_.recoveryFolder);
        dialogs_.shown.clear();
        auto form = StartWithPage("Typed.");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !dialogs_.Texts(Kind::Notice).isEmpty(); }, 15000));
        const QString notice = dialogs_.Texts(Kind::Notice)[0];
        EXPECT_TRUE(notice.contains(QDir::cleanPath(places_.recoveryFolder)))
            << notice.toStdString();
        EXPECT_TRUE(notice.contains(each.said)) << notice.toStdString();
        // More typing tries again, and says nothing more.
        QTest::keyClicks(Pane(*form, "output"), "more");
        QTest::qWait(2500);
        EXPECT_EQ(dialogs_.Texts(Kind::Notice).size(), 1);
        EXPECT_EQ(dialogs_.shown.size(), 1u);
        form->EndWithoutAsking();
    }
}

// At a signal the page goes to the first fallback place that takes it, as a private copy;
// only when none does is the page lost, and EndWithoutAsking says so.
TEST_F(RecoveryFailureTest, ASignalKeepsThePageInTheFirstFallbackThatTakesIt) {
    places_.recoveryFolder = Path("state/scribolt/");
    UnusableFolders()[0].make(places_.recoveryFolder);
    const QString runtime = Path("runtime");
    const QString home = Path("home");
    places_.recoveryFallbacks = {runtime, home};
    struct Case {
        const char* name;
        mode_t runtimeMode;  // 0: no runtime folder
        mode_t homeMode;
        QString keptIn;  // empty: lost
    };
    const Case cases[] = {
        {"in the runtime folder", 0700, 0700, runtime},
        {"without a runtime folder", 0, 0755, home},
        {"the runtime folder not the user's alone", 0777, 0700, home},
        {"no place takes it", 0777, 0777, ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QDir(runtime).removeRecursively();
        QDir(home).removeRecursively();
        if (each.runtimeMode != 0) {
            QDir().mkpath(runtime);
            ::chmod(Local(runtime).c_str(), each.runtimeMode);
        }
        QDir().mkpath(home);
        ::chmod(Local(home).c_str(), each.homeMode);
        auto form = StartWithPage("Kept somewhere.");
        EXPECT_EQ(form->EndWithoutAsking(), !each.keptIn.isEmpty());
        form.reset();
        for (const QString& folder : {runtime, home}) {
            const QStringList copies = FallbackCopies(folder);
            if (folder != each.keptIn) {
                EXPECT_EQ(copies, QStringList()) << folder.toStdString();
                continue;
            }
            ASSERT_EQ(copies.size(), 1);
            const QString copy = folder + "/" + copies[0];
            struct stat info {};
            ASSERT_EQ(::stat(Local(copy).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_NE(ReadFile(copy).find("Kept somewhere."), std::string::npos);
        }
    }
}

// A page kept in a fallback place stays there while the recovery folder takes no copy; once it
// does, the next start moves the page in and offers it.
TEST_F(RecoveryFailureTest, APageKeptInAFallbackIsOfferedOnceTheFolderTakesCopies) {
    places_.recoveryFolder = Path("state/scribolt/");
    UnusableFolders()[0].make(places_.recoveryFolder);
    const QString runtime = Path("runtime");
    QDir().mkpath(runtime);
    ::chmod(Local(runtime).c_str(), 0700);
    places_.recoveryFallbacks = {runtime};
    auto form = StartWithPage("Kept aside.");
    ASSERT_TRUE(form->EndWithoutAsking());
    form.reset();
    ASSERT_EQ(FallbackCopies(runtime).size(), 1);
    {
        WindowSet windows(dialogs_, shell_, places_);
        windows.Open({});
        windows.OfferRecovery(true);  // nothing to offer: no question is scripted
    }
    EXPECT_EQ(FallbackCopies(runtime).size(), 1);

    ::chmod(Local(places_.recoveryFolder).c_str(), 0700);
    WindowSet windows(dialogs_, shell_, places_);
    ASSERT_TRUE(RecoverWithYes(windows));
    const MainWindow& recovered = *windows.windows()[0];
    EXPECT_EQ(InputText(recovered), "Kept aside.");
    EXPECT_EQ(OutputText(recovered), MakeWebPage("Kept aside.").page);
    EXPECT_EQ(FallbackCopies(runtime), QStringList());
    EXPECT_EQ(Copies().size(), 1);
}

// A copy that fails half-way (here a file size limit, as a full disk does) leaves the copy before
// it whole, and a first copy that fails leaves no file: nothing for the next start to delete.
TEST_F(RecoveryFailureTest, AFailedCopyLeavesTheCopyBeforeItWhole) {
    ASSERT_TRUE(MakeRecoveryFolder(places_.recoveryFolder));
    const auto slot = RecoverySlot::Make(places_.recoveryFolder);
    ASSERT_TRUE(slot);
    RecoverySnapshot small;
    small.source = {"small"};
    small.page = {"page"};
    RecoverySnapshot large = small;
    large.page = {QByteArray(1 << 20, 'x')};
    // The write that fails runs in a child, so that the limit binds no other thread.
    const auto writeLimited = [&](const RecoverySnapshot& snapshot) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                slot->Write(snapshot);
            } catch (const std::exception&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        return ExitStatus(child);
    };
    EXPECT_EQ(writeLimited(large), 1) << "the copy was written whole";
    EXPECT_EQ(
        QDir(places_.recoveryFolder).entryList({"*.recovery", ".*"}, QDir::Files | QDir::Hidden),
        QStringList());
    slot->Write(small);
    const std::string before = ReadFile(QString::fromStdString(slot->copyPath()));
    EXPECT_EQ(writeLimited(large), 1);
    EXPECT_EQ(ReadFile(QString::fromStdString(slot->copyPath())), before);
    EXPECT_EQ(slot->Read().page, "page");
}

// --- The real program --------------------------------------------------------------------------

// The state folder takes no copy: SIGTERM keeps the page in the runtime folder, or the home
// folder, and names it on standard error; when neither takes it, the exit status is 1.
TEST_F(RecoveryFailureTest, ProgramEndedBySignalWithoutACopyKeepsThePageElsewhere) {
    const QString text = WriteFile("notes.txt", "Notes kept.\r\n");
    struct Case {
        const char* name;
        const char* unusable;  // among the folders of StartProgram
        const char* keptIn;    // nothing: lost
        int exitStatus;
    };
    const Case cases[] = {
        {"the runtime folder", "state", "runtime", 128 + SIGTERM},
        {"the home folder", "state runtime", "home", 128 + SIGTERM},
        {"nowhere", "state runtime home", nullptr, WindowSet::kPageLostExitStatus},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString home = Path(each.name);
        std::map<std::string, std::string> variables;
        for (const QString& folder : QString(each.unusable).split(' ')) {
            // A state folder others may write in, as in a planted attack; the other places are
            // files, not folders (Qt would make a missing runtime folder, or mend its rights).
            const QString place = home + "/unusable-" + folder;
            if (folder == "state") {
                QDir().mkpath(place + "/scribolt");
                ::chmod(Local(place).c_str(), 0777);
                ::chmod(Local(place + "/scribolt").c_str(), 0777);
            } else {
                QDir().mkpath(home);
                WriteFile(QString("%1/unusable-%2").arg(each.name, folder), "not a folder");
            }
            const char* variable = folder == "state"     ? "XDG_STATE_HOME"
                                   : folder == "runtime" ? "XDG_RUNTIME_DIR"
                                                         : "HOME";
            variables[variable] = Local(place);
        }
        const pid_t pid = StartProgram({home, text, variables});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Catches(pid, SIGTERM); }, 15000));
        ::kill(pid, SIGTERM);
        EXPECT_EQ(ExitStatus(pid), each.exitStatus);
        const QString errors = QString::fromStdString(ReadFile(home + "/stderr"));
        if (each.keptIn == nullptr) {
            EXPECT_TRUE(errors.contains("it is lost")) << errors.toStdString();
            continue;
        }
        const QString folder = home + "/" + each.keptIn;
        const QStringList copies = FallbackCopies(folder);
        ASSERT_EQ(copies.size(), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(folder + "/" + copies[0])) << errors.toStdString();
        EXPECT_NE(ReadFile(folder + "/" + copies[0]).find("Notes kept."), std::string::npos);
    }
}

// A program started with SIGHUP and SIGINT ignored (nohup, a background job) keeps running
// when they come; SIGTERM still keeps the page and ends it. Were either watched, it would end
// with 128 + its number, as the signals arrive in the order sent.
TEST_F(RecoveryFailureTest, SignalsTheCallerIgnoresStayIgnored) {
    const QString text = WriteFile("notes.txt", "Notes kept.\r\n");
    const QString home = Path("nohup");
    places_.recoveryFolder = home + "/state/scribolt/";
    const pid_t pid = StartProgram({home, text, {}, true});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForCopies(1));
    ASSERT_TRUE(Catches(pid, SIGTERM));
    EXPECT_FALSE(Catches(pid, SIGHUP));
    EXPECT_FALSE(Catches(pid, SIGINT));
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGINT);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ExitStatus(pid), 128 + SIGTERM);
    EXPECT_EQ(RecoverySlot::FindLeft(places_.recoveryFolder).size(), 1u);
}

}  // namespace
}  // namespace scribolt::testing
