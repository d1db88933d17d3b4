// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/WindowSet.h"

#include <QCoreApplication>
#include <QLocale>

#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/PreviewFile.h"
#include "app/window/RecoveryFile.h"

namespace scribolt {
namespace {

QString OfferText(const RecoverySlot& slot) {
    QString page = WindowSet::tr("a new page");
    try {
        const QString file = slot.ReadHeading().pageFile;
        page = file.isEmpty() ? page : WindowSet::tr("the page of %1").arg(file);
    } catch (const std::exception&) {
        // Read again, and reported, when the user recovers it.
    }
    return WindowSet::tr(
               "Scribolt ended on %1 without saving %2.\nRecover it?\n\nNo discards "
               "it; Cancel keeps it for the next start.")
        .arg(QLocale().toString(slot.Written(), QLocale::ShortFormat), page);
}

}  // namespace

WindowSet::WindowSet(Dialogs& dialogs, Shell& shell, Places places)
    : dialogs_(dialogs), shell_(shell), places_(std::move(places)) {}

WindowSet::~WindowSet() = default;

MainWindow& WindowSet::Open(const QStringList& parameters) {
    windows_.push_back(std::make_unique<MainWindow>(dialogs_, shell_, places_, parameters));
    windows_.back()->show();
    return *windows_.back();
}

void WindowSet::OfferRecovery(bool firstWindowIsFree) {
    SweepLeftPreviews(places_.previewFolder);
    if (places_.recoveryFolder.isEmpty()) {
        return;
    }
    for (std::unique_ptr<RecoverySlot>& slot : RecoverySlot::FindLeft(places_.recoveryFolder)) {
        QWidget* parent = windows_.empty() ? nullptr : windows_.back().get();
        switch (dialogs_.QuestionWithCancel(parent, OfferText(*slot))) {
            case Answer::Yes: {
                MainWindow& window =
                    firstWindowIsFree && !windows_.empty() ? *windows_.front() : Open({});
                firstWindowIsFree = false;
                window.Recover(std::move(slot));
                break;
            }
            case Answer::No:
                slot->Remove();
                break;
            case Answer::Cancel:
                break;  // its lock goes with it, and the next start offers it again
        }
    }
}

void WindowSet::KeepPagesNow() {
    for (const std::unique_ptr<MainWindow>& window : windows_) {
        if (window->isVisible()) {
            window->KeepPageNow();
        }
    }
}

void WindowSet::EndBySignal(int signalNumber) {
    if (ending_) {
        return;
    }
    ending_ = true;
    for (const std::unique_ptr<MainWindow>& window : windows_) {
        if (window->isVisible()) {
            window->EndWithoutAsking();
        }
    }
    QCoreApplication::exit(128 + signalNumber);
}

}  // namespace scribolt
