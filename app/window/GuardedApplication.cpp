// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/GuardedApplication.h"

#include <QTimer>
#include <exception>
#include <utility>

#include "app/window/ErrorMessage.h"

namespace scribolt {

GuardedApplication::GuardedApplication(int& argc, char** argv,
                                       std::function<void(const QString&)> report)
    : QApplication(argc, argv), report_(std::move(report)) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // Shown from the event loop, not from inside the failed handler's event.
        QTimer::singleShot(0, this, [this, text = ErrorMessage(error)] { report_(text); });
        return false;
    }
}

}  // namespace scribolt
