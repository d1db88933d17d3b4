// SPDX-License-Identifier: GPL-3.0-or-later
// Tests that need a real X display, where the clipboard is shared with other programs. Run with
// the same program as a helper: with SCRIBOLT_TEST_CLIPBOARD_OWNER set, it is another program
// that puts that text on the clipboard, says "ready" and holds it until it is ended.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStandardPaths>
#include <cstdio>

namespace {

int HoldClipboard(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::clipboard()->setText(qEnvironmentVariable("SCRIBOLT_TEST_CLIPBOARD_OWNER"));
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("SCRIBOLT_TEST_CLIPBOARD_OWNER")) {
        return HoldClipboard(argc, argv);
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
