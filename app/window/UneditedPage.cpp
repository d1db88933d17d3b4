// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/UneditedPage.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTextDocument>
#include <utility>

#include "app/window/Paths.h"

namespace scribolt {
namespace {

constexpr int kPollMs = 2000;

}  // namespace

UneditedPage::UneditedPage() {
    connect(&poll_, &QTimer::timeout, this, &UneditedPage::Check);
}

UneditedPage::~UneditedPage() = default;

void UneditedPage::Follow(std::string path, const FileStamp& stamp, QTextDocument& source,
                          QTextDocument& page) {
    Forget();
    path_ = std::move(path);
    stamp_ = stamp;
    source_ = &source;
    page_ = &page;
    // Any change counts, a change undone too: the page is then no longer known to be the file's.
    for (QTextDocument* document : {&source, &page}) {
        edits_.push_back(
            connect(document, &QTextDocument::contentsChange, this, [this] { Lose(); }));
    }
    // The file and its folder: a file renamed over it, or its removal, is heard in the folder.
    watcher_ = std::make_unique<QFileSystemWatcher>();
    const QString file = QFile::decodeName(path_.c_str());
    watcher_->addPath(file);
    watcher_->addPath(FolderOf(file));
    connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this, &UneditedPage::Check);
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, &UneditedPage::Check);
    poll_.start(kPollMs);
    Check();
}

bool UneditedPage::Holds(const QTextDocument* source, const QTextDocument* page) {
    if (stamp_ && (source != source_ || page != page_ || !source_ || !page_)) {
        Lose();
    }
    Check();
    return stamp_.has_value();
}

void UneditedPage::Forget() {
    for (const QMetaObject::Connection& edit : edits_) {
        disconnect(edit);
    }
    edits_.clear();
    poll_.stop();
    if (watcher_) {
        watcher_.release()->deleteLater();  // this may run in one of its own signals
    }
    stamp_.reset();
}

void UneditedPage::Check() {
    if (stamp_ && StampAt(path_) != stamp_) {
        Lose();
    }
}

void UneditedPage::Lose() {
    if (!stamp_) {
        return;
    }
    Forget();
    emit Lost();
}

}  // namespace scribolt
