// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/CommandLine.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/support/BuildPlaces.h"
#include "tests/support/Golden.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using testing::kScriboltBinary;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

using Arguments = std::vector<std::string>;

using testing::kGolden;

struct WindowCase {
    const char* name;
    Arguments args;
    Arguments windowArgs;

    friend void PrintTo(const WindowCase& row, std::ostream* os) { *os << row.name; }
};

class WindowArguments : public ::testing::TestWithParam<WindowCase> {};

// What the window is started with; a name after "--" reaches it as a file even when it looks
// like an option of the window's toolkit.
TEST_P(WindowArguments, AreTheFilesAndTheToolkitsOptions) {
    std::vector<const char*> argv;
    for (const std::string& arg : GetParam().args) {
        argv.push_back(arg.c_str());
    }
    const CommandLineOutcome outcome = RunCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(outcome.exitStatus);
    EXPECT_EQ(outcome.windowArguments, GetParam().windowArgs);
}

INSTANTIATE_TEST_SUITE_P(
    , WindowArguments,
    ::testing::Values(WindowCase{"no_file", {"scribolt"}, {"scribolt"}},
                      WindowCase{"a_file", {"scribolt", "notes.txt"}, {"scribolt", "notes.txt"}},
                      WindowCase{"dash_file_after_end_of_options",
                                 {"scribolt", "--", "-notes.txt"},
                                 {"scribolt", "./-notes.txt"}},
                      WindowCase{"option_name_after_end_of_options",
                                 {"scribolt", "--", "--convert"},
                                 {"scribolt", "./--convert"}},
                      WindowCase{"toolkit_option_kept",
                                 {"scribolt", "-platform", "offscreen", "notes.txt"},
                                 {"scribolt", "-platform", "offscreen", "notes.txt"}}),
    testing::RowName());

struct UnknownOptionCase {
    const char* name;
    Arguments args;
    std::string option;

    friend void PrintTo(const UnknownOptionCase& row, std::ostream* os) { *os << row.name; }
};

class UnknownOptions : public ::testing::TestWithParam<UnknownOptionCase> {};

// Refused before any window is thought of, so no display is needed.
TEST_P(UnknownOptions, AreRefusedWithoutADisplay) {
    Arguments args = {kScriboltBinary};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const ProcessResult result =
        RunProcess(args, "/dev/null", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("scribolt: unknown option " + GetParam().option + "\nUsage: ", 0),
              0u)
        << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    , UnknownOptions,
    ::testing::Values(UnknownOptionCase{"long", {"--bogus"}, "--bogus"},
                      UnknownOptionCase{"short_before_a_file", {"-x", "notes.txt"}, "-x"},
                      UnknownOptionCase{"after_convert", {"--convert", "--bogus"}, "--bogus"},
                      UnknownOptionCase{"toolkit_option_when_converting",
                                        {"--convert", "-style", "fusion"},
                                        "-style"}),
    testing::RowName());

TEST(CommandLine, EndOfOptionsLetsAFileNameStartWithADash) {
    TempFolder folder;
    folder.Write("-notes.txt", TempFolder::ReadFile(kGolden + "/prose.txt"));
    const ProcessResult result = RunProcess(
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --convert -- -notes.txt -o -page.htm", "sh",
         folder.path(), kScriboltBinary});
    EXPECT_EQ(result.status, 2) << "-o after -- is a file name, and -o then has two inputs";

    const ProcessResult converted =
        RunProcess({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --convert -- -notes.txt", "sh",
                    folder.path(), kScriboltBinary});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.out, TempFolder::ReadFile(kGolden + "/prose.htm"));
}

// A reader started first waits on the pipe; the page must arrive through it.
TEST(CommandLine, OutputIntoANamedPipe) {
    TempFolder folder;
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string received = folder.Path("received");
    std::vector<std::string> readerArgs = {"/bin/sh", "-c", "cat \"$1\" > \"$2\"",
                                           "sh",      pipe, received};
    std::vector<char*> argv;
    for (std::string& arg : readerArgs) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t reader = 0;
    ASSERT_EQ(::posix_spawn(&reader, argv[0], nullptr, nullptr, argv.data(), environ), 0);

    const ProcessResult result =
        RunProcess({kScriboltBinary, "--convert", kGolden + "/prose.txt", "-o", pipe});
    int readerStatus = 0;
    ::waitpid(reader, &readerStatus, 0);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(TempFolder::ReadFile(received), TempFolder::ReadFile(kGolden + "/prose.htm"));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"pipe", "received"}));
}

struct StandardOutputCase {
    const char* name;
    std::string shell;  // "$1" is the command, "$2" the file that must end holding the page
    std::string after;  // what the shell writes after the page
    std::string output = "/dev/stdout";  // how -o names standard output
    std::string before = "";             // what the file held before

    friend void PrintTo(const StandardOutputCase& row, std::ostream* os) { *os << row.name; }
};

class OutputToStandardOutput : public ::testing::TestWithParam<StandardOutputCase> {};

// -o /dev/stdout, however spelled, writes where standard output goes: into a pipe, or into the
// shell's file at its place (at its end when appending), so that what was there stays and what
// the shell writes next follows the page.
TEST_P(OutputToStandardOutput, ReachesWhatStandardOutputIs) {
    const StandardOutputCase& row = GetParam();
    TempFolder folder;
    folder.Write("out", row.before);
    const std::string command =
        std::string(kScriboltBinary) + " --convert " + kGolden + "/prose.txt -o " + row.output;
    const ProcessResult result =
        RunProcess({"/bin/sh", "-c", row.shell, "sh", command, folder.Path("out")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("out"),
              row.before + TempFolder::ReadFile(kGolden + "/prose.htm") + row.after);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(
    , OutputToStandardOutput,
    ::testing::Values(StandardOutputCase{"pipe", "$1 | cat > \"$2\"", ""},
                      StandardOutputCase{"file_written_on", "{ $1; echo end; } > \"$2\"", "end\n"},
                      StandardOutputCase{"log_appended_through_a_doubled_slash", "$1 >> \"$2\"", "",
                                         "//dev/stdout", "earlier lines\n"},
                      StandardOutputCase{"log_appended_through_a_dot", "$1 >> \"$2\"", "",
                                         "/dev/./stdout", "earlier lines\n"},
                      StandardOutputCase{"log_appended_through_the_threads_descriptor",
                                         "$1 >> \"$2\"", "", "/proc/thread-self/fd/1",
                                         "earlier lines\n"}),
    testing::RowName());

// A page reaches the disk before it takes its name only when --sync asks it, as cp and sed -i
// never sync: a script converting files one by one pays for no sync it did not ask for.
// strace counts the syncs; --sync without --convert is a wrong argument.
TEST(CommandLine, SyncsPagesOnlyWhenAsked) {
    struct Row {
        const char* name;
        Arguments options;
        const char* page;
        int leastSyncs;  // 0: none at all
    };
    const Row rows[] = {
        {"one page", {"-o", "%/page.htm"}, "page.htm", 0},
        {"one page, synced", {"--sync", "-o", "%/page.htm"}, "page.htm", 2},
        {"a folder of pages", {"-d", "%/site"}, "site/prose.htm", 0},
        {"a folder of pages, synced", {"-d", "%/site", "--sync"}, "site/prose.htm", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string log = folder.Path("syncs");
        // The sanitizers' leak check cannot run under strace, which traces with ptrace.
        Arguments args = {"/usr/bin/env",
                          "ASAN_OPTIONS=detect_leaks=0",
                          "/usr/bin/strace",
                          "-f",
                          "-qq",
                          "-o",
                          log,
                          "-e",
                          "trace=fsync,fdatasync,syncfs,sync_file_range,sync",
                          kScriboltBinary,
                          "--convert",
                          kGolden + "/prose.txt"};
        for (const std::string& option : row.options) {
            args.push_back(option.starts_with('%') ? folder.path() + option.substr(1) : option);
        }
        const ProcessResult result = RunProcess(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(folder.Read(row.page), TempFolder::ReadFile(kGolden + "/prose.htm"));
        const std::string calls = folder.Read("syncs");
        const auto syncs = std::count(calls.begin(), calls.end(), '\n');  // a line a call
        if (row.leastSyncs == 0) {
            EXPECT_EQ(syncs, 0) << calls;
        } else {
            EXPECT_GE(syncs, row.leastSyncs) << "the page and its folder\n" << calls;
        }
    }

    const ProcessResult withoutConvert = RunProcess({kScriboltBinary, "--sync", "notes.txt"});
    EXPECT_EQ(withoutConvert.status, 2);
    EXPECT_EQ(withoutConvert.err.rfind("scribolt: option --sync needs --convert\n", 0), 0u)
        << withoutConvert.err;
}

}  // namespace
}  // namespace scribolt
