// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

namespace scribolt {

// What a file dialog starts with.
struct FileDialogRequest {
    QString folder;        // the folder it opens in, ending in "/"
    QString proposedName;  // a file name, or a full path that overrides `folder`; may be empty
    QStringList filters;   // "Name (*.ext)" entries, the first selected
};

// The answer to a question that can also be cancelled.
enum class Answer { Yes, No, Cancel };

// Every modal dialog and message box of the window. The real one shows Qt's dialogs; tests answer
// them from a script, so no test ever blocks on a modal loop.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> OpenFileName(QWidget* parent,
                                                const FileDialogRequest& request) = 0;
    // The same for saving. The dialog itself never asks before replacing a file: the window adds
    // the default extension first and then asks through Question.
    virtual std::optional<QString> SaveFileName(QWidget* parent,
                                                const FileDialogRequest& request) = 0;

    // A Yes/No question; true for Yes.
    virtual bool Question(QWidget* parent, const QString& text, bool yesIsDefault) = 0;
    // A Yes/No/Cancel question, Yes the default; Escape and the box's close button mean Cancel.
    virtual Answer QuestionWithCancel(QWidget* parent, const QString& text) = 0;
    virtual void Information(QWidget* parent, const QString& text) = 0;
    virtual void Warning(QWidget* parent, const QString& text) = 0;
    // The error box that shows a failed operation's message.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // A warning that does not wait for an answer: the window goes on while it shows.
    virtual void Notice(QWidget* parent, const QString& text) = 0;

    // The print dialog on `printer`; true when the user confirms, and `printer` then holds the
    // chosen printer (or output file) and its settings for the job.
    virtual bool Print(QWidget* parent, QPrinter& printer) = 0;
    // The desktop's alert sound; a search that finds nothing answers with it, not with a box.
    virtual void Beep() = 0;
};

}  // namespace scribolt
