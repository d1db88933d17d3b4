#include "app/window/ReplacedPage.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace scribolt {

ReplacedPage::ReplacedPage(QPlainTextEdit& pane, std::function<PageIdentity()> identityOfShown)
    : QObject(&pane), pane_(pane), identityOfShown_(std::move(identityOfShown)) {
    setObjectName("replacedPage");
    // Follows whichever document the pane shows: a new page settles it once it is in.
    connect(&pane_, &QPlainTextEdit::textChanged, this, [this] { edited_ = true; });
}

bool ReplacedPage::FitsLimit() const {
    return pane_.document()->characterCount() <= limit_;
}

void ReplacedPage::Keep(PaneDocument page) {
    if (kept_) {
        DisposeDocument(kept_->page.document);
    }
    kept_ = Kept{std::move(page), identityOfShown_(), true};
}

PageIdentity ReplacedPage::Undo() {
    PageIdentity current = identityOfShown_();
    Kept back = std::move(*kept_);
    kept_.reset();
    const bool currentEdited = edited_;
    PaneDocument shown = ShownDocument(pane_);
    Show(pane_, back.page);
    edited_ = back.edited;
    kept_ = Kept{std::move(shown), std::move(current), currentEdited};
    return back.identity;
}

}  // namespace scribolt
