// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace scribolt::bench {

struct ChildUsage {
    int status;
};

// Runs a program found on PATH (or by its path) to its end.
inline ChildUsage RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return {-1};
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {status};
}

}  // namespace scribolt::bench
