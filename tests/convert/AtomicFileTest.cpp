// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/AtomicFile.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "convert/FileError.h"
#include "tests/support/AsNobody.h"
#include "tests/support/Golden.h"
#include "tests/support/TempFolder.h"

namespace scribolt {
namespace {

using testing::kNobody;
using testing::kNoGroup;

using Names = std::vector<std::string>;

mode_t Permissions(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

struct stat Status(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// What a write ends with: "written", or the error's message.
std::string TryToWrite(const std::string& path, std::string_view bytes,
                       const SaveOptions& options = {}) {
    try {
        WriteFileAtomically(path, bytes, options);
        return "written";
    } catch (const FileError& error) {
        return error.what();
    }
}

// Runs TryToWrite in a child process that has become the user nobody, and returns its outcome.
std::string TryToWriteAsNobody(const std::string& path, std::string_view bytes) {
    return testing::RunAsNobody([&] { return TryToWrite(path, bytes); });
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
    for (const std::string& path : {std::string(), folder.Path("missing/page.htm"),
                                    folder.Path("file/page.htm"), folder.Path("folder")}) {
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

// A commit whose rename fails, here because a folder took the target's place meanwhile.
TEST(AtomicFile, FailedRenameLeavesNoStrayFile) {
    testing::TempFolder folder;
    AtomicFileWriter writer(folder.Path("page.htm"));
    writer.Write("page");
    std::filesystem::create_directory(folder.Path("page.htm"));
    EXPECT_THROW(writer.Commit(), FileError);
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("page.htm")));
}

// The user's rights decide as access(W_OK) does: root may replace a read-only file, as editors
// run as root do; anyone else is refused and the file stays as it was.
TEST(AtomicFile, ReadOnlyTarget) {
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old");
    ::chmod(path.c_str(), 0444);
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(TryToWrite(path, "new"), root ? "written" : "Cannot create file " + path);
    EXPECT_EQ(folder.Read("page.htm"), root ? "new" : "old");
    EXPECT_EQ(Permissions(path), 0444u);
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
}

struct RightsCase {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool writable;

    friend void PrintTo(const RightsCase& row, std::ostream* os) { *os << row.name; }
};

class RightsOfAnotherUser : public ::testing::TestWithParam<RightsCase> {};

// The user nobody saves into a folder anyone may write.
TEST_P(RightsOfAnotherUser, DecideWhetherTheTargetIsReplaced) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const RightsCase& row = GetParam();
    testing::TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const std::string path = folder.Write("page.htm", "old");
    ASSERT_EQ(::chown(path.c_str(), row.owner, 0), 0);
    ::chmod(path.c_str(), row.mode);

    const std::string outcome = TryToWriteAsNobody(path, "new");

    EXPECT_EQ(outcome, row.writable ? "written" : "Cannot create file " + path);
    EXPECT_EQ(folder.Read("page.htm"), row.writable ? "new" : "old");
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
    EXPECT_EQ(Status(path).st_uid, row.owner) << "the owner is kept";
    EXPECT_EQ(Status(path).st_gid, 0u) << "the group is kept";
    EXPECT_EQ(Permissions(path), row.mode);
}

INSTANTIATE_TEST_SUITE_P(, RightsOfAnotherUser,
                         ::testing::Values(RightsCase{"own_read_only_file", kNobody, 0444, false},
                                           RightsCase{"roots_file", 0, 0644, false},
                                           RightsCase{"roots_file_all_may_write", 0, 0666, true}),
                         testing::RowName());

// Root saving over a user's file leaves it that user's, with its group and mode.
TEST(AtomicFile, ReplacedFileKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old");
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0);
    ::chmod(path.c_str(), 0640);
    WriteFileAtomically(path, "new");
    EXPECT_EQ(folder.Read("page.htm"), "new");
    EXPECT_EQ(Status(path).st_uid, kNobody);
    EXPECT_EQ(Status(path).st_gid, kNoGroup);
    EXPECT_EQ(Permissions(path), 0640u);
}

struct LongNameCase {
    const char* name;
    std::string fileName;

    friend void PrintTo(const LongNameCase& row, std::ostream* os) { *os << row.name; }
};

class LongNames : public ::testing::TestWithParam<LongNameCase> {};

// Names up to the file system's limit are saved; a named temporary file (where unnamed ones are
// refused) fits the same limit, sits in the target's folder and is gone afterwards.
TEST_P(LongNames, AreSavedBesideTheTarget) {
    testing::TempFolder folder;
    const std::string path = folder.Path(GetParam().fileName);
    {
        SaveOptions named;
        named.namedTemporary = true;
        AtomicFileWriter writer(path, named);
        writer.Write("page");
        const Names during = folder.Names();
        ASSERT_EQ(during.size(), 1u);
        EXPECT_LE(during[0].size(), 255u);
        EXPECT_EQ(during[0][0], '.');
        writer.Commit();
    }
    EXPECT_EQ(folder.Names(), Names{GetParam().fileName});
    EXPECT_EQ(testing::TempFolder::ReadFile(path), "page");
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) {
        s += piece;
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(, LongNames,
                         ::testing::Values(LongNameCase{"bytes_248", std::string(248, 'n')},
                                           LongNameCase{"bytes_255",
                                                        std::string(251, 'n') + ".htm"},
                                           LongNameCase{"bytes_255_in_two_byte_letters",
                                                        Repeated("\xC3\xA9", 127) + "x"}),
                         testing::RowName());

// A named pipe is written into, not replaced: its reader gets the page.
TEST(AtomicFile, NamedPipeIsWrittenDirectly) {
    testing::TempFolder folder;
    const std::string path = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = testing::TempFolder::ReadFile(path); });
    const std::string outcome = TryToWrite(path, "page");
    reader.join();
    EXPECT_EQ(outcome, "written");
    EXPECT_EQ(received, "page");
    EXPECT_TRUE(S_ISFIFO(Status(path).st_mode));
    EXPECT_EQ(folder.Names(), Names{"pipe"});
}

// A name of an open descriptor is written through it, whatever the descriptor leads to.
TEST(AtomicFile, DescriptorNameIsWrittenThroughTheDescriptor) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string outcome = TryToWrite("/dev/fd/" + std::to_string(pipeEnds[1]), "page");
    ::close(pipeEnds[1]);
    char received[16] = {};
    EXPECT_EQ(::read(pipeEnds[0], received, sizeof received), 4);
    ::close(pipeEnds[0]);
    EXPECT_EQ(outcome, "written");
    EXPECT_EQ(std::string(received), "page");
    EXPECT_EQ(TryToWrite("/dev/fd/999", "page"), "Cannot create file /dev/fd/999");
}

// A socket is neither replaced nor can it be opened for writing.
TEST(AtomicFile, TargetThatCannotBeOpenedDirectly) {
    testing::TempFolder folder;
    const std::string path = folder.Path("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(TryToWrite(path, "page"), "Cannot create file " + path);
    EXPECT_TRUE(S_ISSOCK(Status(path).st_mode));
    EXPECT_EQ(folder.Names(), Names{"socket"});
    ::close(sock);
}

// Until the new file is complete it has no name: nothing but the old file shows in the folder.
TEST(AtomicFile, NewContentHasNoNameUntilComplete) {
    testing::TempFolder folder;
    folder.Write("old.htm", "old");
    AtomicFileWriter created(folder.Path("new.htm"));
    AtomicFileWriter replacing(folder.Path("old.htm"));
    created.Write("new");
    replacing.Write("newer");
    EXPECT_EQ(folder.Names(), Names{"old.htm"});
    created.Commit();
    replacing.Commit();
    EXPECT_EQ(folder.Names(), (Names{"new.htm", "old.htm"}));
    EXPECT_EQ(folder.Read("new.htm"), "new");
    EXPECT_EQ(folder.Read("old.htm"), "newer");
}

struct SwapCase {
    const char* name;
    bool targetExists;
    // What the target's name holds when the new content is complete; "victim" is another file.
    enum { kLinkToVictim, kOtherFile, kFolder } becomes;
    bool namedTemporary;

    friend void PrintTo(const SwapCase& row, std::ostream* os) { *os << row.name; }
};

class TargetSwappedDuringASave : public ::testing::TestWithParam<SwapCase> {};

// Another user plants a link (or another file) under the target's name while the page is
// written: the save fails, nothing is written through the link, and no temporary file is left.
TEST_P(TargetSwappedDuringASave, FailsWithoutTouchingWhatIsThereNow) {
    const SwapCase& row = GetParam();
    testing::TempFolder folder;
    const std::string victim = folder.Write("victim", "secret");
    ::chmod(victim.c_str(), 0600);
    const std::string path = folder.Path("out.htm");
    if (row.targetExists) {
        folder.Write("out.htm", "old");
    }
    SaveOptions options;
    options.namedTemporary = row.namedTemporary;
    options.beforeReplacing = [&] {
        std::filesystem::remove(path);
        if (row.becomes == SwapCase::kLinkToVictim) {
            std::filesystem::create_symlink(victim, path);
        } else if (row.becomes == SwapCase::kOtherFile) {
            folder.Write("out.htm", "planted");
        } else {
            std::filesystem::create_directory(path);
        }
    };

    try {
        WriteFileAtomically(path, "page", options);
        ADD_FAILURE() << "written";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
    }

    EXPECT_EQ(folder.Read("victim"), "secret");
    EXPECT_EQ(Permissions(victim), 0600u);
    EXPECT_EQ(folder.Names(), (Names{"out.htm", "victim"}));
    if (row.becomes == SwapCase::kLinkToVictim) {
        EXPECT_TRUE(std::filesystem::is_symlink(path));
    } else if (row.becomes == SwapCase::kOtherFile) {
        EXPECT_EQ(folder.Read("out.htm"), "planted");
    }
}

INSTANTIATE_TEST_SUITE_P(
    , TargetSwappedDuringASave,
    ::testing::Values(
        SwapCase{"link_where_nothing_was", false, SwapCase::kLinkToVictim, false},
        SwapCase{"link_where_nothing_was_named", false, SwapCase::kLinkToVictim, true},
        SwapCase{"link_in_place_of_the_target", true, SwapCase::kLinkToVictim, false},
        SwapCase{"link_in_place_of_the_target_named", true, SwapCase::kLinkToVictim, true},
        SwapCase{"other_file_in_place_of_the_target", true, SwapCase::kOtherFile, false},
        SwapCase{"file_where_nothing_was", false, SwapCase::kOtherFile, false},
        SwapCase{"folder_where_nothing_was_named", false, SwapCase::kFolder, true}),
    testing::RowName());

// The link the user named is followed once, at the start: changing it meanwhile does not
// redirect the save.
TEST(AtomicFile, LinkRetargetedDuringASaveIsNotFollowedAgain) {
    testing::TempFolder folder;
    folder.Write("first.htm", "old");
    folder.Write("second.htm", "other");
    const std::string link = folder.Path("link.htm");
    std::filesystem::create_symlink(folder.Path("first.htm"), link);
    SaveOptions options;
    options.beforeReplacing = [&] {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(folder.Path("second.htm"), link);
    };
    WriteFileAtomically(link, "new", options);
    EXPECT_EQ(folder.Read("first.htm"), "new");
    EXPECT_EQ(folder.Read("second.htm"), "other");
}

// A file the save must keep intact is refused as the target, when the save starts or when its
// name comes to lead there meanwhile.
TEST(AtomicFile, FileKeptIntactIsNeverReplaced) {
    testing::TempFolder folder;
    const std::string input = folder.Write("s.txt", "text");
    const std::set<FileIdentity> inputs = {*IdentityOf(input)};
    SaveOptions options;
    options.keepIntact = &inputs;
    EXPECT_EQ(TryToWrite(input, "page", options), "Cannot create file " + input);
    const std::string page = folder.Path("s.htm");
    options.beforeReplacing = [&] { std::filesystem::create_symlink(input, page); };
    EXPECT_EQ(TryToWrite(page, "page", options), "Cannot create file " + page);
    EXPECT_EQ(folder.Read("s.txt"), "text");
    EXPECT_EQ(folder.Names(), (Names{"s.htm", "s.txt"}));
}

// A file with other hard links is written into, so that every name shows the new content.
TEST(AtomicFile, HardLinksAreKept) {
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old content");
    const std::string other = folder.Path("other-name.htm");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const ino_t inode = Status(path).st_ino;
    WriteFileAtomically(path, "new");
    EXPECT_EQ(folder.Read("page.htm"), "new");
    EXPECT_EQ(folder.Read("other-name.htm"), "new");
    EXPECT_EQ(Status(path).st_ino, inode);
    EXPECT_EQ(folder.Names(), (Names{"other-name.htm", "page.htm"}));
}

// When writing into the existing file fails, the complete new content stays in a temporary file
// that the message names. A file-size limit set once the content is complete makes it fail.
TEST(AtomicFile, FailedWriteIntoTheFileKeepsTheNewContentNamed) {
    testing::TempFolder folder;
    const std::string path = folder.Write("page.htm", "old");
    ASSERT_EQ(::link(path.c_str(), folder.Path("other-name.htm").c_str()), 0);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    SaveOptions options;
    options.beforeReplacing = [&] {
        rlimit small = saved;
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    const std::string content(100000, 'x');
    const std::string outcome = TryToWrite(path, content, options);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    const std::string kept = "; the new content is kept in " + folder.path() + "/";
    ASSERT_EQ(outcome.rfind("Unable to write to " + path + kept, 0), 0u) << outcome;
    const std::string keptPath = outcome.substr(outcome.rfind(' ') + 1);
    EXPECT_EQ(testing::TempFolder::ReadFile(keptPath), content);
    EXPECT_EQ(folder.Names().size(), 3u);
}

// The window's saves never wait for a reader: a named pipe or a device is refused at once.
TEST(AtomicFile, NeverBlockingSaveRefusesPipesAndDevices) {
    testing::TempFolder folder;
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/null")}) {
        EXPECT_EQ(TryToWrite(path, "page", SaveOptions::NeverBlocking()),
                  "Cannot create file " + path);
    }
    EXPECT_TRUE(S_ISFIFO(Status(pipe).st_mode));
    EXPECT_EQ(folder.Names(), Names{"pipe"});
}

// A signal handler removes the named temporary files of the saves at work.
TEST(AtomicFile, TemporaryFilesRemovedOnRequest) {
    testing::TempFolder folder;
    folder.Write("page.htm", "old");
    SaveOptions named;
    named.namedTemporary = true;
    AtomicFileWriter replacing(folder.Path("page.htm"), named);
    AtomicFileWriter created(folder.Path("new.htm"), named);
    replacing.Write("half");
    EXPECT_EQ(folder.Names().size(), 3u);
    RemoveTemporaryFilesNow();
    EXPECT_EQ(folder.Names(), Names{"page.htm"});
    EXPECT_EQ(folder.Read("page.htm"), "old");
}

}  // namespace
}  // namespace scribolt
