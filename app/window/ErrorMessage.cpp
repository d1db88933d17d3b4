// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/ErrorMessage.h"

#include <QCoreApplication>
#include <new>
#include <stdexcept>

#include "app/window/RecoveryBase.h"
#include "convert/FileError.h"
#include "convert/MemoryLimit.h"

namespace scribolt {
namespace {

// Turns an exception into one message for the user. ErrorMessage tests the exception's real type,
// one kind of failure after another, and the first match words the message; for a FileError it
// hands over to FileErrorMessage, which goes by the error's kind. An exception that matches none
// of them is shown in its own words, untranslated.
QString FileErrorMessage(const FileError& error) {
    const QString path = QString::fromUtf8(error.path());
    switch (error.kind()) {
        case FileError::Kind::CannotOpen:
            return QCoreApplication::translate("scribolt::ErrorMessage", "Cannot open file %1")
                .arg(path);
        case FileError::Kind::CannotCreate:
            return QCoreApplication::translate("scribolt::ErrorMessage", "Cannot create file %1")
                .arg(path);
        // Leaves the switch, since the words for a failed write also depend on whether the new
        // content was kept elsewhere.
        case FileError::Kind::UnableToWrite:
            break;
    }
    if (error.keptIn().empty()) {
        return QCoreApplication::translate("scribolt::ErrorMessage", "Unable to write to %1")
            .arg(path);
    }
    // Both paths go in through one arg() call, so a first path that itself holds "%2" stays as it
    // is; with two calls in a row the second path would be put into it.
    return QCoreApplication::translate("scribolt::ErrorMessage",
                                       "Unable to write to %1; the new content is kept in %2")
        .arg(path, QString::fromUtf8(error.keptIn()));
}

}  // namespace

QString ErrorMessage(const std::exception& error) {
    if (const auto* fileError = dynamic_cast<const FileError*>(&error)) {
        return FileErrorMessage(*fileError);
    }
    if (const auto* tooLarge = dynamic_cast<const FileTooLarge*>(&error)) {
        return QCoreApplication::translate("scribolt::ErrorMessage",
                                           "%1 is too large to open (%2 MB; the limit is %3 MB)")
            .arg(QString::fromUtf8(tooLarge->path()))
            .arg(tooLarge->sizeMegabytes())
            .arg(tooLarge->limitMegabytes());
    }
    if (const auto* damaged = dynamic_cast<const DamagedBase*>(&error)) {
        return QCoreApplication::translate(
                   "scribolt::ErrorMessage",
                   "The recovery copy %1 cannot be used: the copy of the text file its page was "
                   "made of, %2, is missing or damaged. The recovery copy is left as it is.")
            .arg(QString::fromUtf8(damaged->copyPath()), QString::fromUtf8(damaged->basePath()));
    }
    // The library's own words ("std::bad_alloc") tell the user nothing.
    if (dynamic_cast<const std::bad_alloc*>(&error) ||
        dynamic_cast<const std::length_error*>(&error)) {
        // Standard containers throw std::length_error when asked to grow past their largest size,
        // so the user reads it as the same shortage as std::bad_alloc.
        return QCoreApplication::translate("scribolt::ErrorMessage",
                                           "There is not enough memory to finish this work.");
    }
    return QString::fromUtf8(error.what());
}

}  // namespace scribolt
