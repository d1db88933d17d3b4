// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace scribolt {

// Turns SIGTERM, SIGHUP and SIGINT into a Qt signal on the window's thread, so that the program
// can keep the unsaved page before it ends. The handler only writes the signal's number into a
// socket pair (nothing else is safe inside a signal handler); a notifier on the other end reads
// it in the event loop. One watcher per program; the signals' earlier handlers come back when it
// goes.
class SignalWatcher : public QObject {
    Q_OBJECT

public:
    SignalWatcher();
    ~SignalWatcher() override;
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

signals:
    void Arrived(int signalNumber);

private:
    void ReadArrived();

    int sockets_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace scribolt
