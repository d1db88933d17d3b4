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

// Qt's plain text layout remembers which block it last found the widest, and when an edit makes
// that block narrower it measures every block of the document again, giving each a layout of
// its own: on a page of 50 MB the key that narrows a wrapped paragraph stalls for two seconds and
// the process grows by half a gigabyte. In a pane that wraps its lines the widest block only
// sizes a horizontal scroll bar that never shows. Given a pane showing an empty document with no
// undo history (else it does nothing), this leaves the layout remembering a block past the
// document's end, which no edit reaches, and the pane's width as the widest, which no wrapped
// line exceeds: the search never runs while the document holds more than one block. The
// modified mark is kept.
void ForgetWidestBlock(QPlainTextEdit& pane);

}  // namespace colmemo
