// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/QtShell.h"

#include <QProcess>
#include <QUrl>

namespace scribolt {

QtShell::QtShell(QString launcher) : launcher_(std::move(launcher)) {}

void QtShell::Open(const QUrl& url, QObject* context, std::function<void()> onFailure) {
    // Unowned on purpose, and deleted only once finished: some launchers wait for the browser
    // they start, and deleting a running QProcess would kill it with the program's end.
    auto* process = new QProcess;
    process->setProgram(launcher_);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    // The browser's messages go where ours go, instead of piling up unread in memory.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                         }
                     });
    if (onFailure) {
        QObject::connect(process, &QProcess::finished, context,
                         [onFailure](int exitCode, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || exitCode != 0) {
                                 onFailure();
                             }
                         });
        QObject::connect(process, &QProcess::errorOccurred, context,
                         [onFailure](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) {
                                 onFailure();
                             }
                         });
    }
    process->start();
}

}  // namespace scribolt
