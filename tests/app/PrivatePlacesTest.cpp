// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings and the preview file go, and a preview file that cannot be planted.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>

#include "app/window/FileKinds.h"
#include "app/window/Paths.h"
#include "app/window/Places.h"
#include "convert/WebPage.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// Checks which folders ChoosePlaces picks for the settings and the preview, and what the window
// does when its preview file's name is taken by something else. The folder tests make real folders
// in a temporary one, give them modes and owners, and compare the places chosen. The preview test
// runs the whole window: a first preview tells the path, the case puts its own object there, and a
// second preview must fail and leave it alone. Giving something to another user takes root, so
// those cases are passed over for anyone else.
constexpr uid_t kNobody = 65534;

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

class PlacesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test's body from running, so no test works with paths in
    // a folder that was not made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QTemporaryDir dir_;
};

TEST_F(PlacesTest, ProgramFolderIsUsedOnlyWhenNoOneElseCanWriteIt) {
    struct Case {
        const char* name;
        mode_t mode;
        bool othersOwnIt;
        bool beside;
    };
    // Write permission for group or others decides, not read permission: 0755 has neither write
    // bit, 0775 has the group's. The sticky bit in 01777 does not help, as others can still create
    // files there.
    const Case cases[] = {
        {"private", 0700, false, true},
        {"readable by all", 0755, false, true},
        {"writable by its group", 0775, false, false},
        {"writable by all", 0777, false, false},
        {"shared like /tmp", 01777, false, false},
        {"another user's", 0755, true, false},
    };
    const QString perUserSettings =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/scribolt.ini";
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.othersOwnIt && !RunningAsRoot()) {
            GTEST_LOG_(INFO) << "not root: cannot give a folder to another user";
            continue;
        }
        const QString folder = dir_.filePath(each.name);
        // mkpath and not mkdir, because the name "shared like /tmp" holds a slash and makes two
        // nested folders; the mode and owner then go to the inner one.
        ASSERT_TRUE(QDir().mkpath(folder));
        // The mode is set afterwards since the one given at creation is cut down by the umask,
        // which would turn 0777 into something narrower.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), each.mode), 0);
        if (each.othersOwnIt) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
        }
        // No program file is made at this path: the answer rests on the folder.
        const Places places = ChoosePlaces(folder + "/scribolt");
        EXPECT_EQ(places.programPath, folder + "/scribolt");
        if (each.beside) {
            EXPECT_EQ(places.settingsFile, folder + "/scribolt.ini");
            EXPECT_EQ(places.previewFolder, folder + "/");
        } else {
            EXPECT_EQ(places.settingsFile, perUserSettings);
            const std::string shown = places.previewFolder.toStdString();
            EXPECT_FALSE(places.previewFolder.startsWith(folder)) << shown;
            EXPECT_TRUE(places.previewFolder.endsWith("/scribolt/")) << shown;
            // Chopping 9 characters takes off "scribolt/" and leaves the parent folder, which must
            // be private as well.
            EXPECT_TRUE(IsPrivateFolder(places.previewFolder.chopped(9))) << shown;
        }
    }
}

// Something planted under the preview file's name in the window's own folder, between two
// previews, is refused and left as it was, and nothing outside the folder is written.
class PlantedPreviewTest : public WindowTest {};

TEST_F(PlantedPreviewTest, IsRefusedAndNothingOutsideIsWritten) {
    const std::string theirs = "someone else's file\n";
    ASSERT_TRUE(QDir().mkpath(Path("elsewhere")));
    const QString outside = WriteFile("elsewhere/theirs.html", theirs);
    QString preview;  // the window's preview file, known after its first preview
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool needsRoot;
    };
    // The steps hold preview by reference. It is still empty when this table is made and is read
    // when a step runs, after the first preview has filled it in.
    const Case cases[] = {
        {"link to a file", [&] { QFile::link(outside, preview); }, false},
        {"dangling link", [&] { QFile::link(Path("elsewhere/new.html"), preview); }, false},
        {"named pipe", [&] { ::mkfifo(QFile::encodeName(preview).constData(), 0666); }, false},
        {"another user's file",
         [&] {
             QFile::copy(outside, preview);
             EXPECT_EQ(::chown(QFile::encodeName(preview).constData(), kNobody, kNobody), 0);
         },
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.needsRoot && !RunningAsRoot()) {
            GTEST_LOG_(INFO) << "not root: cannot give a file to another user";
            continue;
        }
        auto form = Start();
        Pane(*form, "input")->setPlainText("Mine.");
        Button(*form, "Button1")->click();
        Button(*form, "Preview")->click();
        preview = PreviewFile();
        // The window's own file has to go first: neither a link, a pipe nor a copy can be made
        // under a name already in use.
        QFile::remove(preview);
        each.plant();
        // Forgets what the first preview showed and opened, so the checks below speak of the
        // second one alone.
        dialogs_.shown.clear();
        shell_.opened.clear();
        const QFileInfo before(preview);
        Button(*form, "Preview")->click();

        EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot create file " + preview});
        EXPECT_TRUE(shell_.opened.empty());
        EXPECT_EQ(ReadFile(outside), theirs);
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(QFileInfo::exists(Path("elsewhere/new.html")));
        const QFileInfo after(preview);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.ownerId(), before.ownerId());
        // Only a regular file is read back. isFile follows links, so they are ruled out
        // separately, and opening a pipe to read can wait forever for a writer.
        if (after.isFile() && !after.isSymLink()) {
            EXPECT_EQ(ReadFile(preview), theirs);
        }
    }
}

// Root's /usr/bin is private to root; an installed program still keeps nothing beside itself.
TEST_F(PlacesTest, AnInstalledProgramsFolderIsNeverUsed) {
    const QString bin = dir_.filePath("usr/bin");
    const QString module = dir_.filePath("usr/lib/scribolt/scribolt-window.so");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(FolderOf(module)));
    // By its permissions alone this folder would do, so the different answer further down comes
    // from the module file and nothing else.
    ASSERT_TRUE(IsPrivateFolder(bin));
    EXPECT_EQ(ChoosePlaces(bin + "/scribolt").settingsFile, bin + "/scribolt.ini");
    // Opening for writing creates the file, empty, and the temporary closes it at once. Its
    // presence in ../lib/scribolt, seen from the program's folder, is what marks the program as
    // installed; the folder alone did not.
    ASSERT_TRUE(QFile(module).open(QIODevice::WriteOnly));
    EXPECT_EQ(
        ChoosePlaces(bin + "/scribolt").settingsFile,
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/scribolt.ini");
}

}  // namespace
}  // namespace scribolt::testing
