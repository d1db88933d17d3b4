// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/HelpWindow.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QKeySequence>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "app/window/DesktopKeys.h"

namespace scribolt {

namespace {

// Builds the help dialog and opens it over a window. ShowHelp is the way in: it looks for the
// window's help dialog, makes it the first time, and brings it to the front. OfferHelpFromTitleBar
// adds a second way, an event filter that turns a press of the title bar's help button into a call
// of ShowHelp. The text is put together once, in the constructor, from one method for each
// section, so the key names and translations in it are those of the first opening.
constexpr QSize kDefaultSize(560, 520);

// A key as the desktop names it, in the user's language where Qt's translations say so.
QString KeyName(const QKeySequence& key) {
    return key.toString(QKeySequence::NativeText);
}

// The first key of a standard command, as the window binds it.
QString KeyName(QKeySequence::StandardKey command, const QKeySequence& fallback) {
    // constFirst() may be called only on a list that is not empty, so KeysFor must give at least
    // one key for each command named here.
    return KeyName(KeysFor(command, fallback).constFirst());
}

// The title bar's help button puts the application in "what's this" mode, which every top-level
// window hears of; the active one leaves that mode again at once and opens its help.
class TitleBarHelp : public QObject {
public:
    // The window is also the parent, so the filter is deleted along with it and needs no other
    // owner.
    explicit TitleBarHelp(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    // Acts only on the window's own event, and only while that window is active: with several
    // windows open, each hears of the mode but one help opens. The work is put off to the next
    // turn of the event loop, and the call is dropped if the filter is gone by then.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::EnterWhatsThisMode &&
            window_.isActiveWindow()) {
            // Not while Qt is still telling the other windows of the mode.
            QTimer::singleShot(0, this, [this] {
                // The mode ends before the help opens; otherwise the user's next click would ask
                // for "what's this" text instead of doing its usual work.
                QWhatsThis::leaveWhatsThisMode();
                ShowHelp(window_);
            });
        }
        // The event is watched, not consumed: the window still gets it.
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

// Closing the dialog only hides it, as it is not set to be deleted on close. ShowHelp then finds
// the same dialog again, with its size and the place the user had scrolled to.
HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("help");
    setWindowTitle(tr("Scribolt Help"));
    // The user can go on working in the window while the help stays open beside it.
    setModal(false);

    // Made without a parent; adding it to the layout below makes it a child of the dialog, which
    // then owns it.
    text_ = new QTextBrowser;
    text_->setObjectName("helpText");
    // Without this, a click on a link would make the browser load the target in place of the help
    // text.
    text_->setOpenLinks(false);
    text_->setAccessibleName(tr("Help"));
    text_->setAccessibleDescription(
        tr("How to use Scribolt: what the conversion does, the "
           "window, its keys, the command line and its files"));
    // No colours of its own: the text takes the theme's, so a dark palette stays readable.
    text_->setHtml(Introduction() + Conversion() + InTheWindow() + Keys() + CommandLine() +
                   Files());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so the box reports it as rejected; accepted would not
    // be sent for it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    // The stretch of 1 gives the text the extra height when the dialog grows; the button row keeps
    // its own.
    column->addWidget(text_, 1);
    column->addWidget(buttons);
    // Only a starting size: ShowAndFocus does not set it again, so a size the user chose lasts as
    // long as the dialog.
    resize(kDefaultSize);
}

// Serves a hidden dialog and one already open behind other windows: show() changes nothing for the
// latter, so raise() and activateWindow() bring it forward. The text takes the focus so that the
// arrow and page keys scroll it at once.
void HelpWindow::ShowAndFocus() {
    show();
    raise();
    activateWindow();
    text_->setFocus();
}

QString HelpWindow::Introduction() {
    return tr(
        "<p>Scribolt turns plain text into a simple web page. Type, paste, open or drop a "
        "text file, press <b>Make Web Page</b>, and the page appears in the lower pane, "
        "where its HTML tags are coloured while you finish it by hand.</p>");
}

// Markup the user is to read is escaped once more than markup that formats the help. For example,
// "&amp;#64;" in the source shows as "&#64;", while "&#64;" would show as a plain "@".
QString HelpWindow::Conversion() {
    return tr("<h2>What the conversion does</h2>") +
           tr("<ul>"
              "<li>HTML tags you type, such as <code>&lt;b&gt;</code>, and character references, "
              "such as <code>&amp;amp;</code>, pass through unchanged.</li>"
              "<li><code>@</code> and <code>.</code> become <code>&amp;#64;</code> and "
              "<code>&amp;#46;</code>.</li>"
              "<li>A digit 1 to 9 right after a full stop and before a space becomes a "
              "superscript footnote mark: <code>May.1 The</code> gives "
              "<code>May&amp;#46;&lt;sup&gt;1&lt;/sup&gt; The</code>.</li>"
              "<li>Accented letters, and characters a Windows-1252 page cannot hold, become "
              "numeric character references: <code>é</code> gives <code>&amp;#233;</code>.</li>"
              "<li>Every line break starts a paragraph.</li>"
              "</ul>") +
           tr("<p>The page gets a head whose title is the first line in capitals, the first line "
              "again as a centred heading, and a fixed footer. An empty first line becomes "
              "“Visit” and the maker's web address.</p>");
}

// Each arg() belongs to the tr() right before it, as a member call binds tighter than "+". So "%1"
// is Escape in the first paragraph and the undo key in the second.
QString HelpWindow::InTheWindow() {
    return tr("<h2>Working in the window</h2>") +
           tr("<ul>"
              "<li>Type or paste text into the upper pane, or load a text file with <b>Open "
              "File</b>. A file dropped on the window is loaded too: a text file into the upper "
              "pane, a page (<code>.htm</code>, <code>.html</code>, <code>.shtml</code>) into the "
              "lower pane for editing.</li>"
              "<li><b>Make Web Page</b> turns the text into a page in the lower pane.</li>"
              "<li>The lower pane's context menu inserts tags (headings, bold, lists, a "
              "horizontal line, links and more) and offers Undo, Cut, Copy, Paste, Print and "
              "Find, which also replaces.</li>"
              "<li><b>Copy Result</b> copies the whole page to the clipboard, <b>Save Result</b> "
              "saves it in a file, and <b>Preview</b> shows it in your web browser.</li>"
              "</ul>") +
           tr("<p>A text or page over 1 MB is read and converted in the background: a progress "
              "bar and <b>Cancel</b> appear in the button bar, and the panes wait, read-only, "
              "until the page is built. <b>Cancel</b> (or %1) stops the work and leaves both "
              "panes as they were.</p>")
               .arg(KeyName(Qt::Key_Escape)) +
           tr("<p>A page you edited and did not save is never lost to a new one: when Make Web "
              "Page or a dropped page replaces it, one Undo (%1, or Undo in the menu) brings it "
              "back, and Undo again returns to the newer page.</p>")
               .arg(KeyName(QKeySequence::Undo, Qt::CTRL | Qt::Key_Z));
}

// The names fill the marks by position, so the list and the arguments must keep the same order:
// the ninth, the Menu key, goes to "%9", and "%10" is read as ten, not as "%1" and a zero. Keys
// given without a standard command, such as Ctrl+Return, are written out here and must be changed
// along with the window's binding.
QString HelpWindow::Keys() {
    return tr("<h2>Keys</h2>") +
           tr("<ul>"
              "<li><b>%1</b>: Open File</li>"
              "<li><b>%2</b>: Make Web Page</li>"
              "<li><b>%3</b>: Save Result</li>"
              "<li><b>%4</b>: print the page</li>"
              "<li><b>%5</b>: find and replace in the page</li>"
              "<li><b>%6</b>: find the next match</li>"
              "<li><b>%7</b>: close the window</li>"
              "<li><b>%8</b> or the <b>%9</b> key: the lower pane's menu, at the caret</li>"
              "<li><b>%10</b>: this help</li>"
              "</ul>")
               .arg(KeyName(QKeySequence::Open, Qt::CTRL | Qt::Key_O),
                    KeyName(Qt::CTRL | Qt::Key_Return),
                    KeyName(QKeySequence::Save, Qt::CTRL | Qt::Key_S),
                    KeyName(QKeySequence::Print, Qt::CTRL | Qt::Key_P),
                    KeyName(QKeySequence::Find, Qt::CTRL | Qt::Key_F),
                    KeyName(QKeySequence::FindNext, Qt::Key_F3),
                    KeyName(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q),
                    KeyName(Qt::SHIFT | Qt::Key_F10), KeyName(Qt::Key_Menu),
                    KeyName(QKeySequence::HelpContents, Qt::Key_F1));
}

// Fixed text, with nothing taken from the code that reads the options: a changed option, default
// or exit status has to be changed here too.
QString HelpWindow::CommandLine() {
    return tr("<h2>The command line</h2>") +
           tr("<ul>"
              "<li><code>scribolt [FILE]</code> opens the window. A text file given as FILE is "
              "converted at once; a page is opened for editing.</li>"
              "<li><code>scribolt --convert [INPUT...]</code> converts without a window. One "
              "INPUT, or standard input when it is <code>-</code> or absent, is written to "
              "standard output, or to a file with <code>-o OUTPUT</code>.</li>"
              "<li>With several INPUTs, or with <code>-d FOLDER</code>, each page is written "
              "under its input's name with <code>.htm</code> as its last extension, beside the "
              "input or in FOLDER.</li>"
              "<li><code>-j N</code> converts at most N files at once; <code>--encoding "
              "auto|utf-8|windows-1252</code> says how the inputs are read (<code>auto</code> "
              "by default).</li>"
              "<li>Exit status: 0 on success, 1 when a file cannot be read or written, 2 when "
              "the arguments are wrong.</li>"
              "</ul>") +
           tr("<p>Every option is described in <code>man scribolt</code> and "
              "<code>scribolt --help</code>.</p>");
}

// The folders are named by rule, not looked up: the user reads "$XDG_STATE_HOME" itself, not its
// value on this machine.
QString HelpWindow::Files() {
    return tr("<h2>Where Scribolt keeps its files</h2>") +
           tr("<ul>"
              "<li>The settings (the window's place and size, and the last folders) are in "
              "<code>scribolt.ini</code>: beside the program when that folder is yours alone "
              "and the program is not an installed one, otherwise in "
              "<code>~/.config/scribolt/</code>.</li>"
              "<li>Preview writes a <code>temp.html</code> into a <code>preview-XXXXXX</code> "
              "folder, beside the program under the same rule, otherwise in "
              "<code>$XDG_RUNTIME_DIR/scribolt/</code> (or <code>~/.cache/scribolt/</code>). "
              "Closing the window removes both.</li>"
              "<li>While a page holds unsaved changes, a recovery copy of both panes is kept in "
              "<code>$XDG_STATE_HOME/scribolt/</code> (usually "
              "<code>~/.local/state/scribolt/</code>). Saving the page, or closing without "
              "saving, removes it; after a crash, the next start offers to recover it.</li>"
              "</ul>");
}

// Call it once for a window, and before the window is shown: changing a window flag hides a
// visible window until show() is called again, and a second call would add a second filter.
void OfferHelpFromTitleBar(QWidget& window) {
    window.setWindowFlag(Qt::WindowContextHelpButtonHint);
    new TitleBarHelp(window);
}

// Keeps one help dialog for each window, made when first asked for. As a child of the window it is
// deleted with it.
void ShowHelp(QWidget& window) {
    // Only direct children count, so a help dialog that belongs to another dialog of this window
    // is not taken for its own.
    auto* help = window.findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (help == nullptr) {
        help = new HelpWindow(&window);
    }
    help->ShowAndFocus();
}

}  // namespace scribolt
