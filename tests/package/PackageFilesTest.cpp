// SPDX-License-Identifier: GPL-3.0-or-later
// The files installed beside the program: the manual page against --help and groff, the
// desktop file and the software centre's metadata against their validators and each other.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/package/PackageFiles.h"

namespace scribolt::testing {
namespace {

// A line of the manual page's source as it reads: "\-" is "-", font changes are dropped.
std::string Unescape(std::string line) {
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

// The options of the manual page: the option words of each tagged paragraph's tag under OPTIONS.
std::set<std::string> ManualOptions(const std::string& page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    bool inOptions = false;
    bool tagFollows = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
        } else if (inOptions && tagFollows) {
            options.merge(OptionWords(Unescape(line.substr(line.find(' ') + 1))));
        }
        tagFollows = line == ".TP";
    }
    return options;
}

std::string ManualPage() {
    return TempFolder::ReadFile(std::string(kPackagingBuildDir) + "/scribolt.1");
}

TEST(ManualPage, ListsTheOptionsOfHelp) {
    const std::set<std::string> help = HelpOptions();
    ASSERT_TRUE(help.contains("--convert") && help.contains("--encoding")) << "--help unread";
    EXPECT_EQ(ManualOptions(ManualPage()), help);
}

TEST(ManualPage, RendersWithoutWarnings) {
    if (!std::filesystem::exists("/usr/bin/man")) {
        GTEST_SKIP() << "man-db is not installed";
    }
    // As lintian renders a page: every groff warning on, on a terminal 80 columns wide.
    const ProcessResult man = RunProcess(
        {"/usr/bin/env", "LC_ALL=C.UTF-8", "MANROFFSEQ=", "MANWIDTH=80", "man", "--warnings", "-E",
         "UTF-8", "-l", "-Tutf8", "-Z", std::string(kPackagingBuildDir) + "/scribolt.1"});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("scribolt"), std::string::npos);
}

std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

const std::string kDesktopFile = std::string(kSourceDir) + "/app/window/resources/scribolt.desktop";
const std::string kMetainfo =
    std::string(kPackagingBuildDir) + "/example.quorvel.Scribolt.metainfo.xml";

TEST(DesktopFiles, PassTheirValidators) {
    for (const std::string tool : {"/usr/bin/desktop-file-validate", "/usr/bin/appstreamcli"}) {
        if (!std::filesystem::exists(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    const ProcessResult desktop = RunProcess({"/usr/bin/desktop-file-validate", kDesktopFile});
    EXPECT_EQ(desktop.status, 0);
    EXPECT_EQ(desktop.out + desktop.err, "");
    const ProcessResult appstream =
        RunProcess({"/usr/bin/appstreamcli", "validate", "--no-net", "--no-color", kMetainfo});
    EXPECT_EQ(appstream.status, 0) << appstream.out;
    // Hints of the kind "info" may stay; warnings and errors may not.
    EXPECT_EQ(Matches(appstream.out, R"((?:^|\n)([WE]: .*))"), std::set<std::string>{});
}

TEST(DesktopFiles, MetadataOffersTheFileTypesTheLauncherOpens) {
    std::set<std::string> launcherTypes;
    const std::string desktop = TempFolder::ReadFile(kDesktopFile);
    for (const std::string& list : Matches(desktop, R"(\nMimeType=([^\n]*))")) {
        std::istringstream types(list);
        for (std::string type; std::getline(types, type, ';');) {
            launcherTypes.insert(type);
        }
    }
    EXPECT_FALSE(launcherTypes.empty());
    const std::string metainfo = TempFolder::ReadFile(kMetainfo);
    EXPECT_EQ(Matches(metainfo, "<mediatype>([^<]*)</mediatype>"), launcherTypes);
    EXPECT_EQ(Matches(metainfo, R"(<launchable type="desktop-id">([^<]*)<)"),
              std::set<std::string>{"scribolt.desktop"});
}

}  // namespace
}  // namespace scribolt::testing
