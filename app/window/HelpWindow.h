// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QTextBrowser;

namespace scribolt {

// The help window: how the conversion, the window, its keys and the command line work, told in
// the program's own translatable texts. It is non-modal, a top-level window of its own that its
// main window owns. Escape and Close hide it; it keeps its place and scroll position until it
// is shown again.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);

    // Shows the window, or brings it to the front when it is already open, with the text focused
    // so that the keyboard scrolls it.
    void ShowAndFocus();

private:
    // The sections of the text, each made of one translatable piece per heading and paragraph
    // or list.
    static QString Introduction();
    static QString Conversion();
    static QString InTheWindow();
    static QString Keys();
    static QString CommandLine();
    static QString Files();

    QTextBrowser* text_ = nullptr;
};

// Gives `window` the title bar's help button where the desktop shows one: choosing it opens the
// window's help, as F1 does, in place of pointing at a control.
void OfferHelpFromTitleBar(QWidget& window);

// Opens the help window of `window` (F1), or brings it to the front when it is already open:
// each main window has one, deleted with it.
void ShowHelp(QWidget& window);

}  // namespace scribolt
