// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/AccessibleNames.h"

#include <QCoreApplication>
#include <QWidget>

namespace scribolt {
namespace {

// One row for each control. It holds only pointers to literals, so the table can be built at
// compile time, before any translator is installed; the texts are translated when they are
// applied.
struct AccessibleText {
    // Must equal the widget's object name exactly, case included; it is a lookup key and is never
    // shown or translated.
    const char* objectName;
    // The English source text, which is also the key for finding its translation.
    // QT_TRANSLATE_NOOP only marks it for the translation tools and leaves the literal as it is.
    const char* name;
    const char* description;
};

// A button's name is its text without the mnemonic; its tooltip is no description of its own.
constexpr AccessibleText kControls[] = {
    {"input", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Source text"),
     QT_TRANSLATE_NOOP(
         "scribolt::AccessibleNames",
         "The plain text to turn into a web page: type or paste it, or drop a text file here")},
    {"output", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Web page"),
     QT_TRANSLATE_NOOP(
         "scribolt::AccessibleNames",
         "The page made of the source text, its HTML tags coloured, to finish by hand")},
    {"OpenF", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Open File"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames",
                       "Opens a text file to convert, or a page to edit")},
    {"Button1", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Make Web Page"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Turns the source text into a web page")},
    {"bCopy", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Copy Result"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Copies the whole page to the clipboard")},
    {"SaveB", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Save Result"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Saves the page in a file")},
    {"Preview", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Preview"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Shows the page in the web browser")},
    {"Label1", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Maker's web site"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames",
                       "Opens the maker's web site in the web browser")},
    {"progress", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Progress"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "How much of the text is read and converted")},
    {"cancel", QT_TRANSLATE_NOOP("scribolt::AccessibleNames", "Cancel"),
     QT_TRANSLATE_NOOP("scribolt::AccessibleNames",
                       "Stops the work and leaves both panes as they were")},
};

// The context must be the one given in the table's marks, or no translation is found. Without a
// translation the English text comes back unchanged.
QString Translated(const char* text) {
    return QCoreApplication::translate("scribolt::AccessibleNames", text);
}

}  // namespace

// Call this once the controls exist and have their object names, since later ones are not seen.
// Another call sets the texts again, in the language then installed.
void NameControlsForAssistiveTools(QWidget& window) {
    for (const AccessibleText& control : kControls) {
        // The search goes through children at every depth. A row that matches no widget is skipped
        // without a message, so renaming a control means changing its row too.
        if (auto* widget = window.findChild<QWidget*>(control.objectName)) {
            widget->setAccessibleName(Translated(control.name));
            widget->setAccessibleDescription(Translated(control.description));
        }
    }
}

}  // namespace scribolt
