// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace scribolt::testing {

// What the tests' application reported of event handlers that failed (GuardedApplication). A
// test that makes one fail takes its report out; any left fails the run.
QStringList& ReportedFailures();

}  // namespace scribolt::testing
