// SPDX-License-Identifier: GPL-3.0-or-later
// A file the user may write in a folder the user may not (root's 0666 file in root's folder,
// saved by nobody) can only be written in place, and the new content cannot wait beside it: it
// waits in the keep folder the options give, when that is the user's own and closed to others.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "convert/AtomicFile.h"
#include "convert/FileCalls.h"
#include "convert/FileError.h"
#include "tests/support/AsNobody.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using Names = std::vector<std::string>;

// What stands at the keep folder's path before the save. Private is nobody's with mode 0700,
// OpenToOthers is nobody's with 0755, and Roots is closed with 0700 but owned by root. Missing
// names a path where nothing exists yet, while None gives the options no path.
enum class Keep { None, Private, OpenToOthers, Roots, Missing };

struct KeepCase {
    const char* name;
    Keep keep;
    bool fullDisk;  // the write into the file meets a full disk
    // "written", or the message with {P} for the target and {K} for the kept copy.
    std::string outcome;

    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name instead
    // of its raw bytes.
    friend void PrintTo(const KeepCase& row, std::ostream* os) { *os << row.name; }
};

class FolderTheUserMayNotWrite : public ::testing::TestWithParam<KeepCase> {};

const std::string kPage = "<html>the new page</html>";

// Root lays out the folders, the save runs as nobody, and root then checks the message, the page,
// its owner and what the keep folder holds.
TEST_P(FolderTheUserMayNotWrite, IsWrittenInPlaceThroughAPrivateKeepFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const KeepCase& row = GetParam();
    testing::TempFolder folder;
    std::filesystem::create_directory(folder.Path("site"));
    // Root creates both the site folder and the page. Mode 0666 lets nobody write the page itself,
    // while the folder still takes no new file from that user. The 0755 on the outer folder lets
    // nobody pass through it to the page.
    const std::string path = folder.Write("site/page.htm", "old page");
    ::chmod(path.c_str(), 0666);
    ::chmod(folder.path().c_str(), 0755);
    const std::string home = folder.Path("home");
    std::filesystem::create_directory(home);
    // Home belongs to nobody so that, in the Missing row, the save itself can create the keep
    // folder inside it.
    ASSERT_EQ(::chown(home.c_str(), testing::kNobody, testing::kNoGroup), 0);
    ::chmod(home.c_str(), 0700);
    SaveOptions options;
    options.keepFolder = home + "/keep";
    if (row.keep == Keep::None) {
        options.keepFolder.clear();
    } else if (row.keep == Keep::Roots) {
        options.keepFolder = folder.Path("roots");
        // No chown follows here, so the folder stays root's and differs from the Private one only
        // by owner and place.
        std::filesystem::create_directory(options.keepFolder);
        ::chmod(options.keepFolder.c_str(), 0700);
    } else if (row.keep != Keep::Missing) {
        std::filesystem::create_directory(options.keepFolder);
        ASSERT_EQ(::chown(options.keepFolder.c_str(), testing::kNobody, testing::kNoGroup), 0);
        ::chmod(options.keepFolder.c_str(), row.keep == Keep::Private ? 0700 : 0755);
    }

    // The save's result comes back as a string, either "written" or the text of the error, so one
    // comparison covers success and failure alike.
    const std::string outcome = testing::RunAsNobody([&] {
        std::vector<Fault> faults;
        if (row.fullDisk) {
            faults.push_back({FileCall::Write, ENOSPC, 1, 1, FileCall::Reserve});
        }
        const PlannedFaults planned(faults);
        try {
            WriteFileAtomically(path, kPage, options);
            return std::string("written");
        } catch (const FileError& error) {
            return std::string(error.what());
        }
    });

    struct stat info {};
    ::stat(path.c_str(), &info);
    const std::vector<std::string> kept = KeptCopiesOf(path, options.keepFolder);
    std::string expected = row.outcome;
    // Each mark is replaced once, where it first appears. For a refused row only {P} is found, and
    // the npos check skips {K}. The "(none kept)" text avoids calling front() on an empty list and
    // lets the comparison below fail with a readable message.
    for (const auto& [mark, with] : {std::pair<std::string, std::string>{"{P}", path},
                                     {"{K}", kept.empty() ? "(none kept)" : kept.front()}}) {
        if (const std::size_t at = expected.find(mark); at != std::string::npos) {
            expected.replace(at, mark.size(), with);
        }
    }
    EXPECT_EQ(outcome, expected);
    // Both the refused rows and the full disk row must leave the old content in the page, so the
    // outcome alone decides what is expected.
    EXPECT_EQ(folder.Read("site/page.htm"), outcome == "written" ? kPage : "old page");
    EXPECT_EQ(info.st_uid, 0u) << "the file stays root's";
    EXPECT_EQ(std::filesystem::directory_iterator(folder.Path("site"))->path().filename(),
              "page.htm");
    // The None row has an empty path and is left out here, as is any row whose folder does not
    // exist.
    if (!options.keepFolder.empty() && std::filesystem::exists(options.keepFolder)) {
        // A default-constructed iterator marks the end, so the distance is the number of entries.
        // On a full disk that is 1, the kept copy, and otherwise 0.
        const auto entries = std::distance(std::filesystem::directory_iterator(options.keepFolder),
                                           std::filesystem::directory_iterator());
        EXPECT_EQ(entries, row.fullDisk ? 1 : 0) << "no temporary file is left there";
    }
    if (row.fullDisk) {
        // This must stop the test when it fails, because the next lines call front().
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(kept.front().starts_with(options.keepFolder + "/page.htm."));
        EXPECT_EQ(testing::TempFolder::ReadFile(kept.front()), kPage);
    } else {
        EXPECT_EQ(kept, Names{});
    }
    if (row.keep == Keep::Missing) {
        struct stat made {};
        ::stat(options.keepFolder.c_str(), &made);
        // The mask drops the file type bits but keeps the set-id and sticky bits, so the mode must
        // be exactly 0700.
        EXPECT_EQ(made.st_mode & 07777, 0700u);
    }
}

// The same message is expected for all three refused rows, whose only difference is the state of
// the keep folder.
const std::string kRefused = "Cannot create file {P}";

INSTANTIATE_TEST_SUITE_P(
    , FolderTheUserMayNotWrite,
    ::testing::Values(KeepCase{"private_keep_folder", Keep::Private, false, "written"},
                      KeepCase{"keep_folder_made_when_missing", Keep::Missing, false, "written"},
                      KeepCase{"full_disk_keeps_the_page_there", Keep::Private, true,
                               "Unable to write to {P}; the new content is kept in {K}"},
                      KeepCase{"no_keep_folder", Keep::None, false, kRefused},
                      KeepCase{"keep_folder_open_to_others", Keep::OpenToOthers, false, kRefused},
                      KeepCase{"keep_folder_of_another_user", Keep::Roots, false, kRefused}),
    testing::RowName());

}  // namespace
}  // namespace scribolt
