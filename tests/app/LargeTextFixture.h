// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>

#include "convert/TextFile.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {

// Prose well past the size that is converted at once, with a character outside Windows-1252.
inline std::string LargeText() {
    std::string text = "A Title\n";
    while (text.size() < (3u << 20)) {
        text += "Some prose at me@host.org, caf\xC3\xA9 \xE2\x98\x83 1. 2 <b>bold</b>.\n";
    }
    return text;
}

// Compares texts of megabytes; a failure names where they part instead of printing them.
inline ::testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const auto parted =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", parting at byte " << (parted.first - actual.begin());
}

// A window given texts and pages past the size that is long work.
class LargeTextTest : public WindowTest {
protected:
    static bool Busy(const MainWindow& form) { return !Button(form, "cancel")->isHidden(); }

    // Lets the event loop run until the job has ended; counts the ticks of a 10 ms timer
    // meanwhile.
    static int WaitForJob(const MainWindow& form) {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Busy(form); }, 120000)) << "the job did not end";
        QCoreApplication::processEvents();
        return ticks;
    }

    const std::string text_ = LargeText();
    // The text as the source pane holds it: CR LF breaks, references for the converter.
    const std::string windows1252Text_ = [] {
        std::string text = LargeText();
        std::string out;
        for (char c : text) {
            if (c == '\n') {
                out += "\r\n";
            } else {
                out += c;
            }
        }
        return DecodeTextFile(out);
    }();
};

}  // namespace scribolt::testing
