// SPDX-License-Identifier: GPL-3.0-or-later
// Saves in place onto files of an overlay's lower layer, as in containers. Opening such a file
// for writing copies it up: a new file in the upper layer, with a new birth time and, without
// the overlay's index, a new inode number when it has hard links. Each row runs in a child with
// a mount namespace of its own, so the overlay goes with it; without root the rows are skipped.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "convert/AtomicFile.h"
#include "convert/FileError.h"
#include "tests/support/AsNobody.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using testing::kNobody;

struct OverlayCase {
    const char* name;
    bool index;               // the overlay keeps hard links across a copy-up
    const char* file;         // page.htm has a second name, other.htm; roots.htm is root's, 0666
    bool asNobody;            // saved by another user than the file's owner
    bool swapInAfterOpening;  // roots.htm is renamed over page.htm once the page is complete
    // What the save ends with, then what page.htm, other.htm and roots.htm hold afterwards.
    std::string outcome;

    friend void PrintTo(const OverlayCase& row, std::ostream* os) { *os << row.name; }
};

class OverlayLowerFile : public ::testing::TestWithParam<OverlayCase> {};

std::string Head(const std::string& path) {
    const std::string text = testing::TempFolder::ReadFile(path);
    return text.starts_with("<html>") ? "new" : text;
}

// In the child: mounts the overlay, saves, and reports the outcome and what the files hold.
std::string SaveOnOverlay(const testing::TempFolder& folder, const OverlayCase& row) {
    const std::string merged = folder.Path("merged");
    const std::string options =
        "lowerdir=" + folder.Path("lower") + ",upperdir=" + folder.Path("upper") +
        ",workdir=" + folder.Path("work") + ",index=" + (row.index ? "on" : "off");
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
        return "no overlay";
    }
    if (row.asNobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        return "cannot become nobody";
    }
    SaveOptions save;
    if (row.swapInAfterOpening) {
        save.beforeReplacing = [&] {
            std::filesystem::rename(merged + "/roots.htm", merged + "/page.htm");
        };
    }
    std::string outcome = "written";
    try {
        WriteFileAtomically(merged + "/" + row.file, "<html>the new page</html>", save);
    } catch (const FileError& error) {
        outcome = error.what();
        outcome = outcome.substr(0, outcome.find(' ', outcome.find("file") + 1));
    }
    outcome += ";";
    for (const char* name : {"page.htm", "other.htm", "roots.htm"}) {
        outcome += " " + std::string(name) + "=" + Head(merged + "/" + name);
    }
    return outcome;
}

TEST_P(OverlayLowerFile, IsSavedInPlaceAndASwapIsStillRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to mount an overlay";
    }
    const OverlayCase& row = GetParam();
    testing::TempFolder folder;
    for (const char* part : {"lower", "upper", "work", "merged"}) {
        std::filesystem::create_directory(folder.Path(part));
    }
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(folder.Path("upper").c_str(), 0777);
    const std::string page = folder.Write("lower/page.htm", "old page");
    ASSERT_EQ(::link(page.c_str(), folder.Path("lower/other.htm").c_str()), 0);
    const std::string roots = folder.Write("lower/roots.htm", "root's page");
    ::chmod(roots.c_str(), 0666);

    const std::string outcome = testing::RunInChild([&] { return SaveOnOverlay(folder, row); });
    if (outcome == "no overlay") {
        GTEST_SKIP() << "no overlay file system here";
    }
    EXPECT_EQ(outcome, row.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    , OverlayLowerFile,
    ::testing::Values(
        OverlayCase{"two_links_with_the_index", true, "page.htm", false, false,
                    "written; page.htm=new other.htm=new roots.htm=root's page"},
        // Without the index the copy-up itself gives the second name a copy of its own.
        OverlayCase{"two_links_without_the_index", false, "page.htm", false, false,
                    "written; page.htm=new other.htm=old page roots.htm=root's page"},
        OverlayCase{"another_users_file", false, "roots.htm", true, false,
                    "written; page.htm=old page other.htm=old page roots.htm=new"},
        OverlayCase{"file_swapped_in_after_the_copy_up", true, "page.htm", false, true,
                    "Cannot create file; page.htm=root's page other.htm=old page "
                    "roots.htm="}),
    testing::RowName());

}  // namespace
}  // namespace scribolt
