// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace scribolt::testing {

// Answers modal widgets one after the other as they come up, and notes every one it met.
class ModalAnswerer {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalAnswerer(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }

    QStringList met;    // class names
    QStringList texts;  // the message boxes' texts

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        // A box made after another one closed may reuse its address; the guard tells them apart.
        if (modal == last_) {
            // A file dialog still reading its folder may ignore an answer: it is given again.
            if (answered_.elapsed() > 500 && next_ > 0) {
                answered_.restart();
                steps_[next_ - 1](modal);
            }
            return;
        }
        last_ = modal;
        answered_.restart();
        met.push_back(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
        }
        if (next_ < steps_.size()) {
            steps_[next_++](modal);
        } else {
            ADD_FAILURE() << "unexpected modal " << modal->metaObject()->className();
            modal->close();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;
    QElapsedTimer answered_;
    QTimer timer_;
};

}  // namespace scribolt::testing
