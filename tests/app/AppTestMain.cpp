// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <cstdio>

#include "app/window/GuardedApplication.h"
#include "tests/app/ReportedFailures.h"

namespace scribolt::testing {

QStringList& ReportedFailures() {
    static QStringList reported;
    return reported;
}

}  // namespace scribolt::testing

int main(int argc, char** argv) {
    // Keeps any code that asks QStandardPaths away from the real user's folders.
    QStandardPaths::setTestModeEnabled(true);
    // Real widgets, no display: also when CTest lists the tests at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // As the program's: a handler's failure is reported, here for the tests to read.
    scribolt::GuardedApplication application(
        argc, argv, [](const QString& text) { scribolt::testing::ReportedFailures() << text; });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A failure no test expected must not pass unseen.
    for (const QString& text : scribolt::testing::ReportedFailures()) {
        std::fprintf(stderr, "an event handler failed: %s\n", qPrintable(text));
    }
    return scribolt::testing::ReportedFailures().isEmpty() ? result : 1;
}
