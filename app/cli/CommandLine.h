// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scribolt {

// What the command line comes to: an exit status when a headless mode ran (--convert, --help,
// --version) or the arguments were wrong, otherwise the arguments to open the window with (the
// program first, then the toolkit's own options, then the file names).
struct CommandLineOutcome {
    std::optional<int> exitStatus;
    std::vector<std::string> windowArguments;
};

CommandLineOutcome RunCommandLine(int argc, const char* const* argv);

}  // namespace scribolt
