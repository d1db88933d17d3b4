// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/WindowSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/PreviewFile.h"
#include "app/window/RecoveryFile.h"

namespace scribolt {
namespace {

// Builds the question for one copy. Its heading is read here, and "a new page" stands in both when
// the heading names no file and when reading it throws, so a damaged copy is still offered.
QString OfferText(const RecoverySlot& slot) {
    QString page = WindowSet::tr("a new page");
    try {
        const QString file = slot.ReadHeading().pageFile;
        page = file.isEmpty() ? page : WindowSet::tr("the page of %1").arg(file);
    } catch (const std::exception&) {
        // Read again, and reported, when the user recovers it.
    }
    // Both values go in through one arg call, which fills the markers in a single pass: a file
    // name that itself contains "%1" or "%2" stays as it is.
    return WindowSet::tr(
               "Scribolt ended on %1 without saving %2.\nRecover it?\n\nNo discards "
               "it; Cancel keeps it for the next start.")
        .arg(QLocale().toString(slot.Written(), QLocale::ShortFormat), page);
}

// Why copies are not offered, one line each; nothing was changed in them.
QString RefusedText(const std::vector<RefusedCopy>& refused) {
    QStringList lines;
    for (const RefusedCopy& each : refused) {
        const QString path = QFile::decodeName(each.path.c_str());
        // There is no default case: a reason added to Why needs a case here, or its copy gets no
        // line in the warning.
        switch (each.why) {
            case RefusedCopy::Why::FolderNotPrivate:
                lines << WindowSet::tr(
                             "%1: the folder is not private to you (it is another "
                             "user's, or others may write in it).")
                             .arg(path);
                break;
            case RefusedCopy::Why::NotOwnCopy:
                lines << WindowSet::tr(
                             "%1: not a file of your own that only you may read "
                             "(mode 0600).")
                             .arg(path);
                break;
            case RefusedCopy::Why::LockNotAFile:
                lines << WindowSet::tr(
                             "%1: its lock file is a link, a folder or another user's; "
                             "remove the lock file to have the copy offered.")
                             .arg(path);
                break;
        }
    }
    return WindowSet::tr("These recovery copies are not offered, and were left as they are:\n\n%1")
        .arg(lines.join(u'\n'));
}

}  // namespace

WindowSet::WindowSet(Dialogs& dialogs, Shell& shell, Places places)
    : dialogs_(dialogs), shell_(shell), places_(std::move(places)) {}

WindowSet::~WindowSet() = default;

MainWindow& WindowSet::Open(const QStringList& parameters) {
    // Each window is held by pointer, so the returned reference stays good when a later Open makes
    // the vector grow.
    windows_.push_back(std::make_unique<MainWindow>(dialogs_, shell_, places_, parameters));
    windows_.back()->show();
    return *windows_.back();
}

void WindowSet::OfferRecovery(bool firstWindowIsFree) {
    SweepLeftPreviews(places_.previewFolder);
    // Without a recovery folder only the preview sweep above is done.
    if (places_.recoveryFolder.isEmpty()) {
        return;
    }
    // This comes before FindLeft so that copies taken in from the fallback folders are among those
    // it finds.
    RecoverySlot::TakeInFallbackCopies(places_.recoveryFolder, places_.recoveryFallbacks);
    std::vector<RefusedCopy> refused;
    std::vector<std::unique_ptr<RecoverySlot>> left =
        RecoverySlot::FindLeft(places_.recoveryFolder, &refused);
    if (!refused.empty()) {
        dialogs_.Warning(windows_.empty() ? nullptr : windows_.front().get(), RefusedText(refused));
    }
    for (std::unique_ptr<RecoverySlot>& slot : left) {
        // Looked up anew for each copy, since a Yes may just have opened another window.
        QWidget* parent = windows_.empty() ? nullptr : windows_.back().get();
        switch (dialogs_.QuestionWithCancel(parent, OfferText(*slot))) {
            case Answer::Yes: {
                // With a free first window and three copies answered No, Yes, Yes, the second goes
                // into the first window and the third into a new one: only a Yes uses up the free
                // window.
                MainWindow& window =
                    firstWindowIsFree && !windows_.empty() ? *windows_.front() : Open({});
                firstWindowIsFree = false;
                // The window takes over the slot; the entry in `left` is null from here on.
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
        // Closed windows stay in windows_, so hidden ones are passed over.
        if (window->isVisible()) {
            window->KeepPageNow();
        }
    }
}

void WindowSet::EndBySignal(int signalNumber) {
    // A further signal changes nothing: the first one's number decides the exit status.
    if (ending_) {
        return;
    }
    ending_ = true;
    // Stays true when no window is visible. Signal 15 then ends the program with 143, while a
    // single failed window makes it 1.
    bool kept = true;
    for (const std::unique_ptr<MainWindow>& window : windows_) {
        if (window->isVisible()) {
            // The call stands before && so that it runs for every visible window, even after an
            // earlier one failed.
            kept = window->EndWithoutAsking() && kept;
        }
    }
    // Standard error has named the page lost.
    QCoreApplication::exit(kept ? 128 + signalNumber : kPageLostExitStatus);
}

}  // namespace scribolt
