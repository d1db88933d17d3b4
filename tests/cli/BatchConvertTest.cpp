// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <system_error>
#include <variant>

#include "app/cli/BatchConvert.h"
#include "convert/TextFile.h"
#include "convert/WebPage.h"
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

using testing::kGolden;

// One row of the command line table. Fields are filled by position, so a row that sets a late
// field writes {} for the unused ones before it. The status decides which checks apply: with 2 the
// row's refusal is looked for in the message, with any other status standard error must consist of
// exactly the lines in errors, which for an empty list means no output.
struct BatchCase {
    const char* name;
    std::vector<std::string> args;  // after --convert; "%" stands for the test's folder
    int status;
    // Page names are relative to the test's folder and take no "%". For example "site/tags.htm" ->
    // "tags-and-references" compares that page with tags-and-references.htm among the golden
    // files.
    std::map<std::string, std::string> goldenPages = {};   // page in the folder -> its golden case
    // For pages without a golden file: the test decodes the input and makes the expected page
    // itself. The encoding field steers this side alone, so it must agree with any --encoding
    // given in args.
    std::map<std::string, std::string> decodedPages = {};  // page -> input read with `encoding`
    // Every line on standard error, in any order; "%" as above.
    std::vector<std::string> errors = {};
    // Looked for anywhere in standard error, after "%" is replaced. An empty text would match
    // every message, so a row with status 2 should give one.
    std::string refusal = {};  // for a refused command line: part of its message
    ReadEncoding encoding = ReadEncoding::Automatic;
    bool inFolder = false;  // runs in the test's folder, where relative names lead

    // GoogleTest finds this function by the argument's type and shows the row's name in its
    // output, where it would otherwise print the bytes of the struct.
    friend void PrintTo(const BatchCase& row, std::ostream* os) { *os << row.name; }
};

// Replaces every "%", so "%/notes.htm would replace the input %/notes.htm" gets the folder twice.
// Each search starts again from the beginning of the text, so the loop ends only if the folder's
// own path has no "%" in it.
std::string InFolder(std::string text, const TempFolder& folder) {
    for (std::size_t at; (at = text.find('%')) != std::string::npos;) {
        text.replace(at, 1, folder.path());
    }
    return text;
}

// With several workers the order of messages is not fixed, so both sides are compared sorted.
// Repeated lines are kept, and a message printed twice therefore does not match one expected line.
// Empty text gives no lines, and a final line break adds none.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Names are relative to the folder, such as "sub/blank.txt", to match those WriteInputs returns.
// Folders themselves are not listed, so an empty one does not show up. Sorting is needed because
// directory iteration has no defined order.
std::vector<std::string> AllFiles(const TempFolder& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!entry.is_directory()) {
            files.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The inputs every row starts from.
std::vector<std::string> WriteInputs(const TempFolder& folder) {
    std::filesystem::create_directory(folder.Path("sub"));
    const auto golden = [](const std::string& name) {
        return TempFolder::ReadFile(kGolden + "/" + name + ".txt");
    };
    // notes.txt and notes.htm are a pair on purpose: the page of the first has the name of the
    // second, which the refusal rows rely on. In utf8.txt the bytes C3 A9 are one "é" in UTF-8 but
    // "Ã©" in Windows-1252. In mixed.txt the lone E9 before the line break is not valid UTF-8,
    // though it is "é" in Windows-1252.
    const std::map<std::string, std::string> inputs = {
        {"prose.txt", golden("prose")},
        {"tags.txt", golden("tags-and-references")},
        {"sub/blank.txt", golden("blank-first-line")},
        {"sub/prose.txt", golden("prose")},
        {"notes.htm", "<p>an earlier page</p>"},
        {"notes.txt", "notes\n"},
        {"utf8.txt", "Caf\xC3\xA9\n"},
        {"mixed.txt", "Caf\xC3\xA9 \xE9\n"},
    };
    // The names are handed back so that the caller can start its list of expected files from them.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : inputs) {
        folder.Write(name, bytes);
        names.push_back(name);
    }
    return names;
}

// Holds no state of its own: each row runs as a separate test with a fresh folder and fresh
// inputs.
class BatchCommand : public ::testing::TestWithParam<BatchCase> {};

// Every page equals the page of a one-file run; nothing else is left in the folder.
TEST_P(BatchCommand, WritesTheExpectedPagesAndMessages) {
    const BatchCase& row = GetParam();
    TempFolder folder;
    // Starts with the inputs and gains each expected page below. A row that names no pages thus
    // demands that the run adds no file at all.
    std::vector<std::string> expectedFiles = WriteInputs(folder);
    std::vector<std::string> args = {kScriboltBinary, "--convert"};
    // env -C changes the folder of the child process alone, leaving the test's own working folder
    // as it was. Put in front, it makes the command "/usr/bin/env -C FOLDER scribolt --convert
    // ...".
    if (row.inFolder) {
        args.insert(args.begin(), {"/usr/bin/env", "-C", folder.path()});
    }
    for (const std::string& arg : row.args) {
        args.push_back(InFolder(arg, folder));
    }

    const ProcessResult result = RunProcess(args);

    EXPECT_EQ(result.status, row.status) << result.err;
    for (const auto& [page, golden] : row.goldenPages) {
        EXPECT_EQ(folder.Read(page), TempFolder::ReadFile(kGolden + "/" + golden + ".htm")) << page;
        expectedFiles.push_back(page);
    }
    // The expected page is computed after the run from the input as it then stands. For
    // utf8_read_as_windows_1252 that is the page of the text "CafÃ©", which shows that the option
    // reached the decoder.
    for (const auto& [page, input] : row.decodedPages) {
        EXPECT_EQ(folder.Read(page),
                  MakeWebPage(DecodeTextFile(folder.Read(input), row.encoding)).page)
            << page;
        expectedFiles.push_back(page);
    }
    // Comparing the complete lists finds a missing page as well as a surplus one, such as a
    // temporary file left behind.
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(AllFiles(folder), expectedFiles);
    // A refused command line must begin with the program's name, hence rfind at position 0, and
    // must also show the usage. Just a part of the message is compared here, while the other
    // branch compares standard error line by line.
    if (row.status == 2) {
        EXPECT_EQ(result.err.rfind("scribolt: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(InFolder(row.refusal, folder)), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Usage: "), std::string::npos);
    } else {
        std::vector<std::string> errors;
        // The prefix is added here, so the rows give the message without it.
        for (const std::string& error : row.errors) {
            errors.push_back("scribolt: " + InFolder(error, folder));
        }
        std::sort(errors.begin(), errors.end());
        EXPECT_EQ(SortedLines(result.err), errors);
    }
    // Holds for every row: messages, even the usage text of a refusal, belong on standard error.
    EXPECT_EQ(result.out, "");
}

// Row names use letters, digits and underscores, as GoogleTest requires of parameter names. In
// folder_that_cannot_be_made the output folder would lie below prose.txt, a plain file, so each of
// the two pages reports its own failure and the status is 1, not 2. The rows with parent steps
// reach one file by two spellings: "sub/../notes.htm" is notes.htm, so comparing names as text
// would miss the clash. In jobs_past_the_largest_count, 4294967297 is 2^32 + 1, which would become
// an acceptable 1 if cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    , BatchCommand,
    ::testing::Values(
        BatchCase{"three_inputs_into_a_folder",
                  {"%/prose.txt", "%/tags.txt", "%/sub/blank.txt", "-d", "%/site", "-j", "2"},
                  0,
                  {{"site/prose.htm", "prose"},
                   {"site/tags.htm", "tags-and-references"},
                   {"site/blank.htm", "blank-first-line"}}},
        BatchCase{"one_input_into_a_folder",
                  {"-d", "%/site", "%/sub/blank.txt"},
                  0,
                  {{"site/blank.htm", "blank-first-line"}}},
        BatchCase{"inputs_beside_themselves",
                  {"%/prose.txt", "%/sub/blank.txt", "-j", "1"},
                  0,
                  {{"prose.htm", "prose"}, {"sub/blank.htm", "blank-first-line"}}},
        BatchCase{"missing_input_among_good_ones",
                  {"%/prose.txt", "%/missing.txt", "%/tags.txt", "-d", "%/site"},
                  1,
                  {{"site/prose.htm", "prose"}, {"site/tags.htm", "tags-and-references"}},
                  {},
                  {"Cannot open file %/missing.txt"}},
        BatchCase{"folder_that_cannot_be_made",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/prose.txt/site"},
                  1,
                  {},
                  {},
                  {"Cannot create file %/prose.txt/site/prose.htm",
                   "Cannot create file %/prose.txt/site/tags.htm"}},
        BatchCase{"same_name_from_two_folders",
                  {"%/prose.txt", "%/tags.txt", "%/sub/prose.txt", "-d", "%/site"},
                  2,
                  {},
                  {},
                  {},
                  "%/prose.txt and %/sub/prose.txt would both be written to %/site/prose.htm"},
        BatchCase{"page_that_would_replace_an_input",
                  {"%/notes.htm", "%/prose.txt"},
                  2,
                  {},
                  {},
                  {},
                  "%/notes.htm would replace the input %/notes.htm"},
        BatchCase{"relative_page_that_would_replace_an_input",
                  {"notes.htm", "prose.txt"},
                  2,
                  {},
                  {},
                  {},
                  "notes.htm would replace the input notes.htm",
                  ReadEncoding::Automatic,
                  true},
        BatchCase{"page_whose_input_is_named_through_a_parent_step",
                  {"notes.txt", "sub/../notes.htm"},
                  2,
                  {},
                  {},
                  {},
                  "notes.htm would replace the input sub/../notes.htm",
                  ReadEncoding::Automatic,
                  true},
        BatchCase{"page_into_a_folder_named_through_a_parent_step",
                  {"-d", "sub/..", "prose.txt", "notes.htm"},
                  2,
                  {},
                  {},
                  {},
                  "sub/../notes.htm would replace the input notes.htm",
                  ReadEncoding::Automatic,
                  true},
        BatchCase{"absolute_input_named_through_a_parent_step",
                  {"%/notes.txt", "%/sub/../notes.htm"},
                  2,
                  {},
                  {},
                  {},
                  "%/notes.htm would replace the input %/sub/../notes.htm"},
        BatchCase{"output_file_with_two_inputs",
                  {"%/prose.txt", "%/tags.txt", "-o", "%/page.htm"},
                  2,
                  {},
                  {},
                  {},
                  "use -d FOLDER"},
        BatchCase{
            "standard_input_among_several", {"%/prose.txt", "-"}, 2, {}, {}, {}, "standard input"},
        BatchCase{"utf8_read_as_windows_1252",
                  {"--encoding", "windows-1252", "%/utf8.txt", "-o", "%/page.htm"},
                  0,
                  {},
                  {{"page.htm", "utf8.txt"}},
                  {},
                  {},
                  ReadEncoding::Windows1252},
        BatchCase{"windows_1252_byte_among_utf8_read_as_utf8",
                  {"--encoding=utf-8", "%/mixed.txt", "%/utf8.txt", "-d", "%/site"},
                  0,
                  {},
                  {{"site/mixed.htm", "mixed.txt"}, {"site/utf8.htm", "utf8.txt"}},
                  {},
                  {},
                  ReadEncoding::Utf8},
        // A worker count is a whole number of at least 1, all of it: nothing is written otherwise.
        BatchCase{"jobs_with_trailing_garbage",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/site", "-j", "2x"},
                  2,
                  {},
                  {},
                  {},
                  "-j needs a whole number of at least 1, not '2x'"},
        BatchCase{"jobs_zero",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/site", "-j", "0"},
                  2,
                  {},
                  {},
                  {},
                  "not '0'"},
        BatchCase{"jobs_negative",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/site", "-j", "-1"},
                  2,
                  {},
                  {},
                  {},
                  "not '-1'"},
        BatchCase{"jobs_empty",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/site", "-j", ""},
                  2,
                  {},
                  {},
                  {},
                  "not ''"},
        BatchCase{"jobs_past_the_largest_count",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/site", "-j", "4294967297"},
                  2,
                  {},
                  {},
                  {},
                  "not '4294967297'"},
        BatchCase{"jobs_huge",
                  {"%/prose.txt", "%/tags.txt", "-d", "%/site", "-j", "99999999999999999999999"},
                  2,
                  {},
                  {},
                  {},
                  "not '99999999999999999999999'"},
        BatchCase{"unknown_encoding",
                  {"--encoding", "latin-9", "%/prose.txt"},
                  2,
                  {},
                  {},
                  {},
                  "unknown encoding 'latin-9'"}),
    testing::RowName());

// On a terminal one line shows the progress, rewritten in place and erased at the end; a failure
// is printed on a line of its own. (Elsewhere nothing but failures is printed: the table above.)
TEST(BatchProgress, IsOneLineOnATerminal) {
    TempFolder folder;
    WriteInputs(folder);
    // This is one string for a shell to split, so the folder's path must hold no spaces or shell
    // characters. A single worker keeps two files from being converted at once, and the missing
    // input in the middle puts a failure between two progress updates.
    const std::string command = std::string(kScriboltBinary) + " --convert -j 1 -d " +
                                folder.Path("site") + " " + folder.Path("prose.txt") + " " +
                                folder.Path("missing.txt") + " " + folder.Path("tags.txt");
    // script gives the command a terminal and copies what it shows to standard output.
    const ProcessResult result = RunProcess({"/usr/bin/script", "-qec", command, "/dev/null"});
    // The -e option makes script return the command's own status, here 1 for the missing file.
    // With -q it adds no start and end messages that would disturb the check of the last
    // characters. The /dev/null argument discards its log file.
    EXPECT_EQ(result.status, 1) << result.out;
    const std::string& shown = result.out;
    // "\r" goes back to the start of the line and "\x1b[K" erases from the cursor to its end, so a
    // shorter text leaves no remains of a longer one. The inputs are far below a megabyte, hence 0
    // MB.
    EXPECT_NE(shown.find("\r1/3 files, 0 MB\x1b[K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r2/3 files, 0 MB\x1b[K"), std::string::npos) << shown;
    // The progress text must be erased before the message, or the two would run together on one
    // line.
    EXPECT_NE(shown.find("\r\x1b[Kscribolt: Cannot open file " + folder.Path("missing.txt")),
              std::string::npos)
        << shown;
    // Erasing must be the very last output, with no line break after it, so that the shell's
    // prompt starts on a clean line.
    EXPECT_TRUE(shown.ends_with("\r\x1b[K")) << shown;
}

// A page's name that comes to lead to an input while the batch runs does not let the page
// replace the input: that page fails, the others are written, no temporary file is left.
TEST(BatchRun, LinkToAnInputPlantedMeanwhileIsNotFollowed) {
    // The order of steps matters: the plan is made while s.htm does not exist, so planning has no
    // clash to refuse. The link appears later, from the hook inside the run.
    TempFolder folder;
    const std::string big = folder.Write("big.txt", "Big.\n");
    const std::string small = folder.Write("s.txt", "Small.\n");
    BatchHooks hooks;
    // The hook may run for more than one page. Once the link exists, creating it again fails, and
    // the overload with an error code keeps that from throwing inside the batch.
    hooks.beforeReplacing = [&] {
        std::error_code ignored;
        std::filesystem::create_symlink(small, folder.Path("s.htm"), ignored);
    };
    // The output folder is the inputs' own, so the pages are big.htm and s.htm beside big.txt and
    // s.txt. The assertion comes first because std::get throws when the plan holds the other
    // alternative.
    const auto plan = PlanBatch({big, small}, folder.path());
    ASSERT_TRUE(std::holds_alternative<std::vector<Conversion>>(plan));
    EXPECT_FALSE(RunBatch(std::get<std::vector<Conversion>>(plan), 1, ReadEncoding::Automatic,
                          false, hooks));
    // Had the page been written through the link, s.txt would now hold HTML. The link must also
    // still be a link, and the exact list of names rules out a leftover temporary file.
    EXPECT_EQ(folder.Read("s.txt"), "Small.\n");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("s.htm")));
    EXPECT_NE(folder.Read("big.htm").find("Big"), std::string::npos);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"big.htm", "big.txt", "s.htm", "s.txt"}));
}

// The parameter is the number of thread starts that succeed before each further one fails.
class ThreadsThatCannotBeMade : public ::testing::TestWithParam<int> {};

// When the system makes only some of the threads asked for, the workers made (at least the
// calling thread) convert every file.
TEST_P(ThreadsThatCannotBeMade, LeaveTheBatchToTheWorkersMade) {
    TempFolder folder;
    std::vector<std::string> inputs;
    for (int i = 0; i < 20; ++i) {
        inputs.push_back(folder.Write("in" + std::to_string(i) + ".txt", "Text.\n"));
    }
    int made = 0;
    BatchHooks hooks;
    // The original function is copied before the hook is replaced. Calling hooks.startThread from
    // inside the new one would call itself without end.
    const auto start = hooks.startThread;
    hooks.startThread = [&](std::function<void()> work) {
        // Throws the same error as std::thread does when the system has no thread to give. The
        // counter stays at the limit, so later attempts fail too.
        if (made == GetParam()) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++made;
        return start(std::move(work));
    };
    const auto plan = PlanBatch(inputs, folder.Path("site"));
    std::filesystem::create_directory(folder.Path("site"));
    // Eight workers are asked for, more than either limit allows. With 0 the calling thread has to
    // convert the 20 files alone; with 2 it has two helpers. A shortage of threads still counts as
    // success.
    EXPECT_TRUE(RunBatch(std::get<std::vector<Conversion>>(plan), 8, ReadEncoding::Automatic, false,
                         hooks));
    // Shows that the batch asked for at least as many threads as the limit allows, so a run that
    // never tried to start one would fail with the parameter 2.
    EXPECT_EQ(made, GetParam());
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("site"))) {
        pages.push_back(entry.path().filename().string());
        EXPECT_NE(TempFolder::ReadFile(entry.path()).find("Text"), std::string::npos);
    }
    // Together with the text check in the loop this shows that no file was dropped with the
    // workers that could not start.
    EXPECT_EQ(pages.size(), inputs.size());
}

// The tests are named made_0 and made_2: no extra thread at all, and some but not enough.
INSTANTIATE_TEST_SUITE_P(, ThreadsThatCannotBeMade, ::testing::Values(0, 2),
                         [](const auto& row) { return "made_" + std::to_string(row.param); });

// The same with the system's own limit: a user who may run 30 processes asks for 200 workers.
// The user is a number no account and no other process has, so that the limit counts this run's
// own threads alone (the user nobody's count is shared with every process of nobody on the
// machine, other test runs included), and the program is a copy in the test's own folder, which
// any user may reach wherever the build tree lives. Needs root, to take on that number.
TEST(BatchRun, ProcessLimitOfTheUserLeavesFewerWorkers) {
    // Checked before anything is created, so a machine without root or these tools reports the
    // test as skipped, not failed.
    if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv") ||
        !std::filesystem::exists("/bin/bash")) {
        GTEST_SKIP() << "needs root and setpriv to run as a user of no account";
    }
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const std::string program = folder.Path("scribolt");
    // copy_file carries over the permission bits as well, so the copy can be executed.
    std::filesystem::copy_file(kScriboltBinary, program);
    // Collected as shell text, each name with a space before it, and appended to the bash command
    // below. The names are not quoted, so the folder's path must have no spaces or shell
    // characters.
    std::string inputs;
    for (int i = 0; i < 300; ++i) {
        inputs += " " + folder.Write("in" + std::to_string(i) + ".txt", "Text.\n");
    }
    // Gives a number from 2000000000 to 2099999999, which still fits a signed 32-bit integer. A
    // random value of 123456789, for example, leaves 23456789 and so user 2023456789. The random
    // part makes it unlikely that two runs at the same time share a number and with it the limit.
    const std::string user = std::to_string(2'000'000'000u + std::random_device()() % 100'000'000u);
    // The user is changed first because the process limit does not bind root. bash then lowers the
    // limit and uses exec, so the program inherits it and takes the shell's place instead of being
    // a further process. Within the command "$0" is the copied program and "$1" the output folder,
    // the two arguments after the script text.
    const ProcessResult result = RunProcess(
        {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--",
         "/bin/bash", "-c", "ulimit -u 30 && exec \"$0\" --convert -j 200 -d \"$1\"" + inputs,
         program, folder.Path("site")});
    // Most of the 200 workers cannot start under a limit of 30, yet the run must report success
    // and print no reason to fail.
    EXPECT_EQ(result.status, 0) << result.err;
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("site"))) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left";
        ++pages;
    }
    // One page for each of the 300 inputs, so none was lost with a worker that did not start.
    EXPECT_EQ(pages, 300u);
}

}  // namespace
}  // namespace scribolt
