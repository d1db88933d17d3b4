// SPDX-License-Identifier: GPL-3.0-or-later
// The real Qt dialogs the window shows at close and on saving, answered as a user would: each
// step acts on the modal widget that is active when it comes up.

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include "app/window/QtDialogs.h"
#include "convert/WebPage.h"
#include "tests/app/ModalAnswerer.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

class RealDialogsTest : public WindowTest {
protected:
    std::unique_ptr<MainWindow> StartWithPage() {
        auto form = std::make_unique<MainWindow>(qtDialogs_, shell_, places_, QStringList{});
        Show(*form);
        Pane(*form, "input")->setPlainText("Text.");
        Button(*form, "Button1")->click();
        return form;
    }

    QtDialogs qtDialogs_;
};

QMessageBox::StandardButtons ButtonsOf(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? box->standardButtons() : QMessageBox::StandardButtons();
}

TEST_F(RealDialogsTest, ExitPromptOffersCancelAndEscapeOrCloseMeanIt) {
    using Step = ModalAnswerer::Step;
    struct Case {
        const char* name;
        Step answer;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"close button", [](QWidget* box) { box->close(); }, false},
        {"Cancel",
         [](QWidget* box) {
             qobject_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
         },
         false},
        {"No",
         [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); },
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto form = StartWithPage();
        const std::string page = OutputText(*form);
        QMessageBox::StandardButtons offered;
        ModalAnswerer answerer({[&](QWidget* modal) {
            offered = ButtonsOf(modal);
            each.answer(modal);
        }});
        EXPECT_EQ(form->close(), each.closes);
        EXPECT_EQ(answerer.texts, QStringList{"Save, then Exit?"});
        EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(form->isVisible(), !each.closes);
        EXPECT_EQ(OutputText(*form), page);
    }
}

// The file dialog itself never asks: replacing a file is confirmed once, by the window.
// A notice given while the window is being made, as for a page opened at start, comes up once the
// window is up, over it, and waits for no answer.
TEST_F(RealDialogsTest, ANoticeBeforeTheWindowShowsComesUpOverIt) {
    QWidget window;
    qtDialogs_.Notice(&window, "Said early.");
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }));
    EXPECT_EQ(box->text(), "Said early.");
    EXPECT_EQ(box->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RealDialogsTest, SaveOverAFileAsksOnce) {
    const QString target = WriteFile("page.html", "old");
    auto form = StartWithPage();
    ModalAnswerer answerer({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->selectFile(target);
            QMetaObject::invokeMethod(dialog, "accept");
        },
        [](QWidget* modal) {
            EXPECT_EQ(ButtonsOf(modal), QMessageBox::Yes | QMessageBox::No);
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        },
    });
    Button(*form, "SaveB")->click();
    EXPECT_EQ(answerer.met, QStringList({"QFileDialog", "QMessageBox"}));
    EXPECT_EQ(answerer.texts, QStringList{target + " already exists.\nDo you want to replace it?"});
    EXPECT_EQ(ReadFile(target), MakeWebPage("Text.").page);
    EXPECT_FALSE(OutputModified(*form));
}

}  // namespace
}  // namespace scribolt::testing
