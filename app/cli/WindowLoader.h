// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace scribolt {

// Loads the window module and runs the window; when the module cannot be loaded, says why on
// standard error and returns 1.
int LoadAndRunWindow(std::vector<std::string> arguments);

}  // namespace scribolt
