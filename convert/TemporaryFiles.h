// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace scribolt {

// A name for a file beside `name` in `folder`: `prefix` + name + `suffix`, the name shortened
// (never inside a UTF-8 character) when the whole would not fit the folder's longest name.
std::string NameBeside(int folder, std::string name, const std::string& prefix,
                       const std::string& suffix);

// "." + name + "." + six random letters: a hidden temporary file's name.
std::string TemporaryName(int folder, const std::string& name);

// Registers a temporary file's name in `folder` for RemoveTemporaryFilesNow; the slot, or -1
// when none is free. The folder descriptor must stay open until the name is unregistered.
int RegisterTemporary(int folder, const std::string& name);
// Frees the slot (no removal) and sets it to -1.
void UnregisterTemporary(int& slot);

// Removes every named temporary file of writers still at work. Safe in a signal handler, where
// the program ends after it.
void RemoveTemporaryFilesNow() noexcept;

}  // namespace scribolt
