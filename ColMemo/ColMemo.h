#pragma once

#include <QPlainTextEdit>

namespace scribolt {

// The result pane: a plain-text editor that will colour HTML tags and the maker's name. Until the
// colouring is in, it behaves as a QPlainTextEdit.
class TColorMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TColorMemo(QWidget* parent = nullptr);
};

}  // namespace scribolt
