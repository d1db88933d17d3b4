// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/window/Places.h"

namespace scribolt {

class Dialogs;
class Shell;
class MainWindow;

// The program's windows: the one it starts with and one more for each further page recovered
// at start. At a terminating signal they all keep their unsaved pages and the program ends; at
// the desktop's logout they keep their pages at once.
class WindowSet : public QObject {
    Q_OBJECT

public:
    WindowSet(Dialogs& dialogs, Shell& shell, Places places);
    ~WindowSet() override;

    // Makes a window for `parameters` (as the program's) and shows it.
    MainWindow& Open(const QStringList& parameters);

    // Offers each recovery copy that windows which ended left behind, one after another: Yes
    // recovers it (the first into the first window while that holds no file the user named,
    // each other one into a new window), No removes it, Cancel keeps it for the next start.
    // Copies that are not the user's own, or not in a private folder, are named in a warning and
    // left alone.
    // What such windows left besides, their preview folders and lone lock files, is removed.
    void OfferRecovery(bool firstWindowIsFree);

    // What the program ends with when a signal came and an unsaved page could be kept nowhere.
    static constexpr int kPageLostExitStatus = 1;

    void KeepPagesNow();
    // Keeps every open window's page and removes its preview; then the event loop ends with
    // 128 + the signal's number, or kPageLostExitStatus when a page could be kept nowhere.
    void EndBySignal(int signalNumber);

    const std::vector<std::unique_ptr<MainWindow>>& windows() const { return windows_; }

private:
    Dialogs& dialogs_;
    Shell& shell_;
    const Places places_;
    std::vector<std::unique_ptr<MainWindow>> windows_;
    bool ending_ = false;
};

}  // namespace scribolt
