// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <functional>

namespace scribolt {

// The window's application. An event handler that runs out of memory (or throws anything else)
// outside the handlers that catch their own failures ends that handler only: the event is
// dropped, `report` shows why once the event loop has turned, and the window goes on with its
// page. Without this the exception would cross Qt's event loop and end the program.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, std::function<void(const QString&)> report);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void(const QString&)> report_;
};

}  // namespace scribolt
