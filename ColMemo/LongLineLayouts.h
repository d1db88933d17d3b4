// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt drops the shaped text of a block after each layout and paint, and shapes the whole block
// again for the next paint: for a line of megabytes every blink of the caret then costs most of
// a core. Blocks that long keep their shaped text, from the first paint that shows them.

class QPlainTextEdit;

namespace colmemo {

// A block of at least this many characters keeps its shaped text (below it, shaping a block
// again costs less than keeping its glyphs).
inline constexpr int kLongBlockLength = 10'000;

// Watches the paints of a pane and keeps the shaped text of the long blocks shown. The
// watcher lives as long as the pane.
void KeepLongLayouts(QPlainTextEdit& pane);

}  // namespace colmemo
