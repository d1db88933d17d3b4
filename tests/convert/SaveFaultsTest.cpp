// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that meet a failing system call: a full disk, a failed sync, a short write, a refused
// unnamed file. Each ends in the writer's error with the old page whole, or with the complete new
// page kept and named, and no hidden file left.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "convert/AtomicFile.h"
#include "convert/FileCalls.h"
#include "convert/FileError.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using Names = std::vector<std::string>;

constexpr int kEvery = Fault::kEveryCall;
const std::string kNew = "<p>the new page</p>\r\n" + std::string(3000, 'n');

// The target "page.htm" holds "old page"; with `linked`, it has a second name "other.htm", so the
// save writes into the file itself.
struct FaultCase {
    const char* name;
    bool linked;
    std::vector<Fault> faults;
    // "" when the save succeeds, else the message with {P} for the target and {K} for the kept
    // copy.
    std::string message;
    std::string pageAfter;  // what page.htm holds afterwards
    Names namesAfter;

    friend void PrintTo(const FaultCase& row, std::ostream* os) { *os << row.name; }
};

class FailingCall : public ::testing::TestWithParam<FaultCase> {};

std::string Spelled(std::string text, const std::string& target, const std::string& kept) {
    for (const auto& [mark, with] : {std::pair{"{P}", target}, std::pair{"{K}", kept}}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, 3, with);
        }
    }
    return text;
}

TEST_P(FailingCall, EndsInTheErrorWithNothingLost) {
    const FaultCase& row = GetParam();
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old page");
    if (row.linked) {
        ASSERT_EQ(::link(path.c_str(), folder.Path("other.htm").c_str()), 0);
    }
    std::string outcome;
    {
        PlannedFaults faults(row.faults);
        try {
            WriteFileAtomically(path, kNew);
        } catch (const FileError& error) {
            outcome = error.what();
        }
    }
    const std::string kept = folder.Path("page.htm.scribolt-new");
    EXPECT_EQ(outcome, Spelled(row.message, path, kept));
    EXPECT_EQ(folder.Read("page.htm"), row.pageAfter == "new" ? kNew : row.pageAfter);
    EXPECT_EQ(folder.Names(), row.namesAfter);
    if (row.linked) {
        EXPECT_EQ(folder.Read("other.htm"), folder.Read("page.htm")) << "still one file";
    }
    if (row.message.find("{K}") != std::string::npos) {
        EXPECT_EQ(folder.Read("page.htm.scribolt-new"), kNew) << "the kept copy is whole";
        EXPECT_EQ(KeptCopiesOf(path), Names{kept});
    }
}

const Names kPage{"page.htm"};
const Names kLinked{"other.htm", "page.htm"};
const Names kLinkedAndKept{"other.htm", "page.htm", "page.htm.scribolt-new"};
const std::string kUnable = "Unable to write to {P}";
const std::string kUnableKeeping = "Unable to write to {P}; the new content is kept in {K}";

INSTANTIATE_TEST_SUITE_P(
    , FailingCall,
    ::testing::Values(
        // A save that went on without the new content's sync could put an empty page under the
        // name at a power loss: the failed sync must stop it before the rename.
        FaultCase{
            "sync_of_the_new_page", false, {{FileCall::SyncFile, EIO}}, kUnable, "old page", kPage},
        // The rename is done when the folder's sync fails: the name holds the whole new page,
        // and the user hears that it may not last.
        FaultCase{
            "sync_of_the_folder", false, {{FileCall::SyncFolder, EIO}}, kUnable, "new", kPage},
        FaultCase{"short_write_then_full_disk",
                  false,
                  {{FileCall::Write, 0, 1}, {FileCall::Write, ENOSPC, 2}},
                  kUnable,
                  "old page",
                  kPage},
        FaultCase{"short_writes_only", false, {{FileCall::Write, 0, 1, kEvery}}, "", "new", kPage},
        FaultCase{"rename", false, {{FileCall::Rename, EIO}}, kUnable, "old page", kPage},
        FaultCase{"link_of_the_unnamed_file",
                  false,
                  {{FileCall::Link, EIO, 1, kEvery}},
                  kUnable,
                  "old page",
                  kPage},
        // As on vfat and exFAT: the page goes through a named temporary file.
        FaultCase{"unnamed_file_refused",
                  false,
                  {{FileCall::OpenUnnamed, EOPNOTSUPP, 1, kEvery}},
                  "",
                  "new",
                  kPage},
        FaultCase{"no_temporary_file_at_all",
                  false,
                  {{FileCall::OpenUnnamed, EOPNOTSUPP, 1, kEvery}, {FileCall::Open, ENOSPC}},
                  "Cannot create file {P}",
                  "old page",
                  kPage},
        // In place: the file keeps its second name.
        FaultCase{"in_place_sync_of_the_new_page",
                  true,
                  {{FileCall::SyncFile, EIO, 1}},
                  kUnable,
                  "old page",
                  kLinked},
        FaultCase{"in_place_no_room_reserved",
                  true,
                  {{FileCall::Reserve, ENOSPC}},
                  kUnable,
                  "old page",
                  kLinked},
        FaultCase{"in_place_copy_not_kept",
                  true,
                  {{FileCall::Link, ENOSPC, 1, kEvery}},
                  kUnable,
                  "old page",
                  kLinked},
        FaultCase{"in_place_full_disk",
                  true,
                  {{FileCall::Write, ENOSPC, 1, 1, FileCall::Reserve}},
                  kUnableKeeping,
                  "old page",
                  kLinkedAndKept},
        FaultCase{"in_place_full_disk_after_a_short_write",
                  true,
                  {{FileCall::Write, 0, 1, 1, FileCall::Reserve},
                   {FileCall::Write, ENOSPC, 2, 1, FileCall::Reserve}},
                  kUnableKeeping,
                  kNew.substr(0, kNew.size() - kNew.size() / 2),
                  kLinkedAndKept},
        FaultCase{"in_place_sync_of_the_file",
                  true,
                  {{FileCall::SyncFile, EIO, 2}},
                  kUnableKeeping,
                  "new",
                  kLinkedAndKept},
        FaultCase{"in_place_sync_of_the_folder",
                  true,
                  {{FileCall::SyncFolder, EIO}},
                  kUnable,
                  "old page",
                  kLinked}),
    testing::RowName());

// A file of the kept copy's name is never replaced: the copy takes the next free name.
TEST(KeptCopy, NeverReplacesAFileOfItsName) {
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old page");
    ASSERT_EQ(::link(path.c_str(), folder.Path("other.htm").c_str()), 0);
    folder.Write("page.htm.scribolt-new", "the user's own");
    std::string outcome;
    {
        PlannedFaults faults({{FileCall::Write, ENOSPC, 1, 1, FileCall::Reserve}});
        try {
            WriteFileAtomically(path, kNew);
        } catch (const FileError& error) {
            outcome = error.what();
        }
    }
    const std::string kept = folder.Path("page.htm.scribolt-new-2");
    EXPECT_EQ(outcome, "Unable to write to " + path + "; the new content is kept in " + kept);
    EXPECT_EQ(folder.Read("page.htm.scribolt-new"), "the user's own");
    EXPECT_EQ(folder.Read("page.htm.scribolt-new-2"), kNew);
    EXPECT_EQ(KeptCopiesOf(path), (Names{folder.Path("page.htm.scribolt-new"), kept}));
}

// Another file takes the name between the start of an in-place save and the opening of the file
// it writes into: the save is refused and the file now under the name is left alone.
TEST(KeptCopy, IsNotWrittenIntoAFileSwappedInBeforeOpening) {
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old page");
    ASSERT_EQ(::link(path.c_str(), folder.Path("other.htm").c_str()), 0);
    folder.Write("swapped.htm", "another file");
    std::string outcome;
    {
        PlannedFaults faults({{FileCall::Open, 0, 1, 1, std::nullopt, [&] {
                                   ::rename(folder.Path("swapped.htm").c_str(), path.c_str());
                               }}});
        try {
            WriteFileAtomically(path, kNew);
        } catch (const FileError& error) {
            outcome = error.what();
        }
    }
    EXPECT_EQ(outcome, "Cannot create file " + path);
    EXPECT_EQ(folder.Read("page.htm"), "another file");
    EXPECT_EQ(folder.Read("other.htm"), "old page");
    EXPECT_EQ(folder.Names(), kLinked);
}

// The program ends while it writes into the file, halfway through (the file-size limit's
// signal strikes there): the file holds part of the page, and the complete page is kept beside
// it and found. Ended by the signal itself, as by a kill, or by a handler that first removes the
// temporary files, as the command line's on SIGINT, SIGTERM and SIGHUP: neither takes the copy.
class EndedWritingInPlace : public ::testing::TestWithParam<bool> {};

void RemoveTemporaryFilesAndEnd(int) {
    RemoveTemporaryFilesNow();
    ::_exit(3);
}

TEST_P(EndedWritingInPlace, LeavesTheCompletePageKeptAndFound) {
    const bool handled = GetParam();
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old page");
    ASSERT_EQ(::link(path.c_str(), folder.Path("other.htm").c_str()), 0);
    const std::string page(1 << 20, 'p');
    const pid_t child = ::fork();
    if (child == 0) {
        if (handled) {
            std::signal(SIGXFSZ, RemoveTemporaryFilesAndEnd);
        }
        SaveOptions options;
        options.beforeReplacing = [&] {
            const rlimit half{page.size() / 2, page.size() / 2};
            ::setrlimit(RLIMIT_FSIZE, &half);
        };
        WriteFileAtomically(path, page, options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (handled) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    } else {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
    EXPECT_EQ(folder.Read("page.htm"), page.substr(0, page.size() / 2));
    EXPECT_EQ(KeptCopiesOf(path), Names{folder.Path("page.htm.scribolt-new")});
    EXPECT_EQ(folder.Read("page.htm.scribolt-new"), page);
}

INSTANTIATE_TEST_SUITE_P(, EndedWritingInPlace, ::testing::Values(false, true),
                         [](const auto& row) {
                             return std::string(row.param ? "by_a_handler" : "by_the_signal");
                         });

}  // namespace
}  // namespace scribolt
