// The real Qt dialogs the window shows at close and on saving, answered as a user would: each
// step acts on the modal widget that is active when it comes up.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/window/QtDialogs.h"
#include "convert/WebPage.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// Answers modal widgets one after the other as they come up, and notes every one it met.
class ModalAnswerer {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalAnswerer(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }

    QStringList met;    // class names
    QStringList texts;  // the message boxes' texts

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        // A box made after another one closed may reuse its address; the guard tells them apart.
        if (modal == last_) {
            // A file dialog still reading its folder may ignore an answer: it is given again.
            if (answered_.elapsed() > 500 && next_ > 0) {
                answered_.restart();
                steps_[next_ - 1](modal);
            }
            return;
        }
        last_ = modal;
        answered_.restart();
        met.push_back(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
        }
        if (next_ < steps_.size()) {
            steps_[next_++](modal);
        } else {
            ADD_FAILURE() << "unexpected modal " << modal->metaObject()->className();
            modal->close();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;
    QElapsedTimer answered_;
    QTimer timer_;
};

class RealDialogsTest : public WindowTest {
protected:
    std::unique_ptr<TForm1> StartWithPage() {
        auto form = std::make_unique<TForm1>(qtDialogs_, shell_, places_, QStringList{});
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
