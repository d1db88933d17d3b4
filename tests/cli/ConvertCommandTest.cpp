#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include "tests/support/Golden.h"

namespace scribolt {
namespace {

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
        RunProcess({SCRIBOLT_BINARY, "--convert", input, "-o", folder.Path("page.htm")});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(folder.Read("page.htm"), expected);

    const ProcessResult piped = RunProcess({SCRIBOLT_BINARY, "--convert"}, input);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, expected);
}

INSTANTIATE_TEST_SUITE_P(, GoldenPageCommand, ::testing::ValuesIn(testing::GoldenNames(kGolden)),
                         testing::GoldenTestName());

TEST(ConvertCommand, DashReadsStandardInputWithoutADisplay) {
    TempFolder folder;
    const std::string input = folder.Write("in.txt", "Title\nBody.\n");
    const ProcessResult result = RunProcess({SCRIBOLT_BINARY, "--convert", "-"}, input,
                                            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("<h5><center>Title</center></h5><!--title-->\r\n<P>\r\nBody&#46;"),
              std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST(ConvertCommand, InputThatCannotBeOpened) {
    TempFolder folder;
    for (const std::string& input : {folder.Path("missing.txt"), folder.path()}) {
        const ProcessResult result = RunProcess({SCRIBOLT_BINARY, "--convert", input});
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
            RunProcess({SCRIBOLT_BINARY, "--convert", input, "-o", output});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "scribolt: Cannot create file " + output + "\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"in.txt", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("sub")));
}

TEST(ConvertCommand, FullStandardOutputIsAnError) {
    const ProcessResult result =
        RunProcess({SCRIBOLT_BINARY, "--convert"}, kGolden + "/prose.txt", {}, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "scribolt: Unable to write to standard output\n");
}

TEST(ConvertCommand, HelpVersionAndWrongArguments) {
    const ProcessResult help = RunProcess({SCRIBOLT_BINARY, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("scribolt --convert [INPUT...] [-o OUTPUT | -d FOLDER] [-j N]"),
              std::string::npos);

    const ProcessResult version = RunProcess({SCRIBOLT_BINARY, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("scribolt ", 0), 0u);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{SCRIBOLT_BINARY, "--convert", "--bogus"},
          std::vector<std::string>{SCRIBOLT_BINARY, "--convert", "a.txt", "b.txt", "-o", "c"},
          std::vector<std::string>{SCRIBOLT_BINARY, "--convert", "a.txt", "-o"}}) {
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
        {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "timeout", "3", SCRIBOLT_BINARY, text});
    EXPECT_EQ(result.status, 124) << "the window ended early: " << result.err;
    EXPECT_EQ(result.err.find("cannot load the window"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace scribolt
