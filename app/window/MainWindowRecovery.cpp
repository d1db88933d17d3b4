// SPDX-License-Identifier: GPL-3.0-or-later
// The window's recovery copy: keeping it, and a copy left by a window that ended coming back.

#include <QFile>
#include <QPlainTextEdit>

#include "ColMemo/ColMemo.h"
#include "app/window/Dialogs.h"
#include "app/window/MainWindow.h"
#include "app/window/Paths.h"
#include "app/window/PreviewFile.h"
#include "app/window/RecoveryCopy.h"
#include "app/window/ReplacedPage.h"
#include "convert/AtomicFile.h"

namespace scribolt {

void MainWindow::MakeRecoveryCopy() {
    recovery_ = std::make_unique<RecoveryCopy>(
        places_, *sourcePane_, *pagePane_,
        [this](RecoveredPage& page) {
            page.pageFile = page_.file;
            page.format = page_.format;
        },
        [this] { return longWork_->Busy(); }, replacedPage_);
    connect(recovery_.get(), &RecoveryCopy::Unkept, this,
            [this](const QString& message) { dialogs_.Notice(this, message); });
}

void MainWindow::Recover(std::shared_ptr<RecoverySlot> slot) {
    Guard([this, &slot] {
        const RecoveredPage heading = slot->ReadHeading();
        const QString copy = QFile::decodeName(slot->copyPath().c_str());
        auto read = std::make_shared<RecoveredPage>();
        // A copy of parts is made again from its base: long work by the base's size too.
        Take(JobSource::OfTask(RecoverTask(slot, read), slot->Size()), [this, slot, heading, read,
                                                                        copy](PaneJob::Outcome&) {
            PageLoaded(heading.pageFile, heading.format);
            replacedPage_->Restored(true);  // its edits were never saved
            if (!heading.pageFile.isEmpty()) {
                FileOpened(heading.pageFile);
                page_.proposedSaveName = heading.pageFile;
            }
            if (read->undo) {
                KeepRecoveredUndoPage(*read->undo);
            }
            recovery_->Adopt(slot);
            if (read->truncated) {
                dialogs_.Warning(this, tr("The recovery copy %1 ends early: the panes hold what it "
                                          "kept, and the rest is missing.")
                                           .arg(copy));
            }
        });
    });
}

// The page one Undo away when the copy was written comes back as a large kept page does.
void MainWindow::KeepRecoveredUndoPage(const RecoveredUndoPage& page) {
    ReplacedPage::KeptText kept;
    kept.pieces = {page.page.toUtf8()};
    kept.modified = page.modified;
    kept.edited = page.edited;
    kept.identity = {
        page.pageFile, page.format, page.pageFile,
        page.pageFile.isEmpty() ? page_.caption : places_.programPath + u' ' + page.pageFile};
    replacedPage_->KeepRecovered(std::move(kept));
}

// A save into the page's file that was killed, or met a full disk, left the complete page beside
// it or in the state folder; the user hears of it each time the page comes back, until it is
// removed.
void MainWindow::NameKeptCopies(const QString& pageFile) {
    if (pageFile.isEmpty()) {
        return;
    }
    QStringList kept;
    for (const std::string& copy :
         KeptCopiesOf(LocalPath(pageFile), LocalPath(places_.recoveryFolder))) {
        kept << QFile::decodeName(copy.c_str());
    }
    if (!kept.isEmpty()) {
        dialogs_.Notice(this, tr("An interrupted save of %1 left its complete page in:\n%2")
                                  .arg(pageFile, kept.join(u'\n')));
    }
}

void MainWindow::KeepPageNow() {
    if (!longWork_->Busy()) {
        recovery_->KeepNow();
    }
}

bool MainWindow::EndWithoutAsking() {
    longWork_->Stop();  // a save under way ends first, its page kept as unsaved
    saving_ = false;
    closeAfterSave_ = false;
    const bool kept = recovery_->KeepNow();
    recovery_->Seal();
    preview_->Remove();
    return kept;
}

}  // namespace scribolt
