// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a benchmark of the real window answers in the user's and the desktop's place, and how it
// measures the window's stalls.

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/window/Dialogs.h"
#include "app/window/Shell.h"

namespace scribolt::bench {

// The longest wait between the ticks of a 10 ms timer, in milliseconds.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    double Longest() const { return double(longest_); }
    // With the wait since the last tick, which may still go on.
    double LongestUntilNow() const { return double(std::max(longest_, since_.elapsed())); }
    // The time since the last tick is not counted: it was spent on purpose.
    void Skip() { since_.restart(); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// Answers every dialog at once, as set; a notice or an error is printed.
class BenchDialogs final : public Dialogs {
public:
    std::optional<QString> savePath;  // the save dialog's answer
    bool questionAnswer = false;
    Answer cancellableAnswer = Answer::No;
    bool informed = false;

    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest&) override {
        return savePath;
    }
    bool Question(QWidget*, const QString&, bool) override { return questionAnswer; }
    Answer QuestionWithCancel(QWidget*, const QString&) override { return cancellableAnswer; }
    void Information(QWidget*, const QString&) override { informed = true; }
    void Warning(QWidget*, const QString&) override {}
    void Notice(QWidget*, const QString& text) override {
        std::fprintf(stderr, "notice: %s\n", qPrintable(text));
    }
    void Error(QWidget*, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    bool Print(QWidget*, QPrinter&) override { return false; }
    void Beep() override {}
};

// Starts no browser; notes that one was asked for.
class NoShell final : public Shell {
public:
    bool opened = false;
    void Open(const QUrl&, QObject*, std::function<void()>) override { opened = true; }
};

}  // namespace scribolt::bench
