// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string_view>

namespace scribolt {

// Where text goes that is produced in pieces: a file, standard output or a string.
using WriteBytes = std::function<void(std::string_view bytes)>;

}  // namespace scribolt
