// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/window/Shell.h"

namespace scribolt {

// Opens addresses and files through the desktop's launcher, xdg-open, run as a child process that
// is watched without waiting for it: a launcher that cannot start, crashes or exits with a status
// other than 0 (no browser found, the browser refused to start) counts as a failure.
class QtShell final : public Shell {
public:
    explicit QtShell(QString launcher = QStringLiteral("xdg-open"));

    void Open(const QUrl& url, QObject* context, std::function<void()> onFailure) override;

private:
    QString launcher_;
};

}  // namespace scribolt
