// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/MainWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <exception>
#include <memory>
#include <utility>

#include "ColMemo/ColMemo.h"
#include "ColMemo/SoftBreaks.h"
#include "app/window/AccessibleNames.h"
#include "app/window/BusyCursor.h"
#include "app/window/Dialogs.h"
#include "app/window/DocumentTextCopy.h"
#include "app/window/ErrorMessage.h"
#include "app/window/FileKinds.h"
#include "app/window/FindReplace.h"
#include "app/window/KeptText.h"
#include "app/window/PaneEdit.h"
#include "app/window/PaneText.h"
#include "app/window/Paths.h"
#include "app/window/PreviewFile.h"
#include "app/window/RecoveryCopy.h"
#include "app/window/ReplacedPage.h"
#include "app/window/Settings.h"
#include "app/window/Shell.h"
#include "app/window/TagMenu.h"
#include "convert/AtomicFile.h"

namespace scribolt {

namespace {

bool IsNormalState(Qt::WindowStates states) {
    return !(states & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, Shell& shell, Places places, const QStringList& parameters,
                       QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      shell_(shell),
      places_(std::move(places)),
      preview_(std::make_unique<WindowPreview>(places_.previewFolder)) {
    BuildControls();
    NameControlsForAssistiveTools(*this);
    ConnectHandlers();
    MakeRecoveryCopy();
    StartUp(parameters);
}

// Work still running ends while the panes it fills are there: they go before the work's own
// object among the window's children.
MainWindow::~MainWindow() {
    longWork_->Cancel();
}

bool MainWindow::Guard(const std::function<void()>& handler) {
    // No exception may cross into Qt's event loop: the handler ends, the user reads why, and the
    // window goes on.
    if (longWork_->Busy()) {
        return false;  // nothing may interleave with the running job
    }
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        dialogs_.Error(this, ErrorMessage(error));
        return false;
    }
}

// --- Start-up, activation, shutdown ------------------------------------------------------------

void MainWindow::StartUp(const QStringList& parameters) {
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        screens << each->availableGeometry();
    }
    const Settings settings = FitToScreens(ReadSettings(places_.settingsFile, places_.homeFolder),
                                           screens, minimumSizeHint());
    move(settings.left, settings.top);
    resize(settings.width, settings.height);
    openFolder_ = settings.openFolder;
    saveFolder_ = settings.saveFolder;
    setAcceptDrops(true);

    if (parameters.isEmpty()) {
        return;
    }
    // Made absolute so that the caption and the remembered folder name the file wherever the
    // program was started from.
    const QString& given = parameters.constFirst();
    parameter_ = given.isEmpty() ? given : QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    OpenParameter(*parameter_);
}

// A large file is long work, which shows in the window; the message waits for its end.
void MainWindow::OpenParameter(const QString& path) {
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Other) {
        return;
    }
    const bool page = kind == FileKind::Page;
    PaneJob::Task task = page ? PaneJob::Load(path, true) : PaneJob::LoadAndConvert(path);
    const auto applied = [this, path, page](PaneJob::Outcome& outcome) {
        if (page) {
            PageLoaded(path, outcome.format);
            page_.proposedSaveName = NameOf(path);
        } else {
            PageMade();
            if (outcome.madeFrom) {
                recovery_->PageMadeFrom(path, *outcome.madeFrom, outcome.madeSourceLength,
                                        outcome.madePageLength);
            }
        }
        FileOpened(path);
    };
    Take(JobSource::OfFile(std::move(task), path), applied, [this] {
        if (shown_) {
            AnnounceParameter();
        }
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // Queued, so that the message box comes after the window is on screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!longWork_->Busy()) {
                    AnnounceParameter();
                }
            },
            Qt::QueuedConnection);
    }
}

// Kept: the message comes again after each of the window's own message boxes (the exit prompt,
// the "Browser not Found." warning), as the design's activation brought it; not when another
// program gives the focus back.
void MainWindow::AnnounceParameter() {
    if (parameter_) {
        dialogs_.Information(this, tr("%1 Open as Web Page.").arg(*parameter_));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A save under way is waited for: the window closes once the page is in its file.
    if (saving_) {
        closeAfterSave_ = true;
        event->ignore();
        return;
    }
    // Closing stops any other running job first; then the page is asked about as usual.
    longWork_->Stop();
    bool closes = false;
    Guard([this, &closes] { closes = MayClose(); });
    if (closes) {
        recovery_->Discard();  // saved, or the user chose not to save it
    }
    event->setAccepted(closes);
}

// False when the window stays open: the user cancelled at the exit prompt or in its save dialog,
// or the save failed, so the page is not lost.
bool MainWindow::MayClose() {
    if (pagePane_->document()->isModified() && !SaveBeforeExit()) {
        return false;
    }
    if (SourceHoldsTypedText() &&
        !dialogs_.Question(
            this, tr("The typed text has not been made into a page.\nExit and lose it?"), false)) {
        return false;
    }
    preview_->Remove();
    // A minimised or maximised window keeps the place and size of an earlier close. Settings
    // that cannot be written are reported, but must not keep the user from leaving.
    if (IsNormalState(windowState())) {
        Guard([this] { SaveSettings(); });
    }
    // Only a page of ours is taken away: what another program put there stays.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard()) {
        clipboard->clear();
    }
    return true;
}

// True when closing goes on: the page was saved, or the user chose not to save it.
bool MainWindow::SaveBeforeExit() {
    const Answer answer = dialogs_.QuestionWithCancel(this, tr("Save, then Exit?"));
    AnnounceParameter();
    switch (answer) {
        case Answer::Yes:
            if (!SavePage()) {
                return false;
            }
            if (saving_) {
                closeAfterSave_ = true;  // a large page: the window closes once it is saved
                return false;
            }
            return !pagePane_->document()->isModified();  // else the save failed, and said why
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

void MainWindow::SaveSettings() {
    Settings settings;
    settings.left = x();
    settings.top = y();
    settings.width = width();
    settings.height = height();
    settings.openFolder = openFolder_;
    settings.saveFolder = saveFolder_;
    WriteSettings(places_.settingsFile, settings);
}

// --- Dropped files and the address label -------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    HandleFileDrop(event->mimeData(), event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    HandleFileDrop(event->mimeData(), event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (watched != makerLabel_) {
                return HandleFileDrop(static_cast<QDropEvent*>(event)->mimeData(), event);
            }
            break;
        case QEvent::ContextMenu:
            // The Menu key: the menu opens at the caret, not in the middle of the pane.
            if (watched == pagePane_ &&
                static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                ShowPageMenu(pagePane_->cursorRect().bottomLeft());
                return true;
            }
            break;
        case QEvent::KeyPress:
            // The pane's own undo and redo come first; past them, the page on the other side of a
            // replacement.
            if (watched == pagePane_ && PassesPageHistory(*static_cast<QKeyEvent*>(event))) {
                Guard([this] { SwapReplacedPage(); });
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == makerLabel_ &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                Guard([this] { VisitMaker(); });
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Takes a drag whose first item is a local file; text and web links are left to the panes.
bool MainWindow::HandleFileDrop(const QMimeData* mime, QEvent* event) {
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) {
        event->ignore();
        return false;
    }
    if (longWork_->Busy()) {
        event->ignore();  // held off, never interleaved with the running job
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const QString path = urls.constFirst().toLocalFile();
        Guard([this, &path] { OpenDroppedFile(path); });
    }
    return true;
}

// Only the first dropped file counts. It is loaded, not converted.
void MainWindow::OpenDroppedFile(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Other) {
        return;
    }
    const bool page = kind == FileKind::Page;
    if (page && !MayReplacePage()) {
        return;
    }
    Take(JobSource::OfFile(PaneJob::Load(path, page), path),
         [this, path, page](PaneJob::Outcome& outcome) {
             if (page) {
                 PageLoaded(path, outcome.format);
             }
             FileOpened(path);
             // The save dialog proposes the page's own name, never the text: Enter there must not
             // replace the user's text by its page.
             page_.proposedSaveName = page ? path : PagePathFor(path);
         });
}

void MainWindow::VisitMaker() {
    shell_.Open(QUrl("http://" + MakerAddress()), this, {});
}

// --- The conversion and the result commands -----------------------------------------------------

void MainWindow::MakePage() {
    if (!MayReplacePage()) {
        return;
    }
    Take(JobSource::OfPane(*sourcePane_, &PaneJob::MakePage),
         [this](PaneJob::Outcome&) { PageMade(); });
}

void MainWindow::OpenFile() {
    const std::optional<QString> path =
        dialogs_.OpenFileName(this, {openFolder_, {}, {tr("Text (DOS,ASCII)") + " (*.txt)"}});
    if (!path) {
        return;
    }
    Take(JobSource::OfFile(PaneJob::Load(*path, false), *path),
         [this, path = *path](PaneJob::Outcome&) {
             openFolder_ = FolderOf(path);
             ShowFileInCaption(path);
         });
}

// --- Window state ------------------------------------------------------------------------------

void MainWindow::ShowFileInCaption(const QString& path) {
    ShowCaption(places_.programPath + u' ' + path);
}

void MainWindow::ShowCaption(const QString& caption) {
    page_.caption = caption;
    setWindowTitle(caption);
}

// The caption and the save dialog's folder follow a file opened or dropped.
void MainWindow::FileOpened(const QString& path) {
    ShowFileInCaption(path);
    saveFolder_ = FolderOf(path);
}

// A page file now in the page pane is written back in its own format and names the printout.
void MainWindow::PageLoaded(const QString& path, const TextFormat& format) {
    page_.format = format;
    page_.file = path;
    replacedPage_->Settled();
    EnableResultCommands();
    NameKeptCopies(path);
}

// A page made of the source pane is written as Windows-1252 text.
void MainWindow::PageMade() {
    replacedPage_->Settled();
    sourcePane_->document()->setModified(false);  // the typed text reached a page
    page_.format = kWindows1252Format;
    EnableResultCommands();
}

bool MainWindow::MayReplacePage() {
    return !replacedPage_->LosesEditsWhenReplaced() ||
           dialogs_.Question(this,
                             tr("The page holds changes that were not saved, and it is too large "
                                "to keep for Undo.\nReplace it all the same?"),
                             false);
}

// Undo at the start of the page's own history, or Redo at its end, when a replaced page lies
// that way.
bool MainWindow::PassesPageHistory(const QKeyEvent& key) const {
    const QTextDocument& page = *pagePane_->document();
    return (key.matches(QKeySequence::Undo) && !page.isUndoAvailable() &&
            replacedPage_->CanUndo()) ||
           (key.matches(QKeySequence::Redo) && !page.isRedoAvailable() && replacedPage_->CanRedo());
}

// Swaps the shown page and the kept one, so that the page it takes away is not lost either.
void MainWindow::SwapReplacedPage() {
    if (replacedPage_->KeptIsLarge()) {
        SwapLargeReplacedPage();
        return;
    }
    ShowPageIdentity(replacedPage_->Swap());
}

// A large page comes back as a large page is loaded, while the window answers; the page it
// replaces is kept in its stead, on the other side.
void MainWindow::SwapLargeReplacedPage() {
    const auto shownSide =
        replacedPage_->CanUndo() ? ReplacedPage::Side::After : ReplacedPage::Side::Before;
    ReplacedPage::KeptText back = replacedPage_->TakeKeptText();
    replacedPage_->KeepNextReplaced(shownSide);
    qint64 size = 0;
    for (const QByteArray& piece : back.pieces) {
        size += piece.size();
    }
    // Joined in the worker.
    auto task = [pieces = back.pieces, modified = back.modified](PaneJob&) {
        PaneJob::Outcome outcome;
        outcome.output = DocumentTextCopy::JoinPieces(pieces);
        outcome.outputModified = modified;
        return outcome;
    };
    Take(JobSource::OfTask(std::move(task), size),
         [this, back = std::move(back)](PaneJob::Outcome&) {
             QTextDocument& page = *pagePane_->document();
             QTextCursor caret(&page);
             caret.setPosition(colmemo::PositionOfTextOffset(page, back.anchor));
             caret.setPosition(colmemo::PositionOfTextOffset(page, back.position),
                               QTextCursor::KeepAnchor);
             pagePane_->setTextCursor(caret);
             pagePane_->horizontalScrollBar()->setValue(back.scroll.x());
             pagePane_->verticalScrollBar()->setValue(back.scroll.y());
             replacedPage_->Restored(back.edited);
             ShowPageIdentity(back.identity);
         });
}

void MainWindow::ShowPageIdentity(const PageIdentity& page) {
    page_ = page;
    setWindowTitle(page_.caption);
}

bool MainWindow::SourceHoldsTypedText() const {
    const QTextDocument& source = *sourcePane_->document();
    return source.isModified() && !source.isEmpty();
}

void MainWindow::EnableResultCommands() {
    for (const CommandRow& row : CommandRows()) {
        if (row.enabled == EnabledWhen::IdleWithPage) {
            ActionOf(row.command)->setEnabled(true);
        }
    }
}

// --- Texts coming in ---------------------------------------------------------------------------

// Every text that goes into a pane, and every page text taken out for Copy Result and Preview,
// takes this one way, in place or as long work by its size. The outcome is applied like any
// handler's work: a failure shows in the error box.
void MainWindow::Take(JobSource source, Applied applied, std::function<void()> over) {
    longWork_->Run(std::move(source),
                   {[this, applied = std::move(applied)](PaneJob::Outcome& outcome) {
                        Guard([&] { applied(outcome); });
                    },
                    std::move(over)});
}

}  // namespace scribolt
