#pragma once

#include <optional>

namespace scribolt {

// Runs the headless modes (--convert, --help, --version) and returns the exit status, or nothing
// when the arguments ask for the window.
std::optional<int> RunCommandLine(int argc, const char* const* argv);

}  // namespace scribolt
