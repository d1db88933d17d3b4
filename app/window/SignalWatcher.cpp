// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/SignalWatcher.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace scribolt {
namespace {

constexpr std::array kWatched = {SIGTERM, SIGHUP, SIGINT};

// The handler's end of the socket pair; -1 while no watcher lives.
std::atomic<int> handlerSocket{-1};
std::array<struct sigaction, kWatched.size()> earlier{};

extern "C" void NoteSignal(int number) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    const int socket = handlerSocket.load();
    if (socket >= 0) {
        // Non-blocking: when the socket is full, signals enough are already waiting.
        [[maybe_unused]] const ssize_t ignored = ::write(socket, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

SignalWatcher::SignalWatcher() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0) {
        return;  // the signals keep their default: the program ends as before
    }
    handlerSocket.store(sockets_[0]);
    notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::ReadArrived);
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatched.size(); ++i) {
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (::sigaction(kWatched[i], nullptr, &earlier[i]) == 0 &&
            earlier[i].sa_handler != SIG_IGN) {
            ::sigaction(kWatched[i], &action, nullptr);
        }
    }
}

SignalWatcher::~SignalWatcher() {
    if (sockets_[0] < 0) {
        return;
    }
    for (std::size_t i = 0; i < kWatched.size(); ++i) {
        ::sigaction(kWatched[i], &earlier[i], nullptr);
    }
    handlerSocket.store(-1);
    delete notifier_;
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

void SignalWatcher::ReadArrived() {
    unsigned char byte = 0;
    while (::read(sockets_[1], &byte, 1) == 1) {
        emit Arrived(byte);
    }
}

}  // namespace scribolt
