// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands that take the page out: Copy Result, Save Result and Preview. Each takes
// the page's text as Make Web Page takes its source, a large page between events, and does the
// rest in the worker.

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QUrl>
#include <memory>
#include <utility>

#include "ColMemo/ColMemo.h"
#include "app/window/Dialogs.h"
#include "app/window/DocumentTextCopy.h"
#include "app/window/KeptText.h"
#include "app/window/MainWindow.h"
#include "app/window/PaneText.h"
#include "app/window/Paths.h"
#include "app/window/PreviewFile.h"
#include "app/window/ReplacedPage.h"
#include "app/window/Shell.h"
#include "convert/AtomicFile.h"

namespace scribolt {

void MainWindow::SaveResult() {
    SavePage();
}

// The page is encoded and written where the rest of the job runs: in the worker for a large page,
// so that the window answers meanwhile. The writer decides the target when it starts there, as
// it would in the window.
bool MainWindow::SavePage() {
    const std::optional<QString> path = AskSavePath();
    if (!path) {
        return false;
    }
    // A file the user may write in a folder that takes no new file is written in place; the
    // complete page is kept in the private state folder meanwhile.
    SaveOptions options = SaveOptions::NeverBlocking();
    options.keepFolder = LocalPath(places_.recoveryFolder);
    saving_ = true;
    RunOnPageText(
        [target = LocalPath(*path), options, format = page_.format](const QString& page) {
            WriteFileAtomically(target, FileBytesOf(page, format), options);
        },
        [this, path = *path] {
            page_.file = path;
            saveFolder_ = FolderOf(path);
            page_.proposedSaveName = path;
            ShowFileInCaption(path);
            MarkSaved();
        },
        [this] { SaveEnded(); });
    return true;
}

// A close that waited for the save goes on once the page is in its file; after a failure or a
// Cancel the window stays, as when the save dialog is cancelled.
void MainWindow::SaveEnded() {
    saving_ = false;
    if (std::exchange(closeAfterSave_, false) && !pagePane_->document()->isModified()) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// The save dialog's answer with the default extension added. Replacing an existing file needs
// a Yes; a No shows the dialog again.
std::optional<QString> MainWindow::AskSavePath() {
    FileDialogRequest request{
        saveFolder_,
        page_.proposedSaveName,
        {tr("Web (HTML)") + " (*.html)", tr("Text (TXT,DOS,ASC)") + " (*.txt)"}};
    while (const std::optional<QString> chosen = dialogs_.SaveFileName(this, request)) {
        const QString path = WithDefaultExtension(*chosen, "htm");
        if (!QFileInfo::exists(path) ||
            dialogs_.Question(this, tr("%1 already exists.\nDo you want to replace it?").arg(path),
                              false)) {
            return path;
        }
        request.folder = FolderOf(path);
        request.proposedName = path;
    }
    return std::nullopt;
}

// Clears the modified mark once the result is safely in a file; a cancelled dialog leaves it, so
// closing still asks about the unsaved page.
void MainWindow::MarkSaved() {
    pagePane_->document()->setModified(false);
    replacedPage_->Settled();
}

// Copy Result, Save Result and Preview take the page's text alike, as Make Web Page takes its
// source: a large page is taken between events, and `prepare` readies it in the worker: taking
// it at once, or encoding and writing it in the window, would hold the window
// (PageCommandsWidgetBench measures both).
void MainWindow::RunOnPageText(std::function<void(QString page)> prepare, std::function<void()> use,
                               std::function<void()> over) {
    const auto task = [prepare = std::move(prepare)](QByteArrayList pieces) -> PaneJob::Task {
        return [prepare, pieces = std::move(pieces)](PaneJob&) mutable {
            prepare(DocumentTextCopy::JoinPieces(std::exchange(pieces, {})));
            return PaneJob::Outcome{};
        };
    };
    Take(
        JobSource::OfPane(*pagePane_, task), [use = std::move(use)](PaneJob::Outcome&) { use(); },
        std::move(over));
}

void MainWindow::CopyResult() {
    auto text = std::make_shared<QString>();
    RunOnPageText(
        [text](QString page) {
            // The characters the pane's Copy gives for the same text, selected whole.
            ShowKeptCodes(page);
            *text = colmemo::LongLineEdit::ClipboardText(std::move(page));
        },
        [this, text] {
            pagePane_->selectAll();
            QGuiApplication::clipboard()->setText(std::exchange(*text, {}));
        });
}

// The window's preview folder is made here, the file written in the job. The browser starts on
// its own; a failure to start it is reported when it is known.
void MainWindow::PreviewPage() {
    const QString file = preview_->Place();
    RunOnPageText([file, format = page_.format](
                      const QString& page) { WritePreviewFile(file, FileBytesOf(page, format)); },
                  [this, file] {
                      shell_.Open(QUrl::fromLocalFile(file), this, [this] { PreviewFailed(); });
                  });
}

void MainWindow::PreviewFailed() {
    dialogs_.Warning(this, tr("Browser not Found.\nPreview Impossible."));
    AnnounceParameter();
}

}  // namespace scribolt
