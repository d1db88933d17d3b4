// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the recovery tests share: a window whose copies go to a folder of the test's, and the real
// program started with its state, config, runtime and home folders in one of the test's.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/window/RecoveryFile.h"
#include "app/window/WindowSet.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/BuildPlaces.h"

extern char** environ;

namespace scribolt::testing {

class RecoveryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        places_.recoveryFolder = Path("state/scribolt/");
    }

    QStringList Copies() const {
        return QDir(places_.recoveryFolder).entryList({"*.recovery"}, QDir::Files);
    }
    // Waits until there are `count` copies, each written whole.
    bool WaitForCopies(int count) const {
        return QTest::qWaitFor(
            [&] {
                const QStringList copies = Copies();
                return copies.size() == count &&
                       std::all_of(copies.begin(), copies.end(), [&](const QString& name) {
                           return QFileInfo(places_.recoveryFolder + name).size() > 0;
                       });
            },
            15000);
    }

    // A window whose page is made of `text`, unsaved.
    std::unique_ptr<MainWindow> StartWithPage(const QString& text) {
        auto form = Start();
        Show(*form);
        Pane(*form, "input")->setPlainText(text);
        Button(*form, "Button1")->click();
        return form;
    }

    // Starts as the program does, says Yes to the copy offered, and waits until the window holds
    // it; false when it never did.
    bool RecoverWithYes(WindowSet& windows) {
        windows.Open({});
        dialogs_.cancellableAnswers = {Answer::Yes};
        windows.OfferRecovery(true);
        const MainWindow& recovered = *windows.windows()[0];
        return QTest::qWaitFor([&] { return OutputModified(recovered); });
    }

    // Ends a window as a signal does and lets it go, leaving its copy.
    void EndBySignal(std::unique_ptr<MainWindow> form) {
        form->EndWithoutAsking();
        form.reset();
    }

    std::string Local(const QString& path) const { return QFile::encodeName(path).toStdString(); }
};

// The real program on a text file, offscreen, with XDG_STATE_HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR and HOME in `home` (folders "state", "config", "runtime" and "home", 0700),
// unless `variables` names them otherwise; its standard error goes to "stderr" there. With
// `ignoring` it starts with SIGHUP and SIGINT ignored, as under nohup.
struct ProgramStart {
    QString home;
    QString textFile;
    std::map<std::string, std::string> variables = {};
    bool ignoringHangupAndInterrupt = false;
};

inline pid_t StartProgram(const ProgramStart& start) {
    const std::string root = QFile::encodeName(start.home).toStdString();
    std::map<std::string, std::string> variables = {{"XDG_STATE_HOME", root + "/state"},
                                                    {"XDG_CONFIG_HOME", root + "/config"},
                                                    {"XDG_RUNTIME_DIR", root + "/runtime"},
                                                    {"HOME", root + "/home"},
                                                    {"QT_QPA_PLATFORM", "offscreen"}};
    for (const char* name : {"state", "config", "runtime", "home"}) {
        QDir().mkpath(start.home + "/" + name);
        ::chmod((root + "/" + name).c_str(), 0700);
    }
    for (const auto& [name, value] : start.variables) {
        variables[name] = value;
    }
    std::vector<std::string> environment;
    for (char** each = environ; *each; ++each) {
        const std::string entry = *each;
        const std::string name = entry.substr(0, entry.find('='));
        if (!name.starts_with("XDG_") && !variables.contains(name)) {
            environment.push_back(entry);
        }
    }
    for (const auto& [name, value] : variables) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    // An ignored signal stays ignored across exec, as nohup leaves it.
    std::string script = start.ignoringHangupAndInterrupt ? "trap '' HUP INT; exec \"$0\" \"$1\""
                                                          : "exec \"$0\" \"$1\"";
    std::string program = kScriboltBinary;
    std::string file = QFile::encodeName(start.textFile).toStdString();
    char* argv[] = {shell.data(),   dashC.data(), script.data(),
                    program.data(), file.data(),  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string errors = root + "/stderr";
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Whether the process has a handler for `signal` now (its watcher is in place).
inline bool Catches(pid_t pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        }
    }
    return false;
}

// The exit status of the process once it ends; -1 when a signal ended it.
inline int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace scribolt::testing
