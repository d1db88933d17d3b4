#include "app/window/MainWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "ColMemo/ColMemo.h"
#include "ColMemo/core/ResultPaneRules.h"
#include "app/window/Dialogs.h"
#include "app/window/FileKinds.h"
#include "app/window/FindReplace.h"
#include "app/window/PagePrinter.h"
#include "app/window/PaneEdit.h"
#include "app/window/PaneText.h"
#include "app/window/PreviewFile.h"
#include "app/window/ReplaceDialog.h"
#include "app/window/Settings.h"
#include "app/window/Shell.h"
#include "app/window/TagMenu.h"
#include "convert/AtomicFile.h"
#include "convert/WebPage.h"

namespace scribolt {

namespace {

const QString kCaption = QStringLiteral("Quorvel Scribolt");
const QString kAddress = QString::fromUtf8(kMakerAddress.data(), qsizetype(kMakerAddress.size()));

// Texts up to this size load and convert at once; larger ones in a PaneJob, with progress.
constexpr qint64 kLargeBytes = 1 << 20;

// Shows the busy cursor while a long operation runs.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

bool IsNormalState(Qt::WindowStates states) {
    return !(states & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

TForm1::TForm1(Dialogs& dialogs, Shell& shell, Places places, const QStringList& parameters,
               QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), shell_(shell), places_(std::move(places)) {
    BuildControls();
    ConnectHandlers();
    FormCreate(parameters);
}

TForm1::~TForm1() = default;

template <typename Handler>
bool TForm1::Guard(Handler&& handler) {
    // No exception may cross into Qt's event loop: the handler ends, the user reads why, and the
    // window goes on.
    if (busy_) {
        return false;  // a PaneJob runs: nothing may interleave with it
    }
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        dialogs_.Error(this, QString::fromUtf8(error.what()));
        return false;
    }
}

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

    Label1 = new QLabel(kAddress);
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
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(16);
    progress_->hide();
    bar->addWidget(progress_, 1);
    cancel_ = new QPushButton("Cancel");
    cancel_->setObjectName("cancel");
    cancel_->setToolTip("Stop, and Leave Both Panes as They Were (Esc)");
    cancel_->setAutoDefault(false);
    cancel_->hide();
    bar->addWidget(cancel_);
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
    connect(cancel_, &QPushButton::clicked, this, &TForm1::CancelJob);
    escape_ = new QShortcut(Qt::Key_Escape, this);
    escape_->setEnabled(false);  // Escape is the window's only while a job runs
    connect(escape_, &QShortcut::activated, this, &TForm1::CancelJob);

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

// --- Start-up, activation, shutdown ------------------------------------------------------------

void TForm1::FormCreate(const QStringList& parameters) {
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        screens << each->availableGeometry();
    }
    const Settings settings =
        FitToScreens(ReadSettings(places_.settingsFile, places_.homeFolder), screens);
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
    Guard([this] { OpenParameter(*parameter_); });
}

void TForm1::OpenParameter(const QString& path) {
    if (KindOf(path) != FileKind::Other && IsLargeFile(path)) {
        // The window shows first; the file is read once the event loop runs, and the activation
        // message waits for the page.
        activationWaits_ = true;
        QMetaObject::invokeMethod(
            this, [this, path] { OpenLargeParameter(path); }, Qt::QueuedConnection);
        return;
    }
    switch (KindOf(path)) {
        case FileKind::Text:
            LoadPaneFile(*input, path);
            Button1Click();
            ShowFileInCaption(path);
            saveFolder_ = FolderOf(path);
            break;
        case FileKind::Page:
            pageFormat_ = LoadPaneFile(*output, path);
            pageFile_ = path;
            ShowFileInCaption(path);
            saveFolder_ = FolderOf(path);
            proposedSaveName_ = NameOf(path);
            EnableResultButtons();
            break;
        case FileKind::Other:
            break;
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // Queued, so that the message box comes after the window is on screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!activationWaits_) {
                    FormActivate();
                }
            },
            Qt::QueuedConnection);
    }
}

// Runs after the first show and after each of the window's own message boxes (the exit prompt,
// the "Browser not Found." warning); not when another program gives the focus back.
void TForm1::FormActivate() {
    if (parameter_) {
        dialogs_.Information(this, *parameter_ + " Open as Web Page.");
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing stops a running job first; then the page is asked about as usual.
    activationWaits_ = false;
    CancelJob();
    bool closes = false;
    Guard([this, &closes] { closes = FormClose(); });
    event->setAccepted(closes);
}

// False when the window stays open: the user cancelled at the exit prompt or in its save dialog,
// or the save failed, so the page is not lost.
bool TForm1::FormClose() {
    if (output->document()->isModified() && !SaveBeforeExit()) {
        return false;
    }
    if (QFile::exists(places_.previewFile)) {
        QFile::remove(places_.previewFile);
    }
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
bool TForm1::SaveBeforeExit() {
    const Answer answer = dialogs_.QuestionWithCancel(this, "Save, then Exit?");
    FormActivate();
    switch (answer) {
        case Answer::Yes:
            return SaveBClick();
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

void TForm1::SaveSettings() {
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

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    HandleFileDrop(event->mimeData(), event);
}

void TForm1::dropEvent(QDropEvent* event) {
    HandleFileDrop(event->mimeData(), event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (watched != Label1) {
                return HandleFileDrop(static_cast<QDropEvent*>(event)->mimeData(), event);
            }
            break;
        case QEvent::ContextMenu:
            // The Menu key: the menu opens at the caret, not in the middle of the pane.
            if (watched == output &&
                static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                ShowPopupMenu(output->cursorRect().bottomLeft());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == Label1 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                Guard([this] { Label1Click(); });
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Takes a drag whose first item is a local file; text and web links are left to the panes.
bool TForm1::HandleFileDrop(const QMimeData* mime, QEvent* event) {
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) {
        event->ignore();
        return false;
    }
    if (busy_) {
        event->ignore();  // held off, never interleaved with the running job
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const QString path = urls.constFirst().toLocalFile();
        Guard([this, &path] { WMDropFiles(path); });
    }
    return true;
}

// Only the first dropped file counts. It is loaded, not converted.
void TForm1::WMDropFiles(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    if (KindOf(path) != FileKind::Other && IsLargeFile(path)) {
        const bool page = KindOf(path) == FileKind::Page;
        LoadLargeFile(path, page, [this, path, page] {
            if (page) {
                EnableResultButtons();
            }
            ShowFileInCaption(path);
            saveFolder_ = FolderOf(path);
            proposedSaveName_ = path;
        });
        return;
    }
    switch (KindOf(path)) {
        case FileKind::Text:
            LoadPaneFile(*input, path);
            break;
        case FileKind::Page:
            pageFormat_ = LoadPaneFile(*output, path);
            pageFile_ = path;
            EnableResultButtons();
            break;
        case FileKind::Other:
            return;
    }
    ShowFileInCaption(path);
    saveFolder_ = FolderOf(path);
    proposedSaveName_ = path;
}

void TForm1::Label1Click() {
    shell_.Open(QUrl("http://" + kAddress), this, {});
}

// --- The conversion and the result buttons -----------------------------------------------------

void TForm1::Button1Click() {
    if (IsLarge(input->document()->characterCount())) {
        StartJob(PaneJob::Convert(input->document()->toRawText(), LookOf(*input), LookOf(*output)),
                 [this](PaneJob::Outcome& outcome) {
                     if (outcome.input) {
                         AdoptDocument(*input, std::move(outcome.input));
                     }
                     AdoptDocument(*output, std::move(outcome.output));
                     pageFormat_ = kSystemFormat;
                     EnableResultButtons();
                 });
        return;
    }
    const BusyCursor busy;
    const std::string source = PaneSystemText(*input);
    const WebPage web = MakeWebPage(source);
    if (web.source.size() != source.size()) {
        // The empty first line got the "Visit " text; the rest of the pane keeps its characters.
        const std::string_view added(web.source.data(), web.source.size() - source.size());
        input->setPlainText(PaneTextOf(added) + PaneText(*input));
    }
    SetPaneText(*output, web.page);
    pageFormat_ = kSystemFormat;
    EnableResultButtons();
    output->document()->setModified(true);
}

void TForm1::OpenFClick() {
    const std::optional<QString> path =
        dialogs_.OpenFileName(this, {openFolder_, {}, {"Text (DOS,ASCII) (*.txt)"}});
    if (!path) {
        return;
    }
    const auto then = [this, path = *path] {
        openFolder_ = FolderOf(path);
        ShowFileInCaption(path);
    };
    if (IsLargeFile(*path)) {
        LoadLargeFile(*path, false, then);
        return;
    }
    LoadPaneFile(*input, *path);
    then();
}

// True when the page was saved.
bool TForm1::SaveBClick() {
    const std::optional<QString> path = AskSavePath();
    if (!path) {
        return false;
    }
    WriteFileAtomically(LocalPath(*path), PaneFileBytes(*output, pageFormat_));
    pageFile_ = *path;
    saveFolder_ = FolderOf(*path);
    proposedSaveName_ = *path;
    ShowFileInCaption(*path);
    SaveClose();
    return true;
}

// The save dialog's answer with the default extension added. Replacing an existing file needs
// a Yes; a No shows the dialog again.
std::optional<QString> TForm1::AskSavePath() {
    FileDialogRequest request{
        saveFolder_, proposedSaveName_, {"Web (HTML) (*.html)", "Text (TXT,DOS,ASC) (*.txt)"}};
    while (const std::optional<QString> chosen = dialogs_.SaveFileName(this, request)) {
        const QString path = WithDefaultExtension(*chosen, "htm");
        if (!QFileInfo::exists(path) ||
            dialogs_.Question(this, path + " already exists.\nDo you want to replace it?", false)) {
            return path;
        }
        request.folder = FolderOf(path);
        request.proposedName = path;
    }
    return std::nullopt;
}

// Clears the modified mark once the result is safely in a file; a cancelled dialog leaves it, so
// closing still asks about the unsaved page.
void TForm1::SaveClose() {
    output->document()->setModified(false);
}

void TForm1::bCopyClick() {
    output->selectAll();
    QGuiApplication::clipboard()->setText(PaneText(*output));
}

// The browser starts on its own; a failure to start it is reported when it is known.
void TForm1::PreviewClick() {
    WritePreviewFile(places_.previewFile, PaneFileBytes(*output, pageFormat_));
    shell_.Open(QUrl::fromLocalFile(places_.previewFile), this, [this] { PreviewFailed(); });
}

void TForm1::PreviewFailed() {
    dialogs_.Warning(this, "Browser not Found.\nPreview Impossible.");
    FormActivate();
}

// --- The result pane's context menu -------------------------------------------------------------

void TForm1::ShowPopupMenu(const QPoint& viewportPosition) {
    if (Guard([this] { PopupMenu1Popup(); })) {
        PopupMenu1->popup(output->viewport()->mapToGlobal(viewportPosition));
    }
}

void TForm1::PopupMenu1Popup() {
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ShowItemsFor(*PopupMenu1, {.textSelected = !SelectedText(*output).isEmpty(),
                               .clipboardHasText = clipboard && clipboard->hasText(),
                               .canUndo = output->document()->isUndoAvailable()});
}

void TForm1::pParaClick() {
    const QString selected = SelectedText(*output);
    ReplaceSelection(*output,
                     selected.isEmpty() ? QStringLiteral("<p>") : "<p>" + selected + "</p>");
}

void TForm1::PurlClick() {
    ReplaceSelection(*output, MakerLink(SelectedText(*output)));
}

// Undo is one level deep: the undo itself cannot be undone, and the item hides until the next
// undoable edit.
void TForm1::pUndoClick() {
    output->undo();
    output->document()->clearUndoRedoStacks();
}

void TForm1::PCutClick() {
    output->cut();
}

void TForm1::PCopyClick() {
    output->copy();
}

void TForm1::PPasteClick() {
    output->paste();
}

// --- Printing ----------------------------------------------------------------------------------

void TForm1::pPrintClick() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    ProposePrintFile(*printer_, PrintFileFor(pageFile_, places_.homeFolder));
    if (!dialogs_.Print(this, *printer_)) {
        return;
    }
    int printed = 0;
    {
        const BusyCursor busy;
        printed = PrintRows(*printer_, DisplayedRows(*output), output->font());
    }
    if (printed == 0) {
        dialogs_.Information(this, "Nothing was printed: the chosen pages lie past the last one.");
    }
}

// --- Find and replace --------------------------------------------------------------------------

void TForm1::pFindClick() {
    findReplace_->Open();
}

// --- Window state ------------------------------------------------------------------------------

void TForm1::ShowFileInCaption(const QString& path) {
    setWindowTitle(places_.programPath + u' ' + path);
}

void TForm1::EnableResultButtons() {
    bCopy->setEnabled(true);
    SaveB->setEnabled(true);
    Preview->setEnabled(true);
}

// --- Long work ---------------------------------------------------------------------------------

bool TForm1::IsLarge(qint64 bytes) {
    return bytes > kLargeBytes;
}

// A file that cannot be read or is no regular file goes the quick way, which reports it.
bool TForm1::IsLargeFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && IsLarge(info.size());
}

void TForm1::OpenLargeParameter(const QString& path) {
    if (KindOf(path) == FileKind::Page) {
        LoadLargeFile(path, true, [this, path] {
            ShowFileInCaption(path);
            saveFolder_ = FolderOf(path);
            proposedSaveName_ = NameOf(path);
            EnableResultButtons();
        });
        return;
    }
    StartJob(PaneJob::LoadAndConvert(path, LookOf(*input), LookOf(*output)),
             [this, path](PaneJob::Outcome& outcome) {
                 AdoptDocument(*input, std::move(outcome.input));
                 AdoptDocument(*output, std::move(outcome.output));
                 pageFormat_ = kSystemFormat;
                 EnableResultButtons();
                 ShowFileInCaption(path);
                 saveFolder_ = FolderOf(path);
             });
}

void TForm1::LoadLargeFile(const QString& path, bool page, std::function<void()> then) {
    QPlainTextEdit& pane = page ? *static_cast<QPlainTextEdit*>(output) : *input;
    StartJob(PaneJob::Load(path, page, LookOf(pane)),
             [this, &pane, page, then = std::move(then)](PaneJob::Outcome& outcome) {
                 AdoptDocument(pane, std::move(page ? outcome.output : outcome.input));
                 if (page) {
                     pageFormat_ = outcome.format;
                 }
                 then();
             });
}

void TForm1::StartJob(PaneJob::Task task, ApplyOutcome apply) {
    auto* job = new PaneJob(std::move(task), this);
    job_ = job;
    apply_ = std::move(apply);
    connect(job, &PaneJob::Progress, progress_, [this](qint64 done, qint64 total) {
        progress_->setMaximum(int(total));
        progress_->setValue(int(done));
    });
    connect(job, &PaneJob::Done, this, [this, job] { JobDone(job); });
    SetBusy(true);
    job->Start();
}

void TForm1::JobDone(PaneJob* job) {
    job->Wait();
    PaneJob::Outcome outcome = job->TakeOutcome();
    job->deleteLater();
    if (job != job_) {
        return;  // cancelled: the panes were left as they were
    }
    job_ = nullptr;
    SetBusy(false);
    const ApplyOutcome apply = std::move(apply_);
    if (outcome.error) {
        dialogs_.Error(this, *outcome.error);
    } else if (!outcome.cancelled) {
        Guard([&] { apply(outcome); });
    }
    if (activationWaits_) {
        activationWaits_ = false;
        if (shown_) {
            FormActivate();
        }
    }
}

// The job ends on its own in its worker; what it made is dropped there.
void TForm1::CancelJob() {
    if (!job_) {
        return;
    }
    job_->Cancel();
    job_ = nullptr;
    apply_ = nullptr;
    SetBusy(false);
    if (activationWaits_) {
        activationWaits_ = false;
        if (shown_) {
            FormActivate();
        }
    }
}

void TForm1::SetBusy(bool busy) {
    busy_ = busy;
    QPushButton* const buttons[] = {OpenF, Button1, bCopy, SaveB, Preview};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (busy) {
            buttonsEnabled_[i] = buttons[i]->isEnabled();
        }
        buttons[i]->setEnabled(busy ? false : buttonsEnabled_[i]);
    }
    for (QPlainTextEdit* pane : {input, static_cast<QPlainTextEdit*>(output)}) {
        pane->setReadOnly(busy);
        pane->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::IBeamCursor);
    }
    progress_->setValue(0);
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    escape_->setEnabled(busy);
}

}  // namespace scribolt
