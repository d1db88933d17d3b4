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
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "ColMemo/ColMemo.h"
#include "ColMemo/core/ResultPaneRules.h"
#include "app/window/Dialogs.h"
#include "app/window/FileKinds.h"
#include "app/window/PagePrinter.h"
#include "app/window/PaneEdit.h"
#include "app/window/PaneText.h"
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

// Find texts that set the replacement text when Find opens the dialog: the characters a plain
// text often holds where a page wants another.
struct ReplacementPreset {
    const char* find;
    const char* replacement;
};
constexpr ReplacementPreset kReplacementPresets[] = {
    {"-", "&#8212;"},
    {"?", "-"},
    {"_", "'"},
};

// True when the selection starts on the empty line after a final line break, or the pane is
// empty: a search forward from there can find nothing.
bool SelectionStartsPastLastLine(const QPlainTextEdit& pane) {
    const QTextBlock last = pane.document()->lastBlock();
    return last.text().isEmpty() && pane.textCursor().selectionStart() == last.position();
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

    output = new TColorMemo;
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
    Repl1 = new TReplaceDialog(this);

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
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(labelPalette);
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

    // A right-click, the menu key or Shift+F10 in the result pane; the position is the
    // viewport's.
    connect(output, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
        if (Guard([this] { PopupMenu1Popup(); })) {
            PopupMenu1->popup(output->viewport()->mapToGlobal(where));
        }
    });
    ConnectMenuHandlers();
    connect(Repl1, &TReplaceDialog::Find, this, [this] { Guard([this] { Repl1Find(); }); });
    connect(Repl1, &TReplaceDialog::Replace, this,
            [this](bool replaceAll) { Guard([this, replaceAll] { Repl1Replace(replaceAll); }); });
}

void TForm1::ConnectMenuHandlers() {
    using Handler = void (TForm1::*)();
    const std::pair<const char*, Handler> handlers[] = {
        {"h5", &TForm1::h5Click},           {"br", &TForm1::brClick},
        {"pPara", &TForm1::pParaClick},     {"pcent", &TForm1::pcentClick},
        {"Italics", &TForm1::ItalicsClick}, {"Bold", &TForm1::BoldClick},
        {"PUnder", &TForm1::PUnderClick},   {"preFootnote1", &TForm1::preFootnote1Click},
        {"pSub", &TForm1::pSubClick},       {"pem", &TForm1::pemClick},
        {"ulist", &TForm1::ulistClick},     {"Pol", &TForm1::PolClick},
        {"PList", &TForm1::PListClick},     {"pHR", &TForm1::pHRClick},
        {"Purl", &TForm1::PurlClick},       {"PPic", &TForm1::PPicClick},
        {"pBN", &TForm1::pBNClick},         {"pUndo", &TForm1::pUndoClick},
        {"PCut", &TForm1::PCutClick},       {"PCopy", &TForm1::PCopyClick},
        {"PPaste", &TForm1::PPasteClick},   {"pPrint", &TForm1::pPrintClick},
        {"pFind", &TForm1::pFindClick},
    };
    for (const auto& [name, handler] : handlers) {
        connect(MenuItem(*PopupMenu1, name), &QAction::triggered, this,
                [this, handler = handler] { Guard([this, handler] { (this->*handler)(); }); });
    }
}

// --- Start-up, activation, shutdown ------------------------------------------------------------

void TForm1::FormCreate(const QStringList& parameters) {
    const Settings settings = ReadSettings(places_.settingsFile, places_.homeFolder);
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
    // A failed save from the exit prompt keeps the window open, so the page is not lost.
    event->setAccepted(Guard([this] { FormClose(); }));
}

void TForm1::FormClose() {
    if (output->document()->isModified()) {
        const bool save = dialogs_.Question(this, "Save, then Exit?", true);
        FormActivate();
        if (save) {
            SaveBClick();
        }
    }
    if (QFile::exists(places_.previewFile)) {
        QFile::remove(places_.previewFile);
    }
    // A minimised or maximised window keeps the place and size of an earlier close. Settings
    // that cannot be written are reported, but must not keep the user from leaving.
    if (IsNormalState(windowState())) {
        Guard([this] { SaveSettings(); });
    }
    QGuiApplication::clipboard()->clear();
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
    shell_.Open(QUrl("http://" + kAddress));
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

void TForm1::SaveBClick() {
    const std::optional<QString> path = AskSavePath();
    if (!path) {
        return;
    }
    WriteFileAtomically(LocalPath(*path), PaneFileBytes(*output, pageFormat_));
    saveFolder_ = FolderOf(*path);
    proposedSaveName_ = *path;
    ShowFileInCaption(*path);
    SaveClose();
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

void TForm1::PreviewClick() {
    QDir().mkpath(FolderOf(places_.previewFile));
    WriteFileAtomically(LocalPath(places_.previewFile), PaneFileBytes(*output, pageFormat_));
    if (!shell_.Open(QUrl::fromLocalFile(places_.previewFile))) {
        dialogs_.Warning(this, "Browser not Found.\nPreview Impossible.");
        FormActivate();
    }
}

// --- The result pane's context menu -------------------------------------------------------------

void TForm1::PopupMenu1Popup() {
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ShowItemsFor(*PopupMenu1, {.textSelected = !SelectedText(*output).isEmpty(),
                               .clipboardHasText = clipboard && clipboard->hasText(),
                               .canUndo = output->document()->isUndoAvailable()});
}

void TForm1::WrapSelection(const QString& before, const QString& after) {
    ReplaceSelection(*output, before + SelectedText(*output) + after);
}

void TForm1::h5Click() {
    WrapSelection("<h5>", "</h5>");
}

// Offered with nothing selected, so it inserts at the caret.
void TForm1::brClick() {
    WrapSelection("", "<br>");
}

void TForm1::pParaClick() {
    if (SelectedText(*output).isEmpty()) {
        ReplaceSelection(*output, "<p>");
    } else {
        WrapSelection("<p>", "</p>");
    }
}

void TForm1::pcentClick() {
    WrapSelection("<center>", "</center>");
}

void TForm1::ItalicsClick() {
    WrapSelection("<i>", "</i>");
}

void TForm1::BoldClick() {
    WrapSelection("<b>", "</b>");
}

void TForm1::PUnderClick() {
    WrapSelection("<u>", "</u>");
}

void TForm1::preFootnote1Click() {
    ReplaceSelection(*output, "<p><hr><p>");
}

void TForm1::pSubClick() {
    WrapSelection("<sup>", "</sup>");
}

void TForm1::pemClick() {
    ReplaceSelection(*output, "&#8212;");
}

void TForm1::ulistClick() {
    WrapSelection("<ul>", "</ul>");
}

void TForm1::PolClick() {
    WrapSelection("<ol>", "</ol>");
}

void TForm1::PListClick() {
    WrapSelection("<li>", "</li>");
}

void TForm1::pHRClick() {
    ReplaceSelection(*output, "<hr>");
}

void TForm1::PurlClick() {
    ReplaceSelection(*output, MakerLink(SelectedText(*output)));
}

// IMAGEFILE and TEXT are words for the user to replace; width and height are left to fill in.
void TForm1::PPicClick() {
    ReplaceSelection(*output, "<img src=\"IMAGEFILE\" alt=\"TEXT\" width= height= border=0>");
}

void TForm1::pBNClick() {
    preFootnote1Click();
    ReplaceSelection(
        *output,
        "<center><b><a href=\".html\">Back</a> || <a href=\".html\">Next</a></b></center>");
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
    if (!dialogs_.Print(this, *printer_)) {
        return;
    }
    const BusyCursor busy;
    PrintRows(*printer_, DisplayedRows(*output), output->font(),
              output->palette().color(QPalette::Text));
}

// --- Find and replace --------------------------------------------------------------------------

void TForm1::pFindClick() {
    Repl1->SetFindText(SelectedText(*output));
    const QString findText = Repl1->FindText();
    for (const ReplacementPreset& preset : kReplacementPresets) {
        if (findText == QLatin1String(preset.find)) {
            Repl1->SetReplaceText(preset.replacement);
            break;
        }
    }
    Repl1->ShowModeless();
    // Searches run forward only; from past the last line they could find nothing, so the next
    // one starts at the top. The page itself is left as it is.
    if (SelectionStartsPastLastLine(*output)) {
        Select(*output, 0, 0);
    }
}

void TForm1::Repl1Find() {
    SelectNextOccurrence();
}

void TForm1::Repl1Replace(bool replaceAll) {
    if (replaceAll) {
        // Quiet also when it replaced nothing.
        ReplaceAllAfterSelection(*output, Repl1->FindText(), Repl1->ReplaceText());
    } else if (SelectedText(*output) == Repl1->FindText() || SelectNextOccurrence()) {
        // The selection is usually the hit Find Next selected; otherwise the next occurrence is
        // replaced at once.
        ReplaceSelection(*output, Repl1->ReplaceText());
    }
}

// Selects the next occurrence of the find text after the selection; without wrapping to the
// top. Beeps and changes nothing when there is none.
bool TForm1::SelectNextOccurrence() {
    const QString findText = Repl1->FindText();
    const std::optional<int> hit =
        FindForward(*output, findText, output->textCursor().selectionEnd());
    if (!hit) {
        dialogs_.Beep();
        return false;
    }
    Select(*output, *hit, int(findText.size()));
    return true;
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
