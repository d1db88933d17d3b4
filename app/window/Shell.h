// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;
class QUrl;

namespace scribolt {

// The desktop's default action for a web address or a file (the browser, for a page).
class Shell {
public:
    virtual ~Shell() = default;

    // Starts the desktop's default action for the address and returns at once. When nothing could
    // be started for it, `onFailure` runs later on this thread, unless `context` is gone by then.
    // An empty `onFailure` leaves the outcome unexamined.
    virtual void Open(const QUrl& url, QObject* context, std::function<void()> onFailure) = 0;
};

}  // namespace scribolt
