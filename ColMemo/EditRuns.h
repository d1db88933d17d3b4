// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The runs of keys a plain editor takes back with one Undo, followed where the pane's soft breaks
// would part them.
//
// Delete or Backspace pressed again and again erases one run of characters, and a plain editor
// takes the run back with one Undo: Qt joins an erasure to the one before when their positions
// touch in the document. In a pane whose long line is held as blocks, a soft break between two
// erasures keeps them apart, and so does the watcher's re-cut of the blocks after one (Qt joins a
// later change to an undo step only where that step is an edit block, which a single erasure is
// not). So the pane follows the run it erases, and where the plain editor would join the key's
// erasure to the run but the document did not, takes the run back and erases it again with the
// key's characters in one edit block.

#include <QString>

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
    void StartAtKey();

    bool active_ = false;
    bool pending_ = false;  // Before was told; After not yet
    Way way_ = Way::Forward;
    bool continues_ = false;  // the key goes on with the run
    int anchor_ = 0;          // where the run began, before its first erasure
    int ahead_ = 0;           // the characters it erased after that place
    int back_ = 0;            // and before it
    int keyCaret_ = 0;        // the caret before the key
    int keyTextSize_ = 0;     // the document's characters before the key
    bool crosses_ = false;    // the key erases across a soft break from the run
    int textSize_ = 0;        // the document's characters then (TextSize)
    int edge_ = 0;            // the caret when the run was last settled
    int revision_ = -1;       // the document's revision then
    int undoCommands_ = 0;    // Qt's undo commands before the key, to tell a merge
    int keyRevision_ = 0;     // the document's revision before the key
    bool joined_ = false;     // the run was erased again as an edit block
};

// Characters typed one after another are one undo command in Qt, outside any edit block, which
// the watcher's re-cut cannot join: when a typed key leaves the blocks to be cut again, the pane
// takes the run back and types it again as an edit block. And a key typed just after an edit
// whose step took a re-cut (RecutInsertionEndsAt) goes into that step, as the plain editor joins
// it there. The text control decides what a key types; this only moves it into its step.
class TypeRun {
public:
    // Before a key that may type at the caret `cursor`.
    void Before(const QTextCursor& cursor);
    // After the key: true when it typed the key's text or the run again, `cursor` then the caret.
    bool After(QTextCursor& cursor);
    // Once the blocks are bounded: the run ends where the caret stands now, in this revision.
    void Settle(const QTextCursor& cursor);
    // After any key or paste, the blocks bounded: where an edit that changed the document left
    // the caret. Qt joins typed text to an insertion only at the insertion's end, where the
    // caret stood after it; typed after the caret moved back into it, the text is a step of its
    // own.
    void EditEnded(const QTextCursor& cursor);

private:
    bool TypeAgain(QTextCursor& cursor, int from, bool join);

    bool active_ = false;
    bool pending_ = false;
    bool continues_ = false;  // the key types on at the end of the run
    bool recut_ = false;      // the key types on after a re-cut inserted text
    int at_ = 0;              // the caret before the key
    int start_ = 0;           // where the run began
    int edge_ = 0;            // the caret when the run was last settled
    int revision_ = -1;       // the document's revision then
    int undoCommands_ = 0;    // Qt's undo commands before the key
    int length_ = 0;          // the document's length before the key
    int keyRevision_ = 0;     // its revision before the key
    int editEnd_ = -1;        // where the last edit left the caret
    int editRevision_ = -1;   // the document's revision after that edit
};

}  // namespace colmemo
