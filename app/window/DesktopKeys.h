// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>

namespace scribolt {

// The desktop's keys for a standard command, or `fallback` where the platform names none: the
// window binds them, and the help names the first.
inline QList<QKeySequence> KeysFor(QKeySequence::StandardKey command,
                                   const QKeySequence& fallback) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    return keys.isEmpty() ? QList<QKeySequence>{fallback} : keys;
}

}  // namespace scribolt
