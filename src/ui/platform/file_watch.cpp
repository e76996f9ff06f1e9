#include "ui/platform/file_watch.h"

#include <QFileInfo>

namespace vormel {

namespace {
// Long enough for a program's writes of one save to be one notice.
constexpr int SettleMilliseconds = 150;
}  // namespace

TFileWatch::TFileWatch(QObject* Parent) : QObject(Parent) {
    Settle.setSingleShot(true);
    Settle.setInterval(SettleMilliseconds);
    connect(&Watcher, &QFileSystemWatcher::fileChanged, this, [this] { Settle.start(); });
    // The folder too: a file replaced by a rename is dropped from the file watch.
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!Watcher.files().contains(Watched) && QFileInfo::exists(Watched)) Settle.start();
    });
    connect(&Settle, &QTimer::timeout, this, [this] {
        Rewatch();
        emit Changed();
    });
}

void TFileWatch::Watch(const QString& FileName) {
    if (!Watcher.files().isEmpty()) Watcher.removePaths(Watcher.files());
    if (!Watcher.directories().isEmpty()) Watcher.removePaths(Watcher.directories());
    Watched = QFileInfo(FileName).absoluteFilePath();
    Rewatch();
}

void TFileWatch::Rewatch() {
    if (Watched.isEmpty()) return;
    if (!Watcher.files().contains(Watched) && QFileInfo::exists(Watched)) Watcher.addPath(Watched);
    const QString Folder = QFileInfo(Watched).absolutePath();
    if (!Watcher.directories().contains(Folder)) Watcher.addPath(Folder);
}

}  // namespace vormel
