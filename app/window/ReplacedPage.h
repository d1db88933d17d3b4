// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page that Make Web Page or a loaded file replaced while it held edits never saved is kept
// aside, whole, so that one Undo brings it back: an hour of work by hand is never lost to a
// button pressed again. The two pages make one history: Undo past the newer page's own steps
// brings the older page back, further Undo walks through the older page's steps, and Redo past
// them returns to the newer page.

#include <QByteArrayList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/window/DocumentTextCopy.h"
#include "app/window/PageIdentity.h"
#include "app/window/PaneFill.h"

class QPlainTextEdit;
class QTextDocument;

namespace scribolt {

class ReplacedPage : public QObject {
    Q_OBJECT

public:
    // Pages up to this many characters are kept; replacing a larger edited page asks first.
    static constexpr qsizetype kKeepLimit = qsizetype(64) << 20;

    // `identityOfShown` tells what the window knows of the page the pane shows.
    ReplacedPage(QPlainTextEdit& pane, std::function<PageIdentity()> identityOfShown);

    // The pane's page came in or was saved: its changes are no longer the user's alone.
    void Settled() { edited_ = false; }

    // Whether the pane's page is to be kept when a new one replaces it: it holds edits never
    // saved and is within the limit. An edited page over the limit is lost when replaced.
    bool KeepsCurrent() const { return (edited_ || keepNext_) && FitsLimit(); }
    bool LosesEditsWhenReplaced() const { return edited_ && !FitsLimit(); }

    // Where the kept page lies in the history: before the shown one (Undo brings it back) or
    // after it (Redo does).
    enum class Side { Before, After };

    // Takes the page a new one replaced, which the pane showed until now; a page kept earlier is
    // freed.
    void Keep(PaneDocument page);
    bool CanUndo() const { return kept_ && kept_->side == Side::Before; }
    bool CanRedo() const { return kept_ && kept_->side == Side::After; }
    // Whether the kept page holds edits never saved.
    bool KeptHoldsEdits() const { return kept_ && kept_->edited; }
    // Whether the kept page is a large one, which comes back as long work (KeptText).
    bool KeptIsLarge() const;
    // Puts a kept page that is not large back into the pane, with its caret, view, modified mark
    // and its own undo history, and keeps the page it replaces in its stead, on the other side,
    // so that nothing is lost: Undo brings the older page, Redo the newer one. Gives the identity
    // of the page put back.
    PageIdentity Swap();

    // A large kept page is kept as its text, taken between events once it is kept: showing its
    // document again would walk all its lines at once (ReplacedPageWidgetBench). It comes back as
    // any large page does, through the window's long work, and stays kept until the page showing
    // now takes its place (Keep), so that a cancelled Undo loses nothing.
    struct KeptText {
        QByteArrayList pieces;  // the text (DocumentTextCopy), joined by who puts it back
        bool modified = false;
        // Offsets in the text, not positions in the document: the page put back may hold its long
        // lines cut elsewhere.
        int anchor = 0;
        int position = 0;
        QPoint scroll;
        PageIdentity identity;
        bool edited = false;
    };
    // Completes the taking of the text when it is still under way.
    KeptText TakeKeptText();
    // The page showing now is kept, on `side`, when the next one replaces it, edited or not: a
    // large page swaps.
    void KeepNextReplaced(Side side) {
        keepNext_ = true;
        nextEdited_ = edited_;
        nextSide_ = side;
    }
    // A page brought back by long work is in: it is as edited as it was when kept.
    void Restored(bool edited) { edited_ = edited; }

    // The kept page as a recovery copy takes it: its document while it is one (`pieces` then
    // empty), else its text.
    struct KeptForCopy {
        QTextDocument* document = nullptr;
        QByteArrayList pieces;
        PageIdentity identity;
        bool modified = false;
        bool edited = false;
    };
    std::optional<KeptForCopy> KeptForRecovery() const;
    // Keeps the page a recovery copy held for Undo, as a large page's text: Undo brings it back
    // as long work (KeptText). A page kept until now is freed.
    void KeepRecovered(KeptText text);

    // For tests: a smaller limit than kKeepLimit.
    void SetKeepLimit(qsizetype characters) { limit_ = characters; }

private:
    bool FitsLimit() const;

    void TakeSomeText();

    struct Kept {
        PaneDocument page;  // the pane parents it, and frees it with itself; none once taken
        PageIdentity identity;
        bool edited;
        Side side = Side::Before;
        bool large = false;
        KeptText taken;  // of a large page
    };

    QPlainTextEdit& pane_;
    std::function<PageIdentity()> identityOfShown_;
    bool edited_ = false;
    bool keepNext_ = false;
    bool nextEdited_ = false;  // whether that page was edited, as filling another changes it
    Side nextSide_ = Side::Before;
    qsizetype limit_ = kKeepLimit;
    std::optional<Kept> kept_;
    // Takes a large kept page's text between events, then frees its document.
    std::unique_ptr<DocumentTextCopy> taking_;
    QTimer takingTimer_;
};

}  // namespace scribolt
