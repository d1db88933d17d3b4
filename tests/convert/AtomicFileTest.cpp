#include "convert/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "convert/FileError.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using Names = std::vector<std::string>;

mode_t Permissions(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFile, CreatesAndReplacesLeavingNoStrayFile) {
    testing::TempFolder folder;
    WriteFileAtomically(folder.Path("page.htm"), "first");
    EXPECT_EQ(folder.Read("page.htm"), "first");
    ::chmod(folder.Path("page.htm").c_str(), 0640);
    WriteFileAtomically(folder.Path("page.htm"), "second");
    EXPECT_EQ(folder.Read("page.htm"), "second");
    EXPECT_EQ(Permissions(folder.Path("page.htm")), 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
}

TEST(AtomicFile, NewFileGetsTheUsualPermissions) {
    testing::TempFolder folder;
    const mode_t mask = ::umask(022);
    WriteFileAtomically(folder.Path("new.htm"), "x");
    ::umask(mask);
    EXPECT_EQ(Permissions(folder.Path("new.htm")), 0644u);
}

TEST(AtomicFile, AbandonedWriteLeavesTheOldFile) {
    testing::TempFolder folder;
    folder.Write("page.htm", "old");
    {
        AtomicFileWriter writer(folder.Path("page.htm"));
        writer.Write("half of the new");
    }
    EXPECT_EQ(folder.Read("page.htm"), "old");
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
}

TEST(AtomicFile, TargetThatCannotBeCreated) {
    testing::TempFolder folder;
    folder.Write("file", "x");
    std::filesystem::create_directory(folder.Path("folder"));
    for (const std::string& path :
         {folder.Path("missing/page.htm"), folder.Path("file/page.htm"), folder.Path("folder")}) {
        try {
            WriteFileAtomically(path, "page");
            ADD_FAILURE() << path << " written";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
        }
    }
    EXPECT_EQ(folder.Names(), (Names{"file", "folder"}));
}

// A file-size limit makes the disk refuse the bytes, as a full disk would.
TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoStrayFile) {
    testing::TempFolder folder;
    folder.Write("page.htm", "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        WriteFileAtomically(folder.Path("page.htm"), std::string(5000, 'x'));
    } catch (const FileError& error) {
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(message, "Unable to write to " + folder.Path("page.htm"));
    EXPECT_EQ(folder.Read("page.htm"), "old");
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
}

TEST(AtomicFile, WritesThroughASymbolicLink) {
    testing::TempFolder folder;
    folder.Write("real.htm", "old");
    std::filesystem::create_symlink(folder.Path("real.htm"), folder.Path("link.htm"));
    WriteFileAtomically(folder.Path("link.htm"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.htm")));
    EXPECT_EQ(folder.Read("real.htm"), "new");
}

}  // namespace
}  // namespace scribolt
