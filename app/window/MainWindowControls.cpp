// The main window's controls: building them, their layout, their connections and keys.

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
#include "ColMemo/LongLineLayouts.h"
#include "ColMemo/core/ResultPaneRules.h"
#include "app/window/Dialogs.h"
#include "app/window/FindReplace.h"
#include "app/window/MainWindow.h"
#include "app/window/ReplaceDialog.h"
#include "app/window/TagMenu.h"

namespace scribolt {

namespace {

const QString kCaption = QStringLiteral("Quorvel Scribolt");

}  // namespace

// --- Controls ----------------------------------------------------------------------------------

void TForm1::BuildControls() {
    setObjectName("Form1");
    setWindowTitle(kCaption);

    input = new QPlainTextEdit;
    input->setObjectName("input");
    input->setFont(QFont("Verdana", 8));
    input->setToolTip("Write or Paste Text, or Drop Text File Here");
    input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    input->setTabChangesFocus(true);
    colmemo::KeepLongLayouts(*input);

    output = new colmemo::TColorMemo;
    output->setObjectName("output");
    colmemo::AddResultPaneRules(output->ColorRules());
    output->setFont(QFont("Verdana", 10));
    output->setTabChangesFocus(true);
    output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The designed window leaves the result pane about two lines under a source pane of 89
    // pixels; the scroll bar's own minimum must not take that room.
    output->setMinimumHeight(2 * output->fontMetrics().height());
    PopupMenu1 = MakePopupMenu1(this);
    output->setContextMenuPolicy(Qt::CustomContextMenu);
    findReplace_ = std::make_unique<FindReplace>(*output, dialogs_, this);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(input);
    Splitter1->addWidget(output);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({89, 1});

    Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setMinimumHeight(20);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(3, 2, 3, 2);
    bar->setSpacing(4);

    OpenF = AddBarButton("OpenF", "Open &File",
                         "Open a Text File, But you can Also Drop a File or Paste Text.", 55);
    Button1 = AddBarButton("Button1", "Make &Web Page", "Click to Convert from Text to HTML", 90);
    bCopy =
        AddBarButton("bCopy", "&Copy Result", "Copy Result for Pasting into Other Programs", 65);
    SaveB = AddBarButton("SaveB", "&Save Result", "Save Result as an HTML File", 65);
    Preview = AddBarButton("Preview", "Preview", "Click to Display Result in Your Browser", 45);
    bCopy->setEnabled(false);
    SaveB->setEnabled(false);
    Preview->setEnabled(false);

    Label1 = new QLabel(MakerAddress());
    Label1->setObjectName("Label1");
    QFont labelFont("Verdana", 8);
    labelFont.setBold(true);
    labelFont.setUnderline(true);
    Label1->setFont(labelFont);
    Label1->setForegroundRole(QPalette::Link);  // the theme's link colour, readable on its own
    Label1->setCursor(Qt::BusyCursor);
    Label1->setToolTip("Check for Updates");
    Label1->setMinimumWidth(qMax(121, Label1->sizeHint().width()));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    longWork_ = new LongWork(*this, *bar, {OpenF, Button1, bCopy, SaveB, Preview}, *input, *output);
    bar->addStretch(1);
    bar->addWidget(Label1);

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Splitter1, 1);
    column->addWidget(Panel1);
    setCentralWidget(central);

    setTabOrder(input, Button1);
    setTabOrder(Button1, bCopy);
    setTabOrder(bCopy, SaveB);
    setTabOrder(SaveB, OpenF);
    setTabOrder(OpenF, Preview);
    setTabOrder(Preview, output);

    // A file dropped on a pane is opened, never inserted as text. Drags arrive at the panes'
    // viewports, and the window sees them first.
    input->viewport()->installEventFilter(this);
    output->viewport()->installEventFilter(this);
    output->installEventFilter(this);
    Label1->installEventFilter(this);
}

// The listed widths are minimums: a caption in the desktop's font may need more.
QPushButton* TForm1::AddBarButton(const QString& name, const QString& caption, const QString& hint,
                                  int minimumWidth) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setMinimumWidth(qMax(minimumWidth, button->sizeHint().width()));
    button->setAutoDefault(false);
    Panel1->layout()->addWidget(button);
    return button;
}

void TForm1::ConnectHandlers() {
    const auto onClick = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guard(handler); });
    };
    onClick(OpenF, [this] { OpenFClick(); });
    onClick(Button1, [this] { Button1Click(); });
    onClick(bCopy, [this] { bCopyClick(); });
    onClick(SaveB, [this] { SaveBClick(); });
    onClick(Preview, [this] { PreviewClick(); });
    connect(longWork_, &LongWork::Failed, this,
            [this](const QString& message) { dialogs_.Error(this, message); });
    connect(longWork_, &LongWork::Ended, this, [this] {
        if (std::exchange(activationWaits_, false) && shown_) {
            FormActivate();
        }
    });

    // A right-click in the result pane; the position is the viewport's. The keyboard's ways to
    // the menu open it at the caret: see eventFilter and AddShortcuts.
    connect(output, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) { ShowPopupMenu(where); });
    ConnectMenuHandlers();
    const TReplaceDialog& findDialog = findReplace_->Dialog();
    connect(&findDialog, &TReplaceDialog::Find, this,
            [this] { Guard([this] { findReplace_->FindNext(); }); });
    connect(&findDialog, &TReplaceDialog::Replace, this, [this](bool replaceAll) {
        Guard([this, replaceAll] { findReplace_->Replace(replaceAll); });
    });
    AddShortcuts();
}

void TForm1::ConnectMenuHandlers() {
    using Handler = void (TForm1::*)();
    const std::pair<const char*, Handler> ownHandlers[] = {
        {"pPara", &TForm1::pParaClick},   {"Purl", &TForm1::PurlClick},
        {"pUndo", &TForm1::pUndoClick},   {"PCut", &TForm1::PCutClick},
        {"PCopy", &TForm1::PCopyClick},   {"PPaste", &TForm1::PPasteClick},
        {"pPrint", &TForm1::pPrintClick}, {"pFind", &TForm1::pFindClick},
    };
    for (const auto& [name, handler] : ownHandlers) {
        connect(MenuItem(*PopupMenu1, name), &QAction::triggered, this,
                [this, handler = handler] { Guard([this, handler] { (this->*handler)(); }); });
    }
    for (const TagMenuItem& item : TagMenuItems()) {
        if (item.edit == TagEdit::Wrap || item.edit == TagEdit::Replace) {
            connect(MenuItem(*PopupMenu1, item.name), &QAction::triggered, this,
                    [this, &item] { Guard([this, &item] { ApplyTagEdit(*output, item); }); });
        }
    }
}

namespace {

// The desktop's keys for a standard command, or `fallback` where the platform names none.
QList<QKeySequence> KeysFor(QKeySequence::StandardKey command, const QKeySequence& fallback) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    return keys.isEmpty() ? QList<QKeySequence>{fallback} : keys;
}

}  // namespace

// Window-wide keys that the panes leave alone: the panes' own editing keys (Ctrl+C, Ctrl+V,
// Ctrl+Z, Ctrl+A) take no part.
void TForm1::AddShortcuts() {
    const auto addKeys = [this](const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler] { Guard(handler); });
        addAction(action);
    };
    // A button's key does what a click does, and only while the button is enabled.
    const auto addButtonKeys = [&](QPushButton* button, const QList<QKeySequence>& keys) {
        addKeys(keys, [button] {
            if (button->isEnabled()) {
                button->click();
            }
        });
        button->setToolTip(button->toolTip() + " (" +
                           keys.constFirst().toString(QKeySequence::NativeText) + ")");
    };
    addButtonKeys(OpenF, KeysFor(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
    addButtonKeys(Button1, {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter});
    addButtonKeys(SaveB, KeysFor(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    addKeys(KeysFor(QKeySequence::Print, Qt::CTRL | Qt::Key_P), [this] { pPrintClick(); });
    addKeys(KeysFor(QKeySequence::Find, Qt::CTRL | Qt::Key_F), [this] { pFindClick(); });
    addKeys(KeysFor(QKeySequence::FindNext, Qt::Key_F3), [this] { findReplace_->FindNext(); });
    addKeys(KeysFor(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q), [this] { close(); });

    // Shift+F10 opens the context menu, as the Menu key does.
    auto* menuKey = new QShortcut(Qt::SHIFT | Qt::Key_F10, output, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this,
            [this] { ShowPopupMenu(output->cursorRect().bottomLeft()); });
}

}  // namespace scribolt
