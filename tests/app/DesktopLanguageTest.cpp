// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the desktop's language: under a German locale Qt's dialogs and the program's own
// texts speak German, with access letters unique in each group; under the C locale every text is
// the program's English.

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <set>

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
    // QDialogButtonBox orders its buttons by the platform's custom, so sorting makes the expected
    // text independent of it. The & sorts before letters, which puts &Ja and &Nein ahead of
    // Abbrechen.
    texts.sort();
    return texts.join(u'|').toStdString();
}

// The texts of the named children of `parent` of type T, in the order named.
template <typename T>
QStringList TextsOf(const QObject& parent, std::initializer_list<const char*> names) {
    QStringList texts;
    for (const char* name : names) {
        const T* child = parent.findChild<T*>(name);
        // A missing child becomes a text such as (no SaveB), so the comparison fails and names it
        // instead of reading through null.
        texts << (child ? child->text() : QString("(no %1)").arg(name));
    }
    return texts;
}

// Fails when two texts of one group share an access letter (case does not count).
void ExpectUniqueAccessLetters(const QStringList& texts) {
    std::set<QChar> letters;
    for (const QString& text : texts) {
        // Only the first & counts, and a text without one, such as Vorschau, takes no letter. In
        // the German Replace dialog &Ersetzen durch: takes e and E&rsetzen takes r, so both pass.
        const qsizetype at = text.indexOf(u'&');
        if (at >= 0 && at + 1 < text.size()) {
            EXPECT_TRUE(letters.insert(text[at + 1].toLower()).second)
                << "access letter of \"" << text.toStdString() << "\" is taken";
        }
    }
}

struct WindowTexts {
    QStringList bar;         // the button bar
    QStringList menu;        // the page pane's context menu, separators left out
    QStringList replace;     // the Replace dialog: its title, labels and buttons
    QStringList accessible;  // the panes' names for screen readers
};

WindowTexts TextsOf(MainWindow& form) {
    WindowTexts texts;
    texts.bar = TextsOf<QPushButton>(form, {"OpenF", "Button1", "bCopy", "SaveB", "Preview"});
    for (const QAction* action : form.findChild<QMenu*>("PopupMenu1")->actions()) {
        if (!action->isSeparator()) {
            texts.menu << action->text();
        }
    }
    // The Replace dialog is looked up only after its action has been triggered, and nothing here
    // closes it again.
    form.findChild<QAction*>("pFind")->trigger();
    const auto* dialog = form.findChild<QWidget*>("Repl1");
    texts.replace << dialog->windowTitle();
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        texts.replace << label->text();
    }
    texts.replace << TextsOf<QPushButton>(*dialog,
                                          {"FindNext", "ReplaceOne", "ReplaceAll", "Cancel"});
    for (const char* pane : {"input", "output"}) {
        texts.accessible << form.findChild<QWidget*>(pane)->accessibleName();
    }
    return texts;
}

class GermanDesktopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Qt takes its default locale from the environment, so the language is settled before the
        // test starts. A fatal failure here keeps the test body from running with texts in the
        // wrong language.
        ASSERT_EQ(QLocale().language(), QLocale::German)
            << "CTest starts these tests with LANG=de_DE.UTF-8, not "
            << QLocale().name().toStdString();
    }
    QtDialogs qtDialogs_;
};

TEST_F(GermanDesktopTest, ToolkitDialogsAndTheProgramsOwnQuestionsSpeakGerman) {
    // Built directly with QtDialogs, in place of Start and the fixture's dialogs_, so that real Qt
    // dialogs open.
    MainWindow form(qtDialogs_, shell_, places_, QStringList{});
    Show(form);
    Pane(form, "input")->setPlainText("Text.");
    Button(form, "Button1")->click();

    std::string saveButtons;
    std::string questionButtons;
    // The answerer has to be there before the clicks, because a modal dialog runs its own event
    // loop and holds up the click until it is closed. The steps stand in the order in which the
    // dialogs open.
    ModalAnswerer answerer({
        [&](QWidget* modal) {
            saveButtons = ButtonTexts(modal);
            // Turning down the file dialog leaves the page unsaved, so that closing the window
            // asks the question that the second step answers.
            qobject_cast<QFileDialog*>(modal)->reject();
        },
        [&](QWidget* modal) {
            questionButtons = ButtonTexts(modal);
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
        },
    });
    Button(form, "SaveB")->click();
    EXPECT_TRUE(form.close());

    EXPECT_EQ(answerer.met, QStringList({"QFileDialog", "QMessageBox"}));
    EXPECT_EQ(saveButtons, "Abbrechen|S&peichern");
    EXPECT_EQ(questionButtons, "&Ja|&Nein|Abbrechen");
    EXPECT_EQ(answerer.texts, QStringList{"Speichern, dann beenden?"});
    EXPECT_EQ(form.windowTitle(), "Quorvel Scribolt");
}

TEST_F(GermanDesktopTest, ButtonsMenuAndReplaceDialogSpeakGermanWithUniqueAccessLetters) {
    auto form = Start();
    Show(*form);
    const WindowTexts texts = TextsOf(*form);
    EXPECT_EQ(texts.bar, QStringList({"&Datei öffnen", "&Webseite erstellen", "Ergebnis &kopieren",
                                      "Ergebnis &speichern", "Vorschau"}));
    EXPECT_TRUE(texts.menu.contains("Überschrift 5 <h5>"));
    EXPECT_TRUE(texts.menu.contains("Geviertstrich"));
    EXPECT_TRUE(texts.menu.contains("&Einfügen"));
    EXPECT_EQ(texts.replace,
              QStringList({"Ersetzen", "&Suchen nach:", "&Ersetzen durch:", "&Weitersuchen",
                           "E&rsetzen", "&Alle ersetzen", "Abbrechen"}));
    EXPECT_EQ(texts.accessible, QStringList({"Quelltext", "Webseite"}));
    EXPECT_EQ(Button(*form, "Button1")->toolTip(),
              "Klicken, um Text in HTML umzuwandeln (Strg+Return)");
    // Each group is tested by itself, as letters need to differ only within one group: &Suchen
    // nach: and Ergebnis &speichern may both use s.
    for (const QStringList& group : {texts.bar, texts.menu, texts.replace}) {
        ExpectUniqueAccessLetters(group);
    }
}

TEST_F(GermanDesktopTest, F1OpensTheHelpInGerman) {
    auto form = Start();
    Show(*form);
    // Qt matches shortcuts against the active window, and no user is here to activate it.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(Pane(*form, "output"), Qt::Key_F1);
    const auto* help = form->findChild<QWidget*>("help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Scribolt-Hilfe");
    const QString text = help->findChild<QTextBrowser*>("helpText")->toPlainText();
    EXPECT_TRUE(text.contains("Was die Umwandlung macht"));
    // The key's name has to be German too, Strg in place of Ctrl.
    EXPECT_TRUE(text.contains("Strg+O: Datei öffnen")) << text.toStdString();
}

TEST_F(GermanDesktopTest, MessagesSpeakGerman) {
    // Only the path is made, not the file, so opening it has to fail.
    const QString missing = Path("fehlt.txt");
    auto failed = Start({missing});
    EXPECT_EQ(dialogs_.Texts(Kind::Error),
              QStringList{"Die Datei " + missing + " kann nicht geöffnet werden"});

    const QString text = WriteFile("notiz.txt", "Titel\nText.\n");
    auto form = Start({text});
    Show(*form);
    // Picked by kind, so the first window's error does not count here.
    EXPECT_EQ(dialogs_.Texts(Kind::Information), QStringList{text + " als Webseite geöffnet."});
}

// A suite name of its own lets this test be started apart from the German ones, which need another
// LANG and so another process.
class PlainLocaleTest : public WindowTest {};

TEST_F(PlainLocaleTest, EveryTextIsTheProgramsEnglish) {
    ASSERT_EQ(QLocale().language(), QLocale::C)
        << "CTest starts this test with LANG=C, not " << QLocale().name().toStdString();
    auto form = Start();
    Show(*form);
    const WindowTexts texts = TextsOf(*form);
    EXPECT_EQ(texts.bar, QStringList({"Open &File", "Make &Web Page", "&Copy Result",
                                      "&Save Result", "Preview"}));
    EXPECT_EQ(texts.menu.first(), "Headline 5 <h5>");
    EXPECT_TRUE(texts.menu.contains("&Paste"));
    EXPECT_EQ(texts.replace, QStringList({"Replace", "Fi&nd what:", "Re&place with:", "&Find Next",
                                          "&Replace", "Replace &All", "Cancel"}));
    EXPECT_EQ(texts.accessible, QStringList({"Source text", "Web page"}));
    // Each language places its access letters differently, so uniqueness in German says nothing
    // about English. Here &Find Next has f and Fi&nd what: has n.
    for (const QStringList& group : {texts.bar, texts.menu, texts.replace}) {
        ExpectUniqueAccessLetters(group);
    }
}

}  // namespace
}  // namespace scribolt::testing
