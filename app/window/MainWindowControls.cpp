// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: its commands as actions, the controls showing them, their layout,
// connections and keys.

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include "ColMemo/ColMemo.h"
#include "ColMemo/LongLineEdit.h"
#include "ColMemo/SoftBreaks.h"
#include "app/window/DesktopKeys.h"
#include "app/window/Dialogs.h"
#include "app/window/FindReplace.h"
#include "app/window/HelpWindow.h"
#include "app/window/MainWindow.h"
#include "app/window/PaneEdit.h"
#include "app/window/ReplaceDialog.h"
#include "app/window/ReplacedPage.h"
#include "app/window/ResultPaneRules.h"
#include "app/window/TagMenu.h"

namespace scribolt {

// --- Commands ----------------------------------------------------------------------------------

// Keys are common keys of a Linux editor; the panes' own editing keys (Ctrl+C, Ctrl+V, Ctrl+Z,
// Ctrl+A) are none of the window's. Adding a command: its row here, its handler in MainWindow.cpp,
// and a place that shows it (a button of the bar, a row of the context menu) or only its keys.
std::span<const MainWindow::CommandRow> MainWindow::CommandRows() {
    using enum EnabledWhen;
    static const CommandRow kRows[] = {
        {Command::OpenFile, "OpenF", QT_TR_NOOP("Open &File"),
         QT_TR_NOOP("Open a Text File, But you can Also Drop a File or Paste Text."),
         [] { return KeysFor(QKeySequence::Open, Qt::CTRL | Qt::Key_O); }, &MainWindow::OpenFile,
         Idle},
        {Command::MakePage, "Button1", QT_TR_NOOP("Make &Web Page"),
         QT_TR_NOOP("Click to Convert from Text to HTML"),
         [] {
             return QList<QKeySequence>{Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter};
         },
         &MainWindow::MakePage, Idle},
        {Command::CopyResult, "bCopy", QT_TR_NOOP("&Copy Result"),
         QT_TR_NOOP("Copy Result for Pasting into Other Programs"), nullptr,
         &MainWindow::CopyResult, IdleWithPage},
        {Command::SaveResult, "SaveB", QT_TR_NOOP("&Save Result"),
         QT_TR_NOOP("Save Result as an HTML File"),
         [] { return KeysFor(QKeySequence::Save, Qt::CTRL | Qt::Key_S); }, &MainWindow::SaveResult,
         IdleWithPage},
        {Command::Preview, "Preview", QT_TR_NOOP("Preview"),
         QT_TR_NOOP("Click to Display Result in Your Browser"), nullptr, &MainWindow::PreviewPage,
         IdleWithPage},
        {Command::Print, "pPrint", QT_TR_NOOP("Print"), nullptr,
         [] { return KeysFor(QKeySequence::Print, Qt::CTRL | Qt::Key_P); }, &MainWindow::PrintPage,
         Idle},
        {Command::Find, "pFind", QT_TR_NOOP("Find"), nullptr,
         [] { return KeysFor(QKeySequence::Find, Qt::CTRL | Qt::Key_F); }, &MainWindow::FindInPage,
         Idle},
        {Command::FindNext, "findNext", QT_TR_NOOP("Find Next"), nullptr,
         [] { return KeysFor(QKeySequence::FindNext, Qt::Key_F3); }, &MainWindow::FindNextInPage,
         Idle},
        {Command::Close, "close", QT_TR_NOOP("Close"), nullptr,
         [] { return KeysFor(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q); }, &MainWindow::CloseWindow,
         Always},
        // Help is there even while long work runs: it changes nothing.
        {Command::Help, "pHelp", QT_TR_NOOP("Help"), nullptr,
         [] { return KeysFor(QKeySequence::HelpContents, Qt::Key_F1); },
         &MainWindow::ShowHelpWindow, Always},
        {Command::InsertParagraph, "pPara", QT_TR_NOOP("Paragraph <p>"), nullptr, nullptr,
         &MainWindow::InsertParagraph, Idle},
        {Command::InsertMakerLink, "Purl", QT_TR_NOOP("URL Link"), nullptr, nullptr,
         &MainWindow::InsertMakerLink, Idle},
        {Command::Undo, "pUndo", QT_TR_NOOP("Undo"), nullptr, nullptr, &MainWindow::UndoPageEdit,
         Idle},
        {Command::Cut, "PCut", QT_TR_NOOP("Cut"), nullptr, nullptr, &MainWindow::CutFromPage, Idle},
        {Command::Copy, "PCopy", QT_TR_NOOP("&Copy"), nullptr, nullptr, &MainWindow::CopyFromPage,
         Idle},
        {Command::Paste, "PPaste", QT_TR_NOOP("&Paste"), nullptr, nullptr,
         &MainWindow::PasteIntoPage, Idle},
    };
    return kRows;
}

QAction* MainWindow::MakeAction(const QString& name, const QString& caption,
                                std::function<void()> run) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // The context menu shows no keys.
    action->setShortcutVisibleInContextMenu(false);
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
}

// One action per command, and one per tag item of the context menu.
void MainWindow::MakeActions() {
    for (const CommandRow& row : CommandRows()) {
        const auto handler = row.handler;
        std::function<void()> run = [this, handler] { Guard([&] { (this->*handler)(); }); };
        if (row.enabled == EnabledWhen::Always) {
            // Past Guard, which holds commands off while work runs: Close stops the work itself,
            // and Help leaves it be.
            run = [this, handler] { (this->*handler)(); };
        }
        const QString caption = tr(row.caption);
        QAction* action = MakeAction(row.name, caption, std::move(run));
        QString hint = row.hint ? tr(row.hint) : QString(caption).remove(u'&');
        if (row.keys) {
            const QList<QKeySequence> keys = row.keys();
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
            hint += " (" + keys.constFirst().toString(QKeySequence::NativeText) + ")";
        }
        action->setToolTip(hint);
        action->setEnabled(row.enabled != EnabledWhen::IdleWithPage);
        actions_[std::size_t(row.command)] = action;
    }
}

// --- Controls ----------------------------------------------------------------------------------

void MainWindow::BuildControls() {
    setObjectName("Form1");
    ShowCaption(tr("Quorvel Scribolt"));
    MakeActions();
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    BuildPanes(*column);
    BuildButtonBar(*column);
    OfferHelpFromTitleBar(*this);

    // A file dropped on a pane is opened, never inserted as text. Drags arrive at the panes'
    // viewports, and the window sees them first.
    sourcePane_->viewport()->installEventFilter(this);
    pagePane_->viewport()->installEventFilter(this);
    pagePane_->installEventFilter(this);
    makerLabel_->installEventFilter(this);
}

void MainWindow::BuildPanes(QBoxLayout& column) {
    sourcePane_ = new colmemo::LongLineEdit;
    sourcePane_->setObjectName("input");
    sourcePane_->setFont(QFont("Verdana", 8));
    sourcePane_->setToolTip(tr("Write or Paste Text, or Drop Text File Here"));
    sourcePane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sourcePane_->setTabChangesFocus(true);

    pagePane_ = new colmemo::TColorMemo;
    pagePane_->setObjectName("output");
    AddResultPaneRules(pagePane_->ColorRules());
    pagePane_->setFont(QFont("Verdana", 10));
    pagePane_->setTabChangesFocus(true);
    pagePane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The designed window leaves the page pane about two lines under a source pane of 89
    // pixels; the scroll bar's own minimum must not take that room.
    pagePane_->setMinimumHeight(2 * pagePane_->fontMetrics().height());
    pageMenu_ = MakePageMenu(this, [this](const TagMenuItem& item) {
        return item.edit == TagEdit::RunCommand
                   ? ActionOf(item.command)
                   : MakeAction(item.name, TagCaption(item),
                                [this, &item] { Guard([&] { ApplyTagEdit(*pagePane_, item); }); });
    });
    pagePane_->setContextMenuPolicy(Qt::CustomContextMenu);
    findReplace_ = std::make_unique<FindReplace>(
        *pagePane_, dialogs_, this,
        [this](JobSource source) { Take(std::move(source), [](PaneJob::Outcome&) {}); });

    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName("Splitter1");
    splitter_->setHandleWidth(3);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(sourcePane_);
    splitter_->addWidget(pagePane_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({89, 1});
    column.addWidget(splitter_, 1);
}

// Tab runs from the source pane through the bar to the page pane, Make Web Page first.
void MainWindow::BuildButtonBar(QBoxLayout& column) {
    buttonBar_ = new QFrame;
    column.addWidget(buttonBar_);
    buttonBar_->setObjectName("Panel1");
    buttonBar_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    buttonBar_->setMinimumHeight(20);
    auto* bar = new QHBoxLayout(buttonBar_);
    bar->setContentsMargins(3, 2, 3, 2);
    bar->setSpacing(4);

    QPushButton* open = AddBarButton(Command::OpenFile, 55);
    QPushButton* make = AddBarButton(Command::MakePage, 90);
    QPushButton* copy = AddBarButton(Command::CopyResult, 65);
    QPushButton* save = AddBarButton(Command::SaveResult, 65);
    QPushButton* preview = AddBarButton(Command::Preview, 45);
    std::vector<QAction*> heldWhileBusy;
    for (const CommandRow& row : CommandRows()) {
        if (row.enabled != EnabledWhen::Always) {
            heldWhileBusy.push_back(ActionOf(row.command));
        }
    }
    longWork_ = new LongWork(*this, *bar, std::move(heldWhileBusy), *sourcePane_, *pagePane_);
    replacedPage_ = new ReplacedPage(*pagePane_, [this] { return page_; });
    longWork_->KeepReplacedPagesIn(*replacedPage_);
    bar->addStretch(1);
    BuildMakerLabel(*bar);

    setTabOrder(sourcePane_, make);
    setTabOrder(make, copy);
    setTabOrder(copy, save);
    setTabOrder(save, open);
    setTabOrder(open, preview);
    setTabOrder(preview, pagePane_);
}

void MainWindow::BuildMakerLabel(QBoxLayout& bar) {
    makerLabel_ = new QLabel(MakerAddress());
    makerLabel_->setObjectName("Label1");
    QFont labelFont("Verdana", 8);
    labelFont.setBold(true);
    labelFont.setUnderline(true);
    makerLabel_->setFont(labelFont);
    makerLabel_->setForegroundRole(QPalette::Link);  // the theme's link colour, readable on its own
    // Kept: the design shows the busy cursor over the address, not a pointing hand.
    makerLabel_->setCursor(Qt::BusyCursor);
    makerLabel_->setToolTip(tr("Check for Updates"));
    makerLabel_->setMinimumWidth(qMax(121, makerLabel_->sizeHint().width()));
    makerLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar.addWidget(makerLabel_);
}

// A button showing a command's action: its caption, tooltip and enabled state follow the action,
// and a click triggers it. The listed widths are minimums: a caption in the desktop's font may
// need more.
QPushButton* MainWindow::AddBarButton(Command command, int minimumWidth) {
    QAction* action = ActionOf(command);
    auto* button = new QPushButton(action->text());
    button->setObjectName(action->objectName());
    button->setMinimumWidth(qMax(minimumWidth, button->sizeHint().width()));
    button->setAutoDefault(false);
    const auto follow = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    follow();
    connect(action, &QAction::changed, button, follow);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    buttonBar_->layout()->addWidget(button);
    return button;
}

void MainWindow::ConnectHandlers() {
    connect(longWork_, &LongWork::Failed, this,
            [this](const QString& message) { dialogs_.Error(this, message); });

    // A right-click in the page pane; the position is the viewport's. The Menu key opens it at
    // the caret (see eventFilter), and so does Shift+F10.
    connect(pagePane_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) { ShowPageMenu(where); });
    auto* menuKey = new QShortcut(Qt::SHIFT | Qt::Key_F10, pagePane_, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this,
            [this] { ShowPageMenu(pagePane_->cursorRect().bottomLeft()); });

    const ReplaceDialog& findDialog = findReplace_->Dialog();
    connect(&findDialog, &ReplaceDialog::Find, this,
            [this] { Guard([this] { findReplace_->FindNext(); }); });
    connect(&findDialog, &ReplaceDialog::Replace, this, [this](bool replaceAll) {
        Guard([this, replaceAll] { findReplace_->Replace(replaceAll); });
    });
}

}  // namespace scribolt
