// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "app/cli/CommandLine.h"
#include "app/cli/WindowLoader.h"

namespace {

// A closed standard descriptor would be given to the next file opened, and what is meant for
// standard error (or read from standard input) would go into that file instead.
void OpenClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();
    // The headless modes run before anything of the window is loaded, so they need no display
    // and start at once.
    scribolt::CommandLineOutcome outcome = scribolt::RunCommandLine(argc, argv);
    if (outcome.exitStatus) {
        return *outcome.exitStatus;
    }
    return scribolt::LoadAndRunWindow(std::move(outcome.windowArguments));
}
