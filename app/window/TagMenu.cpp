// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TagMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "ColMemo/LongLineEdit.h"
#include "app/window/PaneEdit.h"
#include "convert/WebPage.h"

namespace scribolt {

namespace {

using enum ShownWhen;
using enum TagEdit;

// Builds the page pane's context menu from one constant table, kItems, and applies the markup its
// rows carry. MakePageMenu makes one menu entry per row, asking the caller for each action but the
// separator's, and ShowItemsFor later matches entries to rows by index alone, so table and menu
// must keep the same order and length. ApplyTagEdit carries out the Wrap and Replace rows, while a
// RunCommand row only names a command for the caller to run.
constexpr TagMenuItem Tag(const char* name, const char* caption, TagEdit edit, const char* before,
                          const char* after, ShownWhen shown) {
    // Command{} merely fills the slot, so read a row's command only after checking that its edit
    // is RunCommand.
    return {name, caption, edit, before, after, shown, Command{}};
}

// Name and caption stay null, so whoever makes the action for such a row has to take its texts
// from elsewhere.
constexpr TagMenuItem Runs(Command command, ShownWhen shown) {
    return {nullptr, nullptr, RunCommand, nullptr, nullptr, shown, command};
}

// The context menu of the result pane in menu order: 24 rows (N4 is the separator). No item
// shows a key; "&Copy" and "&Paste" carry access letters.
constexpr TagMenuItem kItems[] = {
    Tag("h5", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Headline 5 <h5>"), Wrap, "<h5>", "</h5>",
        WithSelection),
    Tag("br", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Linebreak <br>"), Wrap, "", "<br>",
        WithoutSelection),
    Runs(Command::InsertParagraph, Always),
    Tag("pcent", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Center"), Wrap, "<center>", "</center>",
        WithSelection),
    Tag("Italics", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Italics <i>"), Wrap, "<i>", "</i>",
        WithSelection),
    Tag("Bold", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Bold <b>"), Wrap, "<b>", "</b>",
        WithSelection),
    Tag("PUnder", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Underline <u>"), Wrap, "<u>", "</u>",
        WithSelection),
    Tag("preFootnote1", QT_TRANSLATE_NOOP("scribolt::TagMenu", "pre Footnote"), Replace,
        "<p><hr><p>", nullptr, WithoutSelection),
    // Kept: the item named for subscript wraps in <sup>, as its caption says.
    Tag("pSub", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Superscript"), Wrap, "<sup>", "</sup>",
        WithSelection),
    Tag("pem", QT_TRANSLATE_NOOP("scribolt::TagMenu", "em-dash"), Replace, "&#8212;", nullptr,
        Always),
    Tag("ulist", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Unordered List <ul>"), Wrap, "<ul>",
        "</ul>", WithSelection),
    Tag("Pol", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Ordered List <ol>"), Wrap, "<ol>", "</ol>",
        WithSelection),
    Tag("PList", QT_TRANSLATE_NOOP("scribolt::TagMenu", "List Item <li>"), Wrap, "<li>", "</li>",
        WithSelection),
    Tag("pHR", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Horiz. Line <hr>"), Replace, "<hr>", nullptr,
        WithoutSelection),
    Runs(Command::InsertMakerLink, Always),
    // IMAGEFILE and TEXT are words for the user to replace; width and height are left to fill in.
    Tag("PPic", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Picture Link"), Replace,
        "<img src=\"IMAGEFILE\" alt=\"TEXT\" width= height= border=0>", nullptr, WithoutSelection),
    // The bar follows the footer rule of "pre Footnote".
    Tag("pBN", QT_TRANSLATE_NOOP("scribolt::TagMenu", "Back - Next"), Replace,
        "<p><hr><p>"
        "<center><b><a href=\".html\">Back</a> || <a href=\".html\">Next</a></b></center>",
        nullptr, Always),
    Tag("N4", "", Separator, nullptr, nullptr, Always),
    Runs(Command::Undo, WhenUndoable),
    Runs(Command::Cut, WithSelection),
    Runs(Command::Copy, WithSelection),
    Runs(Command::Paste, WithClipboardText),
    Runs(Command::Print, Always),
    Runs(Command::Find, Always),
};

bool IsShown(ShownWhen when, const MenuState& state) {
    switch (when) {
        case Always:
            return true;
        case WithSelection:
            return state.textSelected;
        case WithoutSelection:
            return !state.textSelected;
        case WithClipboardText:
            return state.clipboardHasText;
        case WhenUndoable:
            return state.canUndo;
    }
    // Reached only by a value without a case above; such a row stays visible.
    return true;
}

}  // namespace

// The table holds the English captions, marked for translation, and the lookup happens here at run
// time. The context must match the one in the QT_TRANSLATE_NOOP marks, or the English text comes
// back.
QString TagCaption(const TagMenuItem& item) {
    return QCoreApplication::translate("scribolt::TagMenu", item.caption);
}

// The parent owns the menu, but the menu does not take over the actions that actionOf returns, so
// they need an owner of their own. Each row needs a distinct, non-null action: Qt moves a repeated
// one instead of adding it twice, which would shift the later rows.
QMenu* MakePageMenu(QWidget* parent, const std::function<QAction*(const TagMenuItem&)>& actionOf) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("PopupMenu1");
    for (const TagMenuItem& item : kItems) {
        if (item.edit == Separator) {
            // A separator is an action too, so it keeps its place in the index count.
            menu->addSeparator()->setObjectName(item.name);
        } else {
            menu->addAction(actionOf(item));
        }
    }
    return menu;
}

// The menu holds one action per row, in the rows' order.
void ShowItemsFor(const QMenu& menu, const MenuState& state) {
    const QList<QAction*> actions = menu.actions();
    // Index 17 is the separator and index 18 is Undo, shown only when state.canUndo is set. An
    // action put into the menu from elsewhere would break this match.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        actions[i]->setVisible(IsShown(kItems[i].shown, state));
    }
}

// Rows that are neither Wrap nor Replace leave the pane unchanged.
void ApplyTagEdit(colmemo::LongLineEdit& pane, const TagMenuItem& item) {
    const QString before = QString::fromLatin1(item.before);
    if (item.edit == Wrap) {
        // With "word" selected, the Bold row gives "<b>word</b>"; with nothing selected, the "br"
        // row's empty first part leaves just "<br>".
        ReplaceSelection(pane, before + SelectedText(pane) + QString::fromLatin1(item.after));
    } else if (item.edit == Replace) {
        // Selected text is overwritten, as when em-dash, which shows with or without a selection,
        // is chosen over a word. The row's after is null and not read here.
        ReplaceSelection(pane, before);
    }
}

QString MakerAddress() {
    // The length is passed along, so the conversion does not depend on a terminating zero.
    return QString::fromUtf8(kMakerAddress.data(), qsizetype(kMakerAddress.size()));
}

// The link text goes between the tags as it stands, read as HTML; an empty one falls back on the
// maker's name, so the link has something to click.
QString MakerLink(const QString& linkText) {
    const QString address = MakerAddress();
    const QString text = linkText.isEmpty() ? QStringLiteral("Quorvel") : linkText;
    return "<a href=\"http://" + address + "\" target=\"_new\">" + text + "</a>";
}

}  // namespace scribolt
