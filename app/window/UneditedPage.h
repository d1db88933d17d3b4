// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/FileStamp.h"

class QFileSystemWatcher;
class QTextDocument;

namespace scribolt {

// The panes while they hold exactly what was made of a file still on disk: the source pane the
// file's text and the page pane its page, neither changed since, and the file the same one,
// unchanged (FileStamp), as when it was read. Such a page is made again from the file at the next
// start, so it needs no recovery copy. A change of either pane, or of the file, ends it for good
// and Lost follows: the file is watched, and looked at again every few seconds, since a watch
// hears nothing of a change made by another machine on a network file system.
class UneditedPage : public QObject {
    Q_OBJECT

public:
    UneditedPage();
    ~UneditedPage() override;

    // `source` and `page` now hold what was made of the file at `path`, read as `stamp`.
    void Follow(std::string path, const FileStamp& stamp, QTextDocument& source,
                QTextDocument& page);
    // Whether the panes, showing `source` and `page`, still hold it; the file is looked at now.
    bool Holds(const QTextDocument* source, const QTextDocument* page);
    // Ends it without Lost: the page is saved or dropped.
    void Forget();

signals:
    void Lost();

private:
    void Check();
    void Lose();

    std::string path_;
    std::optional<FileStamp> stamp_;  // none while no page is followed
    QPointer<QTextDocument> source_;
    QPointer<QTextDocument> page_;
    std::vector<QMetaObject::Connection> edits_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    QTimer poll_;
};

}  // namespace scribolt
