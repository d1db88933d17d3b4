#pragma once

// A page that Make Web Page or a loaded file replaced while it held edits never saved is kept
// aside, whole, so that one Undo brings it back: an hour of work by hand is never lost to a
// button pressed again.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/window/PaneFill.h"
#include "convert/TextFormat.h"

class QPlainTextEdit;

namespace scribolt {

// What the window knows of a page beside its text: the file it came from or was saved to, how it
// is written, the name the save dialog proposes and the window's caption.
struct PageIdentity {
    QString file;
    TextFormat format;
    QString proposedSaveName;
    QString caption;
};

class ReplacedPage : public QObject {
    Q_OBJECT

public:
    // Pages up to this many characters are kept; replacing a larger edited page asks first.
    static constexpr qsizetype kKeepLimit = qsizetype(64) << 20;

    // `identityOfShown` tells what the window knows of the page the pane shows.
    ReplacedPage(QPlainTextEdit& pane, std::function<PageIdentity()> identityOfShown);

    // True when the pane's page was changed since it came in or was saved.
    bool Edited() const { return edited_; }
    // The pane's page came in or was saved: its changes are no longer the user's alone.
    void Settled() { edited_ = false; }

    // Whether the pane's page is to be kept when a new one replaces it: it holds edits never
    // saved and is within the limit. An edited page over the limit is lost when replaced.
    bool KeepsCurrent() const { return edited_ && FitsLimit(); }
    bool LosesEditsWhenReplaced() const { return edited_ && !FitsLimit(); }

    // Takes the page a new one replaced, which the pane showed until now; a page kept earlier is
    // freed.
    void Keep(PaneDocument page);
    bool CanUndo() const { return kept_.has_value(); }
    // Puts the kept page back into the pane, with its caret, view and modified mark, and keeps
    // the page it replaces in its stead, so that nothing is lost and Undo again returns to it.
    // Gives the identity of the page put back.
    PageIdentity Undo();

    // For tests: a smaller limit than kKeepLimit.
    void SetKeepLimit(qsizetype characters) { limit_ = characters; }

private:
    bool FitsLimit() const;

    struct Kept {
        PaneDocument page;  // the pane parents it, and frees it with itself
        PageIdentity identity;
        bool edited;
    };

    QPlainTextEdit& pane_;
    std::function<PageIdentity()> identityOfShown_;
    bool edited_ = false;
    qsizetype limit_ = kKeepLimit;
    std::optional<Kept> kept_;
};

}  // namespace scribolt
