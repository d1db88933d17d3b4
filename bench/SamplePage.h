// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page of the kind the result pane holds: tags, the maker's name, plain words, long lines that
// wrap. The widget benchmarks fill their panes with it.

#include <QString>

namespace scribolt::bench {

inline QString SamplePage(qsizetype bytes) {
    const QString lines[] = {
        "<p>The river ran past the old mill, <b>Quorvel</b> said, and into the valley.</p>",
        "<center><b>When the sun rose over the hills</b></center><br>",
        "<ul><li>first item</li><li>second item<sup>1</sup></li></ul>",
        "Plain words between the tags, long enough to wrap now and then in a narrow pane of "
        "the window when the user makes it small.",
    };
    QString page;
    page.reserve(bytes + 200);
    for (int i = 0; page.size() < bytes; ++i) {
        page += lines[i % 4];
        page += u'\n';
    }
    return page;
}

}  // namespace scribolt::bench
