// SPDX-License-Identifier: GPL-3.0-or-later
// The window's tests under the desktop's language: CTest starts this program with a German
// locale, and the application is set up as the program sets it up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "app/window/RunWindow.h"

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    scribolt::SetUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
