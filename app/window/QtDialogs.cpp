// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTimer>

namespace scribolt {

namespace {

// The message boxes' title: the program's name.
QString Title() {
    return QCoreApplication::translate("scribolt::QtDialogs", "Quorvel Scribolt");
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QString(), request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.proposedName.isEmpty()) {
        dialog.selectFile(request.proposedName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const FileDialogRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

bool QtDialogs::Question(QWidget* parent, const QString& text, bool yesIsDefault) {
    const auto defaultButton = yesIsDefault ? QMessageBox::Yes : QMessageBox::No;
    return QMessageBox::question(parent, Title(), text, QMessageBox::Yes | QMessageBox::No,
                                 defaultButton) == QMessageBox::Yes;
}

Answer QtDialogs::QuestionWithCancel(QWidget* parent, const QString& text) {
    // With a Cancel button, QMessageBox makes it the answer of Escape and of the close button.
    switch (QMessageBox::question(parent, Title(), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

void QtDialogs::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, Title(), text);
}

void QtDialogs::Warning(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, Title(), text);
}

void QtDialogs::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, Title(), text);
}

void QtDialogs::Notice(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, Title(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    if (parent && !parent->window()->isVisible()) {
        // Said while the window is still being made (a page opened at start): the box waits for
        // the window, which would otherwise come up over it and hide it.
        QTimer::singleShot(0, box, &QWidget::show);
        return;
    }
    box->show();
}

bool QtDialogs::Print(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("PrintDialog1");
    // The job prints the chosen pages, copies and order (PrintRows); it always prints the whole
    // page, so the dialog offers no selection and no current page.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::Beep() {
    QApplication::beep();
}

}  // namespace scribolt
