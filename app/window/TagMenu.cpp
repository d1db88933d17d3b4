#include "app/window/TagMenu.h"

#include <QAction>
#include <QMenu>

#include "app/window/PaneEdit.h"
#include "convert/WebPage.h"

namespace scribolt {

namespace {

using enum ShownWhen;
using enum TagEdit;

constexpr TagMenuItem kItems[] = {
    {"h5", "Headline 5 <h5>", Wrap, "<h5>", "</h5>", WithSelection},
    {"br", "Linebreak <br>", Wrap, "", "<br>", WithoutSelection},
    {"pPara", "Paragraph <p>", Own, nullptr, nullptr, Always},
    {"pcent", "Center", Wrap, "<center>", "</center>", WithSelection},
    {"Italics", "Italics <i>", Wrap, "<i>", "</i>", WithSelection},
    {"Bold", "Bold <b>", Wrap, "<b>", "</b>", WithSelection},
    {"PUnder", "Underline <u>", Wrap, "<u>", "</u>", WithSelection},
    {"preFootnote1", "pre Footnote", Replace, "<p><hr><p>", nullptr, WithoutSelection},
    {"pSub", "Superscript", Wrap, "<sup>", "</sup>", WithSelection},
    {"pem", "em-dash", Replace, "&#8212;", nullptr, Always},
    {"ulist", "Unordered List <ul>", Wrap, "<ul>", "</ul>", WithSelection},
    {"Pol", "Ordered List <ol>", Wrap, "<ol>", "</ol>", WithSelection},
    {"PList", "List Item <li>", Wrap, "<li>", "</li>", WithSelection},
    {"pHR", "Horiz. Line <hr>", Replace, "<hr>", nullptr, WithoutSelection},
    {"Purl", "URL Link", Own, nullptr, nullptr, Always},
    // IMAGEFILE and TEXT are words for the user to replace; width and height are left to fill in.
    {"PPic", "Picture Link", Replace,
     "<img src=\"IMAGEFILE\" alt=\"TEXT\" width= height= border=0>", nullptr, WithoutSelection},
    // The bar follows the footer rule of "pre Footnote".
    {"pBN", "Back - Next", Replace,
     "<p><hr><p>"
     "<center><b><a href=\".html\">Back</a> || <a href=\".html\">Next</a></b></center>",
     nullptr, Always},
    {"N4", "", Separator, nullptr, nullptr, Always},
    {"pUndo", "Undo", Own, nullptr, nullptr, WhenUndoable},
    {"PCut", "Cut", Own, nullptr, nullptr, WithSelection},
    {"PCopy", "&Copy", Own, nullptr, nullptr, WithSelection},
    {"PPaste", "&Paste", Own, nullptr, nullptr, WithClipboardText},
    {"pPrint", "Print", Own, nullptr, nullptr, Always},
    {"pFind", "Find", Own, nullptr, nullptr, Always},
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
    return true;
}

}  // namespace

std::span<const TagMenuItem> TagMenuItems() {
    return kItems;
}

QMenu* MakePopupMenu1(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("PopupMenu1");
    for (const TagMenuItem& item : kItems) {
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setSeparator(item.edit == Separator);
    }
    return menu;
}

QAction* MenuItem(const QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    Q_ASSERT_X(false, "MenuItem", "no such item");
    return nullptr;
}

void ShowItemsFor(const QMenu& menu, const MenuState& state) {
    for (const TagMenuItem& item : kItems) {
        MenuItem(menu, item.name)->setVisible(IsShown(item.shown, state));
    }
}

void ApplyTagEdit(QPlainTextEdit& pane, const TagMenuItem& item) {
    const QString before = QString::fromLatin1(item.before);
    if (item.edit == Wrap) {
        ReplaceSelection(pane, before + SelectedText(pane) + QString::fromLatin1(item.after));
    } else if (item.edit == Replace) {
        ReplaceSelection(pane, before);
    }
}

QString MakerAddress() {
    return QString::fromUtf8(kMakerAddress.data(), qsizetype(kMakerAddress.size()));
}

QString MakerLink(const QString& linkText) {
    const QString address = MakerAddress();
    const QString text = linkText.isEmpty() ? QStringLiteral("Quorvel") : linkText;
    return "<a href=\"http://" + address + "\" target=\"_new\">" + text + "</a>";
}

}  // namespace scribolt
