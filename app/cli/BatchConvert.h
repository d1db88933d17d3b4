// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/cli/Conversion.h"
#include "convert/TextFile.h"

namespace scribolt {

// The page of a batch input: named after the input with its last extension replaced by ".htm",
// in `folder`, or beside the input when there is none.
std::string BatchOutputPath(const std::string& input, const std::optional<std::string>& folder);

// The conversions of several inputs, or why they are refused before any work: standard input
// among them, two inputs that would write the same page, or a page that would replace an input.
std::variant<std::vector<Conversion>, std::string> PlanBatch(
    const std::vector<std::string>& inputs, const std::optional<std::string>& folder);

// Seams for tests of what the system rarely does.
struct BatchHooks {
    // Starts a worker; throws std::system_error when the system makes no more threads.
    std::function<std::jthread(std::function<void()>)> startThread =
        [](std::function<void()> work) { return std::jthread(std::move(work)); };
    // Runs when a page is complete, just before it takes its name.
    std::function<void()> beforeReplacing;
};

// Runs the conversions, at most `workers` at once and the largest input first, so that a large
// file does not start last. Fewer workers run when no more threads can be made. Each failure is
// reported on standard error and the others go on; progress is shown in place while standard
// error is a terminal. A page never replaces an input, however named. Each page is synced to
// the disk before it takes its name only when `syncPages` asks it. True when all succeeded.
bool RunBatch(std::vector<Conversion> conversions, unsigned workers, ReadEncoding encoding,
              bool syncPages, const BatchHooks& hooks = {}, const std::string& keepFolder = {});

}  // namespace scribolt
