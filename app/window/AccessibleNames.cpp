// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/AccessibleNames.h"

#include <QWidget>

namespace scribolt {
namespace {

struct AccessibleText {
    const char* objectName;
    const char* name;
    const char* description;
};

// A button's name is its text without the mnemonic; its tooltip is no description of its own.
constexpr AccessibleText kControls[] = {
    {"input", "Source text",
     "The plain text to turn into a web page: type or paste it, or drop a text file here"},
    {"output", "Web page",
     "The page made of the source text, its HTML tags coloured, to finish by hand"},
    {"OpenF", "Open File", "Opens a text file to convert, or a page to edit"},
    {"Button1", "Make Web Page", "Turns the source text into a web page"},
    {"bCopy", "Copy Result", "Copies the whole page to the clipboard"},
    {"SaveB", "Save Result", "Saves the page in a file"},
    {"Preview", "Preview", "Shows the page in the web browser"},
    {"Label1", "Maker's web site", "Opens the maker's web site in the web browser"},
    {"progress", "Progress", "How much of the text is read and converted"},
    {"cancel", "Cancel", "Stops the work and leaves both panes as they were"},
};

}  // namespace

void NameControlsForAssistiveTools(QWidget& window) {
    for (const AccessibleText& control : kControls) {
        if (auto* widget = window.findChild<QWidget*>(control.objectName)) {
            widget->setAccessibleName(control.name);
            widget->setAccessibleDescription(control.description);
        }
    }
}

}  // namespace scribolt
