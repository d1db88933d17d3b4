// SPDX-License-Identifier: GPL-3.0-or-later
// Under a German desktop, Qt's own dialogs speak German and the program's own texts stay.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "app/window/QtDialogs.h"
#include "tests/app/ModalAnswerer.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// The texts of a dialog's buttons, sorted, joined by "|".
std::string ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (const QAbstractButton* button : box->buttons()) {
            texts << button->text();
        }
    }
    // The order of buttons depends on the platform's style, so sorting keeps the expected text the
    // same everywhere. The "&" of a shortcut stays in the text and sorts before letters.
    texts.sort();
    return texts.join(u'|').toStdString();
}

class GermanDesktopTest : public WindowTest {
protected:
    // Real Qt dialogs, since their labels are what is tested. As a member it outlives the window,
    // which is local to the test.
    QtDialogs qtDialogs_;
};

TEST_F(GermanDesktopTest, ToolkitDialogsSpeakGermanWhileTheProgramsOwnTextsStay) {
    ASSERT_EQ(QLocale().language(), QLocale::German)
        << "CTest starts these tests with LANG=de_DE.UTF-8, not " << QLocale().name().toStdString();
    MainWindow form(qtDialogs_, shell_, places_, QStringList{});
    Show(form);
    // Converting a text leaves an unsaved page, without which closing would not ask.
    Pane(form, "input")->setPlainText("Text.");
    Button(form, "Button1")->click();

    std::string saveButtons;
    std::string questionButtons;
    // Must be in place before the clicks below, because a modal dialog holds up the call that
    // opens it until it is answered. The answers are used in order: first the file dialog, then
    // the exit question.
    ModalAnswerer answerer({
        [&](QWidget* modal) {
            saveButtons = ButtonTexts(modal);
            // Rejecting the file dialog leaves the page unsaved, so the close still has something
            // to ask about.
            qobject_cast<QFileDialog*>(modal)->reject();
        },
        [&](QWidget* modal) {
            questionButtons = ButtonTexts(modal);
            // No lets the window close without saving, so close() returns true.
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
        },
    });
    Button(form, "SaveB")->click();
    EXPECT_TRUE(form.close());

    EXPECT_EQ(answerer.met, QStringList({"QFileDialog", "QMessageBox"}));
    EXPECT_EQ(saveButtons, "Abbrechen|S&peichern");
    EXPECT_EQ(questionButtons, "&Ja|&Nein|Abbrechen");
    EXPECT_EQ(answerer.texts, QStringList{"Save, then Exit?"});
    EXPECT_EQ(Button(form, "Button1")->text(), "Make &Web Page");
    EXPECT_EQ(Button(form, "SaveB")->text(), "&Save Result");
    EXPECT_EQ(form.windowTitle(), "Quorvel Scribolt");
}

}  // namespace
}  // namespace scribolt::testing
