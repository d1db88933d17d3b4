// SPDX-License-Identifier: GPL-3.0-or-later
// The copies the next start finds but must not offer (another user's, in a folder others may
// write, under a lock file that is no file), a copy cut short, and the sweep of lone lock files
// racing a living window.

#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "app/window/Paths.h"
#include "convert/AtomicFile.h"
#include "convert/WebPage.h"
#include "tests/app/RecoveryFixture.h"

namespace scribolt::testing {
namespace {

constexpr uid_t kNobody = 65534;

class RecoveryRefusalTest : public RecoveryTest {
protected:
    // A copy left by a window that ended; gives its path without the suffix.
    std::string LeaveCopy(const QString& text) {
        EndBySignal(StartWithPage(text));
        const QStringList copies = Copies();
        EXPECT_EQ(copies.size(), 1);
        const std::string copy = Local(places_.recoveryFolder + copies.value(0));
        return copy.substr(0, copy.size() - std::string(".recovery").size());
    }

    // Every name in the folder with its bytes (a folder or link as its kind).
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> contents;
        const QDir folder(places_.recoveryFolder);
        for (const QFileInfo& each :
             folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            contents[each.fileName().toStdString()] =
                each.isSymLink() ? "link to " + each.symLinkTarget().toStdString()
                : each.isDir()   ? "folder"
                                 : ReadFile(each.filePath());
        }
        return contents;
    }
};

// The offer reads only the user's own copies (regular files, mode 0600) from a folder private to
// the user; any other copy is named in a warning, and nothing in the folder is read as a page,
// asked about, or removed.
TEST_F(RecoveryRefusalTest, OnlyTheUsersOwnCopiesInAPrivateFolderAreOffered) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& stem)> tamper;  // false: cannot here (not root)
        const char* said;
    };
    const std::string folder = Local(places_.recoveryFolder);
    const Case cases[] = {
        {"a folder others may write",
         [&](const std::string&) { return ::chmod(folder.c_str(), 0777) == 0; },
         "the folder is not private to you"},
        {"another user's private folder",
         [&](const std::string&) {
             return ::geteuid() == 0 && ::chown(folder.c_str(), kNobody, kNobody) == 0;
         },
         "the folder is not private to you"},
        {"another user's copy",
         [](const std::string& stem) {
             return ::geteuid() == 0 &&
                    ::chown((stem + ".recovery").c_str(), kNobody, kNobody) == 0;
         },
         "not a file of your own"},
        {"a copy others may read",
         [](const std::string& stem) { return ::chmod((stem + ".recovery").c_str(), 0644) == 0; },
         "not a file of your own"},
        {"a link in the copy's place",
         [](const std::string& stem) {
             const std::string copy = stem + ".recovery";
             return ::rename(copy.c_str(), (stem + ".elsewhere").c_str()) == 0 &&
                    ::symlink((stem + ".elsewhere").c_str(), copy.c_str()) == 0;
         },
         "not a file of your own"},
        {"a link in the lock file's place",
         [](const std::string& stem) {
             const std::string lock = stem + ".lock";
             return ::rename(lock.c_str(), (stem + ".elsewhere").c_str()) == 0 &&
                    ::symlink((stem + ".elsewhere").c_str(), lock.c_str()) == 0;
         },
         "its lock file is a link, a folder or another user's"},
        {"a folder in the lock file's place",
         [](const std::string& stem) {
             const std::string lock = stem + ".lock";
             return ::unlink(lock.c_str()) == 0 && ::mkdir(lock.c_str(), 0700) == 0;
         },
         "its lock file is a link, a folder or another user's"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QDir(places_.recoveryFolder).removeRecursively();
        const std::string stem = LeaveCopy("Mine.");
        if (!each.tamper(stem)) {
            continue;  // needs root
        }
        const auto before = Contents();
        dialogs_.shown.clear();
        {
            WindowSet windows(dialogs_, shell_, places_);
            windows.Open({});
            windows.OfferRecovery(true);  // a question would fail: none is scripted
            EXPECT_EQ(InputText(*windows.windows()[0]), "");
        }
        const QStringList warnings = dialogs_.Texts(Kind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(each.said)) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QString::fromStdString(folder).chopped(1)))
            << warnings[0].toStdString();
        EXPECT_EQ(Contents(), before) << "something in the folder was changed";
        EXPECT_TRUE(RecoverySlot::FindLeft(places_.recoveryFolder).empty());
        EXPECT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
        ::chmod(folder.c_str(), 0700);
    }
}

// A copy that ends early gives what it holds, and says so; one cut inside its heading holds no
// page and is refused.
TEST_F(RecoveryRefusalTest, ACopyCutShortRecoversWhatItHolds) {
    const std::string stem = LeaveCopy("Source text.");
    const std::string copy = stem + ".recovery";
    const std::string whole = ReadFile(QString::fromStdString(copy));
    const QString page = PaneTextOf(MakeWebPage("Source text.").page);
    struct Case {
        const char* name;
        std::size_t cutAfter;  // bytes kept
        QString source;
        QString page;
    };
    const std::size_t pageStart = whole.find("\npage ") + 1;
    const std::size_t pageText = whole.find('\n', pageStart) + 1;
    const std::size_t sourceText = whole.find('\n', whole.find("\nsource ") + 1) + 1;
    const Case cases[] = {
        {"the end line missing", whole.size() - 4, "Source text.", page},
        {"inside the page", pageText + 20, "Source text.", page.left(20)},
        {"between the texts", pageStart, "Source text.", ""},
        {"inside the source", sourceText + 6, "Source", ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_EQ(::truncate(copy.c_str(), off_t(each.cutAfter)), 0);
        const auto left = RecoverySlot::FindLeft(places_.recoveryFolder);
        ASSERT_EQ(left.size(), 1u);
        const RecoveredPage read = left[0]->Read();
        EXPECT_TRUE(read.truncated);
        EXPECT_EQ(read.source, each.source);
        EXPECT_EQ(read.page, each.page);
        WriteFileAtomically(copy, whole);
    }
    ASSERT_EQ(::truncate(copy.c_str(), off_t(whole.find("file "))), 0);
    EXPECT_THROW(RecoverySlot::FindLeft(places_.recoveryFolder).at(0)->Read(), std::exception);

    // In the window: what the copy holds is recovered, and a warning says the rest is missing.
    WriteFileAtomically(copy, whole.substr(0, pageText + 20));
    WindowSet windows(dialogs_, shell_, places_);
    ASSERT_TRUE(RecoverWithYes(windows));
    const MainWindow& recovered = *windows.windows()[0];
    EXPECT_EQ(Pane(recovered, "output")->toPlainText(), page.left(20));
    const QStringList warnings = dialogs_.Texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("ends early")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QString::fromStdString(copy)));
}

// A lone lock file's lock was taken by the sweep; before it is removed, a living window's fresh
// lock file takes its name. The sweep sees another file there and keeps it.
TEST_F(RecoveryRefusalTest, TheSweepKeepsALockFileSwappedInAfterItsLockWasTaken) {
    ASSERT_TRUE(MakeRecoveryFolder(places_.recoveryFolder));
    const std::string lone = Local(places_.recoveryFolder + "window-Lone.lock");
    WriteFile("state/scribolt/window-Lone.lock", "");
    const std::string fresh = Local(places_.recoveryFolder + "window-Fresh.lock");
    const FileDescriptor living(::open(fresh.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(living.get(), LOCK_EX | LOCK_NB), 0);
    int swaps = 0;
    RecoverySlot::FindLeft(places_.recoveryFolder, nullptr, [&](const std::string& lock) {
        if (lock == lone) {
            ASSERT_EQ(::rename(fresh.c_str(), lone.c_str()), 0);
            ++swaps;
        }
    });
    EXPECT_EQ(swaps, 1);
    EXPECT_TRUE(StillNamedBy(living.get(), lone)) << "the living window's lock file was removed";

    // Without a swap the lone lock file goes.
    const std::string other = Local(places_.recoveryFolder + "window-Other.lock");
    WriteFile("state/scribolt/window-Other.lock", "");
    RecoverySlot::FindLeft(places_.recoveryFolder);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(other)));
    EXPECT_TRUE(StillNamedBy(living.get(), lone));
}

}  // namespace
}  // namespace scribolt::testing
