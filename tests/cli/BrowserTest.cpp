// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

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

// Converts a golden text with the program, loads the page in headless Chromium and checks the
// document the browser built, not the bytes written. BrowserDocument returns that document as
// text, and Count tallies a tag in it. Without a browser at this path the test is skipped.
constexpr const char* kChromium = "/usr/bin/chromium";

// Overlapping matches count too, as the search resumes one character after each hit: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The page as a real browser reads it: the document it builds, serialised back.
std::string BrowserDocument(const TempFolder& folder, const std::string& page) {
    const ProcessResult result = RunProcess(
        {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + folder.Path("profile"), "--dump-dom", "file://" + page});
    // ASSERT_EQ cannot be used in a function that returns a value, so after a failure the caller's
    // checks still run.
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

TEST(PageInBrowser, ShowsTitleHeadingParagraphsAndOriginalCharacters) {
    if (!std::filesystem::exists(kChromium)) {
        GTEST_SKIP() << "chromium is not installed; ./test.sh installs it";
    }
    TempFolder folder;
    const std::string page = folder.Path("prose.htm");
    const ProcessResult convert =
        RunProcess({kScriboltBinary, "--convert", testing::kGolden + "/prose.txt", "-o", page});
    ASSERT_EQ(convert.status, 0) << convert.err;

    const std::string dom = BrowserDocument(folder, page);
    EXPECT_NE(dom.find("<title>A SHORT STORY</title>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<h5><center>A short story</center></h5>"), std::string::npos) << dom;
    // The converter writes <P>; the browser serialises tag names in lower case.
    EXPECT_EQ(Count(dom, "<p>"), 4u) << "one paragraph after each of the four line breaks\n" << dom;
    // Full stops written as &#46; come back decoded.
    EXPECT_NE(dom.find("1 May.<sup>1</sup> The author (ann@example.org) wrote it."),
              std::string::npos)
        << dom;
    EXPECT_NE(dom.find("Caf\u00e9, na\u00efve, \u00e9t\u00e9 and \u00c5ngstr\u00f6m cost \u20ac5"),
              std::string::npos)
        << dom;
    EXPECT_NE(dom.find("Snow: \u2603."), std::string::npos) << dom;
}

}  // namespace
}  // namespace scribolt
