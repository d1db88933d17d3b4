// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands on the page pane that are no file or conversion: the context menu's
// items, printing, find and replace, help and closing.

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>

#include "ColMemo/ColMemo.h"
#include "app/window/BusyCursor.h"
#include "app/window/Dialogs.h"
#include "app/window/FindReplace.h"
#include "app/window/HelpWindow.h"
#include "app/window/MainWindow.h"
#include "app/window/PagePrinter.h"
#include "app/window/PaneEdit.h"
#include "app/window/ReplacedPage.h"
#include "app/window/TagMenu.h"

namespace scribolt {

// --- The page pane's context menu -------------------------------------------------------------

void MainWindow::ShowPageMenu(const QPoint& viewportPosition) {
    if (Guard([this] { ChoosePageMenuItems(); })) {
        pageMenu_->popup(pagePane_->viewport()->mapToGlobal(viewportPosition));
    }
}

void MainWindow::ChoosePageMenuItems() {
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ShowItemsFor(*pageMenu_,
                 {.textSelected = !SelectedText(*pagePane_).isEmpty(),
                  .clipboardHasText = clipboard && clipboard->hasText(),
                  .canUndo = pagePane_->document()->isUndoAvailable() || replacedPage_->CanUndo()});
}

void MainWindow::InsertParagraph() {
    const QString selected = SelectedText(*pagePane_);
    ReplaceSelection(*pagePane_,
                     selected.isEmpty() ? QStringLiteral("<p>") : "<p>" + selected + "</p>");
}

void MainWindow::InsertMakerLink() {
    ReplaceSelection(*pagePane_, MakerLink(SelectedText(*pagePane_)));
}

// One step back, as Ctrl+Z takes it; what it undid can be redone. Past the pane's own history,
// the page a new one replaced comes back.
void MainWindow::UndoPageEdit() {
    if (pagePane_->document()->isUndoAvailable()) {
        pagePane_->undo();
    } else if (replacedPage_->CanUndo()) {
        SwapReplacedPage();
    }
}

void MainWindow::CutFromPage() {
    pagePane_->cut();
}

void MainWindow::CopyFromPage() {
    pagePane_->copy();
}

void MainWindow::PasteIntoPage() {
    pagePane_->paste();
}

// --- Printing ----------------------------------------------------------------------------------

void MainWindow::PrintPage() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    ProposePrintFile(*printer_, PrintFileFor(page_.file, places_.homeFolder));
    if (!dialogs_.Print(this, *printer_)) {
        return;
    }
    int printed = 0;
    {
        const BusyCursor busy;
        printed = PrintRows(*printer_, DisplayedRows(*pagePane_), pagePane_->font());
    }
    if (printed == 0) {
        dialogs_.Information(this,
                             tr("Nothing was printed: the chosen pages lie past the last one."));
    }
}

// --- Find and replace --------------------------------------------------------------------------

void MainWindow::FindInPage() {
    findReplace_->Open();
}

void MainWindow::FindNextInPage() {
    findReplace_->FindNext();
}

// --- Help and closing --------------------------------------------------------------------------

void MainWindow::ShowHelpWindow() {
    ShowHelp(*this);
}

// Takes the path of the window's close button, which stops running work first.
void MainWindow::CloseWindow() {
    close();
}

}  // namespace scribolt
