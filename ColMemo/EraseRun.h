// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Delete or Backspace pressed again and again erases one run of characters, and a plain editor
// takes the run back with one Undo: Qt joins an erasure to the one before when their positions
// touch in the document. In a pane whose long line is held as blocks, a soft break between two
// erasures keeps them apart, and so does the watcher's re-cut of the blocks after one (Qt joins a
// later change to an undo step only where that step is an edit block, which a single erasure is
// not). So the pane follows the run it erases, and where the plain editor would join the key's
// erasure to the run but the document did not, takes the run back and erases it again with the
// key's characters in one edit block.

class QTextCursor;
class QTextDocument;

namespace colmemo {

class EraseRun {
public:
    enum class Way { Forward, Back };

    // Before a key that erases one character `way` at the caret `cursor`, which selects nothing.
    void Before(const QTextCursor& cursor, Way way);
    // After the key's erasure: joins it to the run where a plain editor would. True when it
    // erased the run again, `cursor` then the caret it leaves.
    bool After(QTextCursor& cursor);
    // Once the blocks are bounded: the run ends where the caret stands now, in this revision.
    void Settle(const QTextCursor& cursor);
    // Any other key ends the run.
    void End() { active_ = false; }

private:
    bool Replay(QTextDocument& document, QTextCursor& cursor, int undos);

    bool active_ = false;
    bool pending_ = false;  // Before was told; After not yet
    Way way_ = Way::Forward;
    bool continues_ = false;  // the key goes on with the run
    int anchor_ = 0;          // where the run began, before its first erasure
    int lineLength_ = 0;      // the line's length in characters then
    int lineStart_ = 0;       // its first position
    int edge_ = 0;            // the caret when the run was last settled
    int revision_ = -1;       // the document's revision then
    int undoCommands_ = 0;    // Qt's undo commands before the key, to tell a merge
    int keyRevision_ = 0;     // the document's revision before the key
    bool joined_ = false;     // the run was erased again as an edit block
};

}  // namespace colmemo
