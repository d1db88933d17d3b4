// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/ReplacedPage.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include "ColMemo/SoftBreaks.h"
#include "app/window/PaneJob.h"

namespace scribolt {

// Holds one page aside at a time in kept_, either as a live document or, for a large page, as text
// drawn from that document. Keep starts a zero timer for a large page, TakeSomeText works through
// it turn by turn and then drops the document, and TakeKeptText finishes at once if the text is
// wanted sooner. Swap exchanges a page still held as a document with the shown one. The edited_
// mark follows the shown page, and each swap or Keep hands such a mark on to the kept one.
ReplacedPage::ReplacedPage(QPlainTextEdit& pane, std::function<PageIdentity()> identityOfShown)
    : QObject(&pane), pane_(pane), identityOfShown_(std::move(identityOfShown)) {
    setObjectName("replacedPage");
    // Follows whichever document the pane shows: a new page settles it once it is in.
    connect(&pane_, &QPlainTextEdit::textChanged, this, [this] { edited_ = true; });
    connect(&takingTimer_, &QTimer::timeout, this, &ReplacedPage::TakeSomeText);
}

// The count includes the document's closing paragraph separator, so an empty pane counts 1.
bool ReplacedPage::FitsLimit() const {
    return pane_.document()->characterCount() <= limit_;
}

void ReplacedPage::Keep(PaneDocument page) {
    // Only edited pages are kept, but for the one an Undo swaps away.
    const bool edited = !keepNext_ || nextEdited_;
    const Side side = keepNext_ ? nextSide_ : Side::Before;
    keepNext_ = false;
    takingTimer_.stop();
    // Dropped before the old document is disposed of, since the copy follows that document.
    taking_.reset();
    if (kept_) {
        DisposeDocument(kept_->page.document);
    }
    // The identity is asked for here, so the callback must still describe the replaced page when
    // Keep runs.
    kept_ = Kept{std::move(page), identityOfShown_(), edited, side, false, {}};
    QTextDocument& document = *kept_->page.document;
    kept_->large = IsLongWork(document.characterCount());
    if (kept_->large) {
        const QTextCursor& caret = kept_->page.caret;
        // Caret and scroll are noted now, because the cursor goes with the document once the text
        // is taken.
        kept_->taken = {{},
                        document.isModified(),
                        colmemo::TextOffsetOf(document, caret.anchor()),
                        colmemo::TextOffsetOf(document, caret.position()),
                        kept_->page.scroll,
                        {},
                        false};
        taking_ = std::make_unique<DocumentTextCopy>();
        taking_->Follow(&document);
        takingTimer_.start(0);
    }
}

bool ReplacedPage::KeptIsLarge() const {
    return kept_ && kept_->large;
}

void ReplacedPage::TakeSomeText() {
    if (!taking_->TakeTurn()) {
        return;
    }
    takingTimer_.stop();
    kept_->taken.pieces = taking_->Pieces();
    taking_.reset();
    // From here on the null document marks the page as held by its text.
    DisposeDocument(std::exchange(kept_->page.document, nullptr));
    kept_->page.caret = QTextCursor();
}

ReplacedPage::KeptText ReplacedPage::TakeKeptText() {
    if (taking_) {
        taking_->TakeAll();
        TakeSomeText();
    }
    // The identity and edited mark are the kept page's own, kept once.
    KeptText text = kept_->taken;
    text.identity = kept_->identity;
    text.edited = kept_->edited;
    return text;
}

// A half-taken page is still given as its document, which goes only when the pieces are complete,
// so partial text is not handed out.
std::optional<ReplacedPage::KeptForCopy> ReplacedPage::KeptForRecovery() const {
    if (!kept_) {
        return std::nullopt;
    }
    QTextDocument* const document = kept_->page.document;
    return KeptForCopy{document, document ? QByteArrayList() : kept_->taken.pieces, kept_->identity,
                       document ? document->isModified() : kept_->taken.modified, kept_->edited};
}

void ReplacedPage::KeepRecovered(KeptText text) {
    keepNext_ = false;
    takingTimer_.stop();
    taking_.reset();
    if (kept_ && kept_->page.document) {
        DisposeDocument(kept_->page.document);
    }
    const bool edited = text.edited;
    PageIdentity identity = text.identity;
    kept_ = Kept{{}, std::move(identity), edited, Side::Before, true, std::move(text)};
}

// Needs a kept page that still has its document, so callers check CanUndo or CanRedo and
// KeptIsLarge first.
PageIdentity ReplacedPage::Swap() {
    keepNext_ = false;
    PageIdentity current = identityOfShown_();
    Kept back = std::move(*kept_);
    kept_.reset();
    // Read before Show, because filling the pane can fire textChanged and set edited_.
    const bool currentEdited = edited_;
    PaneDocument shown = ShownDocument(pane_);
    Show(pane_, back.page);
    edited_ = back.edited;
    // A page undone from Before leaves its replacement at After, so CanRedo then holds.
    const Side side = back.side == Side::Before ? Side::After : Side::Before;
    kept_ = Kept{std::move(shown), std::move(current), currentEdited, side, false, {}};
    return back.identity;
}

}  // namespace scribolt
