// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/TextFile.h"
#include "convert/WebPage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeTextFile.h"

#include "tests/support/Golden.h"

namespace scribolt {
namespace {

// Every NAME.txt in the golden folder is a source file whose page must equal NAME.htm.
class GoldenPage : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenPage, LibraryBuildsTheExpectedPage) {
    const std::string base = testing::kGolden + "/" + GetParam();
    const std::string expected = testing::TempFolder::ReadFile(base + ".htm");
    ASSERT_FALSE(expected.empty()) << base << ".htm is missing";
    EXPECT_EQ(MakeWebPage(testing::WholeTextFile(base + ".txt")).page, expected);
}

INSTANTIATE_TEST_SUITE_P(, GoldenPage, ::testing::ValuesIn(testing::GoldenNames(testing::kGolden)),
                         testing::GoldenTestName());

}  // namespace
}  // namespace scribolt
