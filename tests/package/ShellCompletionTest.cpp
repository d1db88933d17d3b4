// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion, run in a real bash with the bash-completion framework, as Tab runs it.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/package/PackageFiles.h"
#include "tests/support/RowName.h"

namespace scribolt::testing {
namespace {

// Asks the real completion function what it offers for a command line and compares the answer with
// fixed sets, with the program's help and with what the program accepts. Complete splits the line,
// passes the words to a fresh bash and collects the offers as a set, so their order and repeats do
// not count. The fixture supplies a small folder whose entries tell options, files and folders
// apart.
const std::string kFramework = "/usr/share/bash-completion/bash_completion";

// Calls the completion as bash does for the command line `line`, the cursor at its end, in
// `folder`, and returns what it offers.
std::set<std::string> Complete(const std::string& folder, const std::string& line) {
    // The words as bash splits them: at blanks, and around "=", one of its word breaks.
    std::vector<std::string> words{""};
    // A trailing blank or "=" leaves an empty last word, which is the word being completed.
    // "scribolt --encoding=w" becomes scribolt, --encoding, = and w, so the completion sees "=" as
    // the previous word and must look one further back for the option.
    for (const char c : line) {
        if (c == ' ') {
            words.emplace_back();
        } else if (c == '=') {
            if (!words.back().empty()) {
                words.emplace_back();
            }
            words.back() = "=";
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    // After the four fixed arguments are shifted away, only the words remain, and the last is the
    // current one. A failed source or cd exits with 1; otherwise the status is that of printf,
    // whatever the completion function returned.
    const std::string script = R"(
        source "$1" && source "$2" && cd "$3" || exit 1
        COMP_LINE=$4 COMP_POINT=${#4}
        shift 4
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
        _scribolt scribolt "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
        printf '%s\n' "${COMPREPLY[@]}")";
    // The argument after the script becomes $0, so kFramework is $1. Without start-up files, the
    // user's own bash settings cannot change the offers.
    std::vector<std::string> args{
        "/bin/bash",   "--norc",
        "--noprofile", "-c",
        script,        "bash",
        kFramework,    std::string(kSourceDir) + "/packaging/scribolt.bash-completion",
        folder,        line};
    args.insert(args.end(), words.begin(), words.end());
    const ProcessResult bash = RunProcess(args);
    EXPECT_EQ(bash.status, 0) << bash.err;
    std::set<std::string> offered;
    std::istringstream lines(bash.out);
    for (std::string offer; std::getline(lines, offer);) {
        // With no offers printf still prints one blank line, which must not count as an offer.
        if (!offer.empty()) {
            offered.insert(offer);
        }
    }
    return offered;
}

class ShellCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFramework)) {
            GTEST_SKIP() << "bash-completion is not installed";
        }
        folder_.Write("notes.txt", "Notes.");
        // A file that looks like an option: it must be missing from the answer to "scribolt -" but
        // offered after "--".
        folder_.Write("-odd.txt", "Odd.");
        std::filesystem::create_directory(folder_.Path("site"));
    }

    TempFolder folder_;
};

TEST_F(ShellCompletionTest, OffersTheOptionsOfHelp) {
    EXPECT_EQ(Complete(folder_.path(), "scribolt -"), HelpOptions());
}

TEST_F(ShellCompletionTest, OffersEncodingsTheProgramTakes) {
    const std::set<std::string> encodings = Complete(folder_.path(), "scribolt --encoding ");
    EXPECT_EQ(encodings, std::set<std::string>({"auto", "utf-8", "windows-1252"}));
    // Ties the completion's list to the program: an encoding that is offered but refused fails
    // here.
    for (const std::string& encoding : encodings) {
        EXPECT_EQ(RunProcess({kScriboltBinary, "--convert", "--encoding", encoding}).status, 0)
            << encoding;
    }
}

struct CompletionRow {
    std::string name;
    std::string line;
    std::set<std::string> offered;
};

// The quotes make a trailing blank visible, and that blank decides which word is completed.
void PrintTo(const CompletionRow& row, std::ostream* out) {
    *out << '"' << row.line << '"';
}

// Takes the parameter interface alone, because TestWithParam would bring in a second Test base
// beside the fixture's.
class CompletionTable : public ShellCompletionTest,
                        public ::testing::WithParamInterface<CompletionRow> {};

TEST_P(CompletionTable, OffersWhatTheWordNeeds) {
    EXPECT_EQ(Complete(folder_.path(), GetParam().line), GetParam().offered);
}

const std::set<std::string> kEverything{"-odd.txt", "notes.txt", "site"};

// The job count row types "n", which would match notes.txt, to show that no file is offered there.
INSTANTIATE_TEST_SUITE_P(
    Words, CompletionTable,
    ::testing::Values(
        CompletionRow{"an_option", "scribolt --convert --e", {"--encoding"}},
        CompletionRow{"an_encoding_after_equals", "scribolt --encoding=w", {"windows-1252"}},
        CompletionRow{"an_input", "scribolt --convert n", {"notes.txt"}},
        CompletionRow{"the_window_file", "scribolt ", kEverything},
        CompletionRow{"the_output_file", "scribolt --convert notes.txt -o ", kEverything},
        CompletionRow{"the_output_after_equals", "scribolt --convert --output=", kEverything},
        CompletionRow{"folders_for_d", "scribolt --convert -d ", {"site"}},
        CompletionRow{"folders_for_folder", "scribolt --convert --folder=", {"site"}},
        CompletionRow{"no_files_for_a_job_count", "scribolt --convert -j n", {}},
        CompletionRow{"files_after_end_of_options", "scribolt -- -", {"-odd.txt"}}),
    RowName());

}  // namespace
}  // namespace scribolt::testing
