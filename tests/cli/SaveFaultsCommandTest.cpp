// SPDX-License-Identifier: GPL-3.0-or-later
// The command line meeting failing system calls, a refused unnamed file (as on vfat) and signals,
// and an output that is also its standard output. The faults are planned in a child process
// that runs the command line as the program does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "app/cli/CommandLine.h"
#include "convert/FileCalls.h"
#include "tests/support/BuildPlaces.h"
#include "tests/support/Process.h"
#include "tests/support/RowName.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using testing::kScriboltBinary;
using Names = std::vector<std::string>;
using testing::TempFolder;

// Starts `scribolt ARGS` in a child with `faults` planned and its standard error in `errPath`;
// the child's process id.
pid_t StartWithFaults(const std::vector<std::string>& args, const std::vector<Fault>& faults,
                      const std::string& errPath) {
    const pid_t child = ::fork();
    if (child == 0) {
        // As started from a terminal: a caller that ignores these (a background job of a
        // script) would have them ignored here too, and the program rightly keeps them so.
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(number, SIG_DFL);
        }
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        std::vector<const char*> argv{"scribolt"};
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        const PlannedFaults planned(faults);
        const CommandLineOutcome outcome =
            RunCommandLine(static_cast<int>(argv.size()), argv.data());
        std::fflush(stderr);
        ::_exit(outcome.exitStatus.value_or(99));
    }
    return child;
}

struct CommandFaultCase {
    const char* name;
    bool linked;  // the page has a second name, so it is written in place
    std::vector<Fault> faults;
    bool keptCopy;  // the message names the complete page kept beside the output

    friend void PrintTo(const CommandFaultCase& row, std::ostream* os) { *os << row.name; }
};

class CommandMeetsAFault : public ::testing::TestWithParam<CommandFaultCase> {};

TEST_P(CommandMeetsAFault, ExitsWithTheErrorAndLosesNothing) {
    const CommandFaultCase& row = GetParam();
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Title\n" + std::string(5000, 'x') + "\n");
    const std::string page = folder.Write("page.htm", "old page");
    Names names{"err", "in.txt", "page.htm"};
    if (row.linked) {
        ASSERT_EQ(::link(page.c_str(), folder.Path("other.htm").c_str()), 0);
        names.insert(names.begin() + 2, "other.htm");
    }
    const pid_t child =
        StartWithFaults({"--convert", input, "-o", page, "--sync"}, row.faults, folder.Path("err"));
    int status = 0;
    ::waitpid(child, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string kept = folder.Path("page.htm.scribolt-new");
    EXPECT_EQ(folder.Read("err"), "scribolt: Unable to write to " + page +
                                      (row.keptCopy ? "; the new content is kept in " + kept : "") +
                                      "\n");
    EXPECT_EQ(folder.Read("page.htm"), "old page");
    if (row.keptCopy) {
        names.push_back("page.htm.scribolt-new");
        EXPECT_NE(folder.Read("page.htm.scribolt-new").find("<html>"), std::string::npos);
    }
    EXPECT_EQ(folder.Names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    , CommandMeetsAFault,
    ::testing::Values(
        CommandFaultCase{"sync_of_the_new_page", false, {{FileCall::SyncFile, EIO}}, false},
        CommandFaultCase{"short_write_then_full_disk",
                         false,
                         {{FileCall::Write, 0, 1}, {FileCall::Write, ENOSPC, 2}},
                         false},
        CommandFaultCase{"in_place_no_room", true, {{FileCall::Reserve, ENOSPC}}, false},
        CommandFaultCase{"in_place_full_disk",
                         true,
                         {{FileCall::Write, ENOSPC, 1, 1, FileCall::Reserve}},
                         true}),
    testing::RowName());

// The folder's sync fails once the page has its name: the run fails, and the name holds the
// whole new page.
TEST(CommandMeetsAFolderSyncFault, FailsWithTheWholePageUnderTheName) {
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Title\nText.\n");
    const std::string page = folder.Write("page.htm", "old page");
    const pid_t child = StartWithFaults({"--convert", input, "-o", page, "--sync"},
                                        {{FileCall::SyncFolder, EIO}}, folder.Path("err"));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(folder.Read("err"), "scribolt: Unable to write to " + page + "\n");
    EXPECT_NE(folder.Read("page.htm").find("Text&#46;"), std::string::npos);
    EXPECT_EQ(folder.Names(), (Names{"err", "in.txt", "page.htm"}));
}

// A page left kept by an interrupted save is named at the next run that writes there.
TEST(KeptCopyOfAnInterruptedSave, IsNamedByTheNextRun) {
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Title\nText.\n");
    const std::string page = folder.Write("page.htm", "half a pa");
    folder.Write("page.htm.scribolt-new", "the whole page");
    const testing::ProcessResult result =
        testing::RunProcess({kScriboltBinary, "--convert", input, "-o", page});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "scribolt: an interrupted save of " + page +
                              " left its complete page in " + page + ".scribolt-new\n");
    EXPECT_EQ(folder.Read("page.htm.scribolt-new"), "the whole page");
}

class SignalWithANamedTemporary : public ::testing::TestWithParam<int> {};

// Where the file system refuses unnamed files (vfat, exFAT) the page is written under a hidden
// name; each signal removes it, keeps the old page and ends the program as that signal does
// (the shell's status 128 + N). The input is a named pipe kept open, so the save is under way.
TEST_P(SignalWithANamedTemporary, RemovesItAndEndsAsTheSignal) {
    TempFolder folder;
    const std::string input = folder.Path("in.txt");
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    const std::string page = folder.Write("page.htm", "old page");
    const pid_t child =
        StartWithFaults({"--convert", input, "-o", page},
                        {{FileCall::OpenUnnamed, EOPNOTSUPP, 1, Fault::kEveryCall}}, "/dev/null");
    const int writer = ::open(input.c_str(), O_WRONLY);
    ASSERT_EQ(::write(writer, "Title\nText.\n", 12), 12);
    // The temporary file is made before the input is read.
    for (int tries = 0; folder.Names().size() < 3 && tries < 10000; ++tries) {
        ::usleep(1000);
    }
    EXPECT_EQ(folder.Names().size(), 3u) << "no temporary file was made";
    EXPECT_TRUE(folder.Names()[0].starts_with(".page.htm.")) << folder.Names()[0];
    ::kill(child, GetParam());
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    EXPECT_EQ(folder.Read("page.htm"), "old page");
    EXPECT_EQ(folder.Names(), (Names{"in.txt", "page.htm"}));
}

INSTANTIATE_TEST_SUITE_P(, SignalWithANamedTemporary, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

// `-o f 1<>f`: the output is standard output's own file, open without being emptied. The page
// replaces what the file held; no tail of the old content stays.
TEST(OutputThatIsStandardOutput, OpenForReadingAndWritingEndsWithThePage) {
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Title\nShort.\n");
    const std::string page = folder.Write("page.htm", std::string(20000, 'o'));
    const std::string expected = testing::RunProcess({kScriboltBinary, "--convert", input}).out;
    const pid_t child = ::fork();
    if (child == 0) {
        const int both = ::open(page.c_str(), O_RDWR);
        ::dup2(both, STDOUT_FILENO);
        ::execl(kScriboltBinary, kScriboltBinary, "--convert", input.c_str(), "-o", page.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(folder.Read("page.htm"), expected);
}

}  // namespace
}  // namespace scribolt
