#include "app/window/TagMenu.h"

#include <QAction>
#include <QMenu>

#include "convert/WebPage.h"

namespace scribolt {

namespace {

struct Item {
    const char* name;
    const char* caption;
};

constexpr Item kItems[] = {
    {"h5", "Headline 5 <h5>"},
    {"br", "Linebreak <br>"},
    {"pPara", "Paragraph <p>"},
    {"pcent", "Center"},
    {"Italics", "Italics <i>"},
    {"Bold", "Bold <b>"},
    {"PUnder", "Underline <u>"},
    {"preFootnote1", "pre Footnote"},
    {"pSub", "Superscript"},
    {"pem", "em-dash"},
    {"ulist", "Unordered List <ul>"},
    {"Pol", "Ordered List <ol>"},
    {"PList", "List Item <li>"},
    {"pHR", "Horiz. Line <hr>"},
    {"Purl", "URL Link"},
    {"PPic", "Picture Link"},
    {"pBN", "Back - Next"},
    {"N4", "-"},
    {"pUndo", "Undo"},
    {"PCut", "Cut"},
    {"PCopy", "&Copy"},
    {"PPaste", "&Paste"},
    {"pPrint", "Print"},
    {"pFind", "Find"},
};

constexpr const char* kSelectionItems[] = {"h5",    "Italics", "Bold", "PCut",   "PCopy", "ulist",
                                           "PList", "Pol",     "pSub", "PUnder", "pcent"};
constexpr const char* kCaretItems[] = {"br", "PPic", "pHR", "preFootnote1"};

}  // namespace

QMenu* MakePopupMenu1(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("PopupMenu1");
    for (const Item& item : kItems) {
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setSeparator(QLatin1String(item.caption) == QLatin1String("-"));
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
    for (const char* name : kSelectionItems) {
        MenuItem(menu, name)->setVisible(state.textSelected);
    }
    for (const char* name : kCaretItems) {
        MenuItem(menu, name)->setVisible(!state.textSelected);
    }
    MenuItem(menu, "PPaste")->setVisible(state.clipboardHasText);
    MenuItem(menu, "pUndo")->setVisible(state.canUndo);
}

QString MakerLink(const QString& linkText) {
    const QString address =
        QString::fromUtf8(kMakerAddress.data(), qsizetype(kMakerAddress.size()));
    const QString text = linkText.isEmpty() ? QStringLiteral("Quorvel") : linkText;
    return "<a href=\"http://" + address + "\" target=\"_new\">" + text + "</a>";
}

}  // namespace scribolt
