// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window/Dialogs.h"

namespace scribolt {

// Dialogs as Qt shows them: the desktop's native file dialogs, QPrintDialog and QMessageBox.
class QtDialogs final : public Dialogs {
public:
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogRequest& request) override;
    // An existing file is accepted without a question, since the dialog's own overwrite
    // confirmation is turned off.
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogRequest& request) override;
    bool Question(QWidget* parent, const QString& text, bool yesIsDefault) override;
    Answer QuestionWithCancel(QWidget* parent, const QString& text) override;
    void Information(QWidget* parent, const QString& text) override;
    void Warning(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    // Returns at once, unlike the boxes above: this one is not modal and deletes itself when
    // closed.
    void Notice(QWidget* parent, const QString& text) override;
    // True means only that the dialog was accepted, with the choices left in `printer`; nothing is
    // printed here.
    bool Print(QWidget* parent, QPrinter& printer) override;
    void Beep() override;
};

}  // namespace scribolt
