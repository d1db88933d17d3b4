// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QPrinter>
#include <QUrl>
#include <deque>
#include <vector>

#include "app/window/Dialogs.h"
#include "app/window/PagePrinter.h"
#include "app/window/Shell.h"

namespace scribolt::testing {

// Answers the window's dialogs from a script and records every one shown. A dialog with no
// scripted answer fails the test and is cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { Open, Save, Question, Information, Warning, Error, Notice, Print };
    struct Shown {
        Kind kind;
        QString text;               // message boxes
        FileDialogRequest request;  // file dialogs
    };

    std::deque<std::optional<QString>> fileAnswers;   // nothing means Cancel
    std::deque<bool> questionAnswers;                 // true means Yes
    std::deque<Answer> cancellableAnswers;            // Yes/No/Cancel questions
    std::deque<std::optional<QString>> printAnswers;  // a PDF file to print into; nothing: Cancel
    PageChoice printChoice;                           // what every print dialog chooses
    std::vector<Shown> shown;
    int beeps = 0;

    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest& request) override {
        return FileAnswer(Kind::Open, request);
    }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest& request) override {
        return FileAnswer(Kind::Save, request);
    }
    bool Question(QWidget*, const QString& text, bool) override {
        shown.push_back({Kind::Question, text, {}});
        if (questionAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    Answer QuestionWithCancel(QWidget*, const QString& text) override {
        shown.push_back({Kind::Question, text, {}});
        if (cancellableAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return Answer::Cancel;
        }
        const Answer answer = cancellableAnswers.front();
        cancellableAnswers.pop_front();
        return answer;
    }
    void Information(QWidget*, const QString& text) override {
        shown.push_back({Kind::Information, text, {}});
    }
    void Warning(QWidget*, const QString& text) override {
        shown.push_back({Kind::Warning, text, {}});
    }
    void Error(QWidget*, const QString& text) override { shown.push_back({Kind::Error, text, {}}); }
    void Notice(QWidget*, const QString& text) override {
        shown.push_back({Kind::Notice, text, {}});
    }
    // Chooses printing into a PDF file, as the print dialog offers it, with the pages, copies
    // and order of `printChoice`. Records the output file the dialog opened with as its text.
    bool Print(QWidget*, QPrinter& printer) override {
        shown.push_back({Kind::Print, printer.outputFileName(), {}});
        if (printAnswers.empty()) {
            ADD_FAILURE() << "unexpected print dialog";
            return false;
        }
        const std::optional<QString> answer = printAnswers.front();
        printAnswers.pop_front();
        if (!answer) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*answer);
        printer.setPageRanges(printChoice.ranges);
        printer.setPrintRange(printChoice.ranges.isEmpty() ? QPrinter::AllPages
                                                           : QPrinter::PageRange);
        printer.setCopyCount(printChoice.copies);
        printer.setCollateCopies(printChoice.collate);
        printer.setPageOrder(printChoice.lastPageFirst ? QPrinter::LastPageFirst
                                                       : QPrinter::FirstPageFirst);
        return true;
    }
    void Beep() override { ++beeps; }

    QStringList Texts(Kind kind) const {
        QStringList texts;
        for (const Shown& each : shown) {
            if (each.kind == kind) {
                texts << each.text;
            }
        }
        return texts;
    }
    std::vector<FileDialogRequest> Requests(Kind kind) const {
        std::vector<FileDialogRequest> requests;
        for (const Shown& each : shown) {
            if (each.kind == kind) {
                requests.push_back(each.request);
            }
        }
        return requests;
    }
    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const Shown& each : shown) {
            kinds.push_back(each.kind);
        }
        return kinds;
    }

private:
    std::optional<QString> FileAnswer(Kind kind, const FileDialogRequest& request) {
        shown.push_back({kind, {}, request});
        std::optional<QString> answer;
        if (fileAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return answer;
        }
        answer.swap(fileAnswers.front());
        fileAnswers.pop_front();
        return answer;
    }
};

// Records what the window asked the desktop to open. Unless `succeeds`, it reports the failure
// later from the event loop, as a launcher that exits with an error does.
class FakeShell final : public Shell {
public:
    bool succeeds = true;
    std::vector<QUrl> opened;

    void Open(const QUrl& url, QObject* context, std::function<void()> onFailure) override {
        opened.push_back(url);
        if (!succeeds && onFailure) {
            QMetaObject::invokeMethod(context, std::move(onFailure), Qt::QueuedConnection);
        }
    }
};

}  // namespace scribolt::testing
