// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "app/window/MainWindow.h"
#include "app/window/PaneText.h"
#include "tests/app/ScriptedSeams.h"
#include "tests/app/TakenText.h"

namespace scribolt::testing {

// A window over a temporary folder: the program, its settings and preview files and the home
// folder all live there. Dialogs and the shell are scripted; widgets and files are real.
class WindowTest : public ::testing::Test {
protected:
    using Kind = ScriptedDialogs::Kind;

    // The temporary folder already exists here, as dir_ is built with the fixture. The fatal
    // assertion keeps the test body from running without it. The clipboard is shared by the whole
    // process, so text copied in an earlier test would otherwise still be there.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        places_.programPath = Path("bin/scribolt");
        places_.settingsFile = Path("scribolt.ini");
        places_.previewFolder = dir_.path() + "/";
        // The folder names in places_ end in a slash, which QDir-style joining does not add.
        // Path() just forms the name, so "home" is not created by this step.
        places_.homeFolder = Path("home") + "/";
        QGuiApplication::clipboard()->clear();
    }

    // The window is built but not yet shown; Show() does that. The caller owns it, and a window
    // held in the test body is gone before the fixture's members are destroyed.
    std::unique_ptr<MainWindow> Start(const QStringList& parameters = {}) {
        return std::make_unique<MainWindow>(dialogs_, shell_, places_, parameters);
    }

    // Shows the window and lets the queued first activation run.
    static void Show(MainWindow& form) {
        form.show();
        QCoreApplication::processEvents();
    }

    // The preview file the window last asked the desktop to open.
    QString PreviewFile() const {
        // The expectation records a failure without stopping the function, so the next line has to
        // guard back() against an empty list and returns a null string instead.
        EXPECT_FALSE(shell_.opened.empty()) << "no preview was opened";
        return shell_.opened.empty() ? QString() : shell_.opened.back().toLocalFile();
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Bytes go in unchanged, with no line end conversion. The parent folder must exist, since
    // opening a QFile does not create it. The file is closed, and so flushed, when the function
    // returns.
    QString WriteFile(const QString& name, const std::string& bytes) const {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    // Takes a complete path, such as the one from PreviewFile(), not a name inside dir_.
    static std::string ReadFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll().toStdString();
    }

    // Looks through the whole widget tree by object name. A wrong name or type records a failure
    // and gives null.
    static QPlainTextEdit* Pane(const MainWindow& form, const char* name) {
        auto* pane = form.findChild<QPlainTextEdit*>(name);
        EXPECT_NE(pane, nullptr) << name;
        return pane;
    }
    static std::string InputText(const MainWindow& form) {
        return TakenWindows1252Text(*Pane(form, "input"));
    }
    static std::string OutputText(const MainWindow& form) {
        return TakenWindows1252Text(*Pane(form, "output"));
    }
    static bool OutputModified(const MainWindow& form) {
        return Pane(form, "output")->document()->isModified();
    }

    static QPushButton* Button(const MainWindow& form, const char* name) {
        auto* button = form.findChild<QPushButton*>(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // False means at least one of the three buttons is disabled, not which one.
    static bool ResultButtonsEnabled(const MainWindow& form) {
        return Button(form, "bCopy")->isEnabled() && Button(form, "SaveB")->isEnabled() &&
               Button(form, "Preview")->isEnabled();
    }

    // Drags files over `target` and drops them there, as a file manager does.
    static void DropFiles(QWidget* target, const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        DropUrls(target, urls);
    }
    // The events go straight to the widget and are handled before sendEvent returns, so both can
    // point to the local data. The drop follows even when the drag was refused, after recording
    // the failure.
    static void DropUrls(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint where = target->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the drop target refused the files";
        QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    // Declared first and so destroyed last: the folder is removed after the members below are
    // gone.
    QTemporaryDir dir_;
    Places places_;
    ScriptedDialogs dialogs_;
    FakeShell shell_;
};

}  // namespace scribolt::testing
