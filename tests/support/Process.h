// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

// Starts a program, waits for it to end and hands back its status and output. Both output streams
// go to files that are read after the wait, so a program that writes a lot cannot stall on a full
// pipe.
extern char** environ;

namespace scribolt::testing {

struct ProcessResult {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    // Stays empty when the caller names an output file; the text is then in that file alone.
    std::string out;
    std::string err;
};

// Runs a program with the given arguments, standard input read from a file (or /dev/null), and
// returns its exit status and what it wrote. `unsetVariables` are removed from its environment.
inline ProcessResult RunProcess(const std::vector<std::string>& args,
                                const std::string& inputPath = "/dev/null",
                                const std::vector<std::string>& unsetVariables = {},
                                const std::string& outputPath = "") {
    TempFolder folder;
    const std::string outPath = outputPath.empty() ? folder.Path("out") : outputPath;
    const std::string errPath = folder.Path("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const auto& name : unsetVariables) {
            // The "=" makes the whole name match: unsetting LANG drops "LANG=C" but keeps
            // "LANGUAGE=en".
            keep = keep && entry.rfind(name + "=", 0) != 0;
        }
        if (keep) {
            environment.push_back(entry);
        }
    }
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // These pointers lead into the strings of environment, so it must be complete before this loop
    // and stay unchanged until the spawn. Both pointer lists end with a null, which is how the new
    // program finds their end.
    std::vector<char*> envp;
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    // The first argument must be given and must be a path, since posix_spawn does not search PATH.
    // If the spawn fails, status keeps its -1, the same value as for a program ended by a signal.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (outputPath.empty()) {
        result.out = TempFolder::ReadFile(outPath);
    }
    result.err = TempFolder::ReadFile(errPath);
    return result;
}

}  // namespace scribolt::testing
