// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/BuildPlaces.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include "tests/support/Golden.h"

namespace scribolt {
namespace {

using testing::kScriboltBinary;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

using testing::kGolden;

class GoldenPageCommand : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenPageCommand, WritesTheExpectedPageToAFileAndToStandardOutput) {
    TempFolder folder;
    const std::string input = kGolden + "/" + GetParam() + ".txt";
    const std::string expected = TempFolder::ReadFile(kGolden + "/" + GetParam() + ".htm");

    const ProcessResult toFile =
        RunProcess({kScriboltBinary, "--convert", input, "-o", folder.Path("page.htm")});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(folder.Read("page.htm"), expected);

    const ProcessResult piped = RunProcess({kScriboltBinary, "--convert"}, input);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, expected);
}

INSTANTIATE_TEST_SUITE_P(, GoldenPageCommand, ::testing::ValuesIn(testing::GoldenNames(kGolden)),
                         testing::GoldenTestName());

TEST(ConvertCommand, DashReadsStandardInputWithoutADisplay) {
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Title\nBody.\n");
    const ProcessResult result = RunProcess({kScriboltBinary, "--convert", "-"}, input,
                                            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("<h5><center>Title</center></h5><!--title-->\r\n<P>\r\nBody&#46;"),
              std::string::npos);
    EXPECT_EQ(result.err, "");
}

// A stream can be read only once, and its encoding is known only at its end: 64 MB through a
// pipe are held in a temporary file meanwhile, not in memory (it once took twice the input).
TEST(ConvertCommand, StandardInputIsReadInBoundedMemory) {
    TempFolder folder;
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    constexpr std::size_t kLines = (64 << 20) / 64;
    std::thread writer([&] {
        std::ofstream stream(pipe, std::ios::binary);
        const std::string line =
            "Caf\xC3\xA9 <b>bold</b> & a line of plain prose, 64 bytes long.\n";
        for (std::size_t i = 0; i < kLines; ++i) {
            stream << line;
        }
    });
    const ProcessResult result =
        RunProcess({kScriboltBinary, "--convert", "-"}, pipe, {}, "/dev/null");
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err;
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 32 << 10) << "kB at the peak for 64 MB of input";
}

TEST(ConvertCommand, InputThatCannotBeOpened) {
    TempFolder folder;
    for (const std::string& input : {folder.Path("missing.txt"), folder.path()}) {
        const ProcessResult result = RunProcess({kScriboltBinary, "--convert", input});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "scribolt: Cannot open file " + input + "\n");
        EXPECT_EQ(result.out, "");
    }
}

TEST(ConvertCommand, OutputThatCannotBeCreatedLeavesNoFile) {
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Text.");
    std::filesystem::create_directory(folder.Path("sub"));
    for (const std::string& output :
         {std::string(), folder.Path("missing/page.htm"), folder.Path("sub")}) {
        const ProcessResult result =
            RunProcess({kScriboltBinary, "--convert", input, "-o", output});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "scribolt: Cannot create file " + output + "\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in.txt", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("sub")));
}

TEST(ConvertCommand, FullStandardOutputIsAnError) {
    const ProcessResult result =
        RunProcess({kScriboltBinary, "--convert"}, kGolden + "/prose.txt", {}, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "scribolt: Unable to write to standard output\n");
}

TEST(ConvertCommand, HelpVersionAndWrongArguments) {
    const ProcessResult help = RunProcess({kScriboltBinary, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("scribolt --convert [INPUT...] [-o OUTPUT | -d FOLDER] [-j N]"),
              std::string::npos);

    const ProcessResult version = RunProcess({kScriboltBinary, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("scribolt ", 0), 0u);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kScriboltBinary, "--convert", "--bogus"},
          std::vector<std::string>{kScriboltBinary, "--convert", "a.txt", "b.txt", "-o", "c"},
          std::vector<std::string>{kScriboltBinary, "--convert", "a.txt", "-o"}}) {
        const ProcessResult wrong = RunProcess(args);
        EXPECT_EQ(wrong.status, 2) << args.back();
        EXPECT_NE(wrong.err.find("Try 'scribolt --help'"), std::string::npos);
    }
}

// Without a headless option the program loads its window module and runs until closed: still
// running after a while means the window came up.
TEST(WindowMode, LoadsTheWindowAndKeepsRunning) {
    TempFolder folder;
    const std::string text = folder.Write("notes.txt", "Notes\nA line.\n");
    const ProcessResult result = RunProcess(
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "timeout", "3", kScriboltBinary, text});
    EXPECT_EQ(result.status, 124) << "the window ended early: " << result.err;
    EXPECT_EQ(result.err.find("cannot load the window"), std::string::npos) << result.err;
}

struct OwnOutputCase {
    const char* name;
    std::string shell;  // run in the test's folder; "$1" is the program; in.txt is the input

    friend void PrintTo(const OwnOutputCase& row, std::ostream* os) { *os << row.name; }
};

class InputAsItsOwnOutput : public ::testing::TestWithParam<OwnOutputCase> {};

// An output that is the input itself, however named, is refused before anything is written.
TEST_P(InputAsItsOwnOutput, IsRefusedAndTheInputKept) {
    TempFolder folder;
    folder.Write("in.txt", "Text.\n");
    std::filesystem::create_symlink("in.txt", folder.Path("link.txt"));
    const ProcessResult result = RunProcess({"/bin/sh", "-c", "cd \"$2\" && " + GetParam().shell,
                                             "sh", kScriboltBinary, folder.path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("would replace the input"), std::string::npos) << result.err;
    EXPECT_EQ(folder.Read("in.txt"), "Text.\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in.txt", "link.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    , InputAsItsOwnOutput,
    ::testing::Values(OwnOutputCase{"same_name", "\"$1\" --convert in.txt -o in.txt"},
                      OwnOutputCase{"other_spelling", "\"$1\" --convert in.txt -o ./in.txt"},
                      OwnOutputCase{"through_a_link", "\"$1\" --convert in.txt -o link.txt"},
                      OwnOutputCase{"standard_input", "\"$1\" --convert -o in.txt < in.txt"}),
    testing::RowName());

// A closed standard descriptor is opened on /dev/null at start, so that no file gets its number:
// messages for standard error never land in a page.
TEST(ConvertCommand, ClosedStandardDescriptorsNeverMixWithPages) {
    TempFolder folder;
    std::vector<std::string> args = {
        "/bin/sh", "-c", "exec \"$@\" <&- >&- 2>&-", "sh", kScriboltBinary, "--convert", "-j",
        "2",       "-d", folder.Path("site")};
    for (int i = 0; i < 40; ++i) {
        args.push_back(folder.Write("good" + std::to_string(i) + ".txt", "Line.\n"));
        const std::string bad = folder.Path("bad" + std::to_string(i) + ".txt");
        std::filesystem::create_directory(bad);
        args.push_back(bad);
    }
    const ProcessResult result = RunProcess(args);
    EXPECT_EQ(result.status, 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("site"))) {
        const std::string page = TempFolder::ReadFile(entry.path());
        EXPECT_EQ(page.find("scribolt:"), std::string::npos) << entry.path();
        EXPECT_NE(page.find("Line"), std::string::npos) << entry.path();
    }
}

// A name is bytes: one that is not UTF-8 is read and written as given, never as a look-alike.
TEST(ConvertCommand, NamesThatAreNotUtf8AreUsedAsGiven) {
    TempFolder folder;
    const std::string input = folder.Write("bad\xFF.txt", "Right file.\n");
    folder.Write("bad\xEF\xBF\xBD.txt", "Wrong file.\n");
    const std::string output = folder.Path("page\xFE.htm");
    const ProcessResult result = RunProcess({kScriboltBinary, "--convert", input, "-o", output});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(TempFolder::ReadFile(output).find("Right file"), std::string::npos);
    const ProcessResult missing =
        RunProcess({kScriboltBinary, "--convert", folder.Path("gone\xFF.txt")});
    EXPECT_EQ(missing.err, "scribolt: Cannot open file " + folder.Path("gone\xFF.txt") + "\n");
}

// Another user plants a link under the output's name while the input is read: the page is not
// written through it, and the file it leads to is left alone. The input is a named pipe, so the
// link is in place once the program has started reading.
TEST(ConvertCommand, LinkPlantedWhileConvertingIsNotFollowed) {
    TempFolder folder;
    const std::string input = folder.Path("in.txt");
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    const std::string victim = folder.Write("victim", "secret");
    const std::string output = folder.Path("out.htm");
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(folder.Path("err").c_str(), O_WRONLY | O_CREAT, 0600);
        ::dup2(err, STDERR_FILENO);
        ::execl(kScriboltBinary, kScriboltBinary, "--convert", input.c_str(), "-o", output.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int writer = ::open(input.c_str(), O_WRONLY);
    std::filesystem::create_symlink(victim, output);
    ASSERT_EQ(::write(writer, "Text.\n", 6), 6);
    ::close(writer);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(folder.Read("err"), "scribolt: Cannot create file " + output + "\n");
    EXPECT_EQ(folder.Read("victim"), "secret");
    EXPECT_TRUE(std::filesystem::is_symlink(output));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"err", "in.txt", "out.htm", "victim"}));
}

class SignalDuringASave : public ::testing::TestWithParam<int> {};

// A signal while a page is written keeps the old page, leaves no temporary file, and ends the
// program as that signal does. The input is a named pipe kept open, so the save is under way.
TEST_P(SignalDuringASave, KeepsTheOldPageAndNoTemporaryFile) {
    TempFolder folder;
    const std::string input = folder.Path("in.txt");
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    folder.Write("page.htm", "old");
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(kScriboltBinary, kScriboltBinary, "--convert", input.c_str(), "-o",
                folder.Path("page.htm").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int writer = ::open(input.c_str(), O_WRONLY);
    std::string text;
    while (text.size() < (1 << 20)) {
        text += "A line of the page.\n";
    }
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::usleep(200000);
    ::kill(child, GetParam());
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    EXPECT_EQ(folder.Read("page.htm"), "old");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in.txt", "page.htm"}));
}

INSTANTIATE_TEST_SUITE_P(, SignalDuringASave, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

}  // namespace
}  // namespace scribolt
