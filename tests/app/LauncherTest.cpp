// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the browser through the desktop's launcher, and what the window makes of a launcher
// that fails.

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/window/QtShell.h"
#include "convert/WebPage.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

class LauncherTest : public WindowTest {
protected:
    // A launcher script; it notes the address it was given in "<script>.arg" before `body` runs.
    QString WriteLauncher(const QString& name, const std::string& body) {
        const QString path = WriteFile(name, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_F(LauncherTest, FailureIsReportedWhateverWayTheLauncherFails) {
    struct Case {
        const char* name;
        std::string body;  // empty: no such launcher
        bool fails;
    };
    const Case cases[] = {
        {"starts the browser", "exit 0\n", false},
        {"finds no browser", "exit 3\n", true},
        {"crashes", "kill -KILL $$\n", true},
        {"is missing", "", true},
    };
    const QString page = WriteFile("page.html", "<p>page</p>");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString launcher =
            each.body.empty() ? Path("no-such-launcher") : WriteLauncher(each.name, each.body);
        QtShell shell(launcher);
        QObject context;
        bool failed = false;
        shell.Open(QUrl::fromLocalFile(page), &context, [&failed] { failed = true; });
        EXPECT_FALSE(failed) << "reported before the event loop ran";
        if (each.fails) {
            EXPECT_TRUE(QTest::qWaitFor([&failed] { return failed; }));
        } else {
            // The launcher has run once its note is there; a failure would follow at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(launcher + ".arg"); }));
            QTest::qWait(300);
            EXPECT_FALSE(failed);
        }
        if (!each.body.empty()) {
            EXPECT_EQ(ReadFile(launcher + ".arg"), page.toStdString());
        }
    }
}

TEST_F(LauncherTest, NoReportReachesAWindowThatIsGone) {
    const QString launcher = WriteLauncher("slow", "sleep 0.3; exit 3\n");
    QtShell shell(launcher);
    bool failed = false;
    {
        QObject context;
        shell.Open(QUrl("http://example.org"), &context, [&failed] { failed = true; });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(launcher + ".arg"); }));
    QTest::qWait(600);
    EXPECT_FALSE(failed);
}

// The window waits for no launcher: the warning comes when the launcher gives up, followed by
// the activation message. The address label does not examine the outcome.
TEST_F(LauncherTest, PreviewWarnsWhenTheLauncherFailsLater) {
    const QString launcher = WriteLauncher("no-browser", "sleep 1; exit 3\n");
    QtShell shell(launcher);
    const QString parameter = WriteFile("notes.txt", "Started.");
    MainWindow form(dialogs_, shell, places_, {parameter});
    Show(form);
    Button(form, "Preview")->click();
    EXPECT_TRUE(dialogs_.Texts(Kind::Warning).isEmpty()) << "the click waited for the launcher";

    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs_.Texts(Kind::Warning).isEmpty(); }));
    EXPECT_EQ(dialogs_.Kinds(),
              (std::vector<Kind>{Kind::Information, Kind::Warning, Kind::Information}));
    EXPECT_EQ(dialogs_.Texts(Kind::Warning),
              QStringList{"Browser not Found.\nPreview Impossible."});
    const std::string preview = ReadFile(launcher + ".arg");
    EXPECT_EQ(ReadFile(QString::fromStdString(preview)), MakeWebPage("Started.").page);

    QFile::remove(launcher + ".arg");
    QTest::mouseClick(form.findChild<QWidget*>("Label1"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(launcher + ".arg"); }));
    QTest::qWait(1500);
    EXPECT_EQ(dialogs_.Texts(Kind::Warning).size(), 1);
}

}  // namespace
}  // namespace scribolt::testing
