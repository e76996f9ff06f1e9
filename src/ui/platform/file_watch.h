#pragma once
// Notice of another program writing a file: Changed is emitted once the file's writes have come
// to rest (a burst of them is one notice), also when the file was replaced by another of the same
// name, as the durable writer and many editors do. Whether the contents really changed is for
// the receiver to find out: the editor's own saves are noticed too.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vormel {

class TFileWatch : public QObject {
    Q_OBJECT

public:
    explicit TFileWatch(QObject* Parent = nullptr);

    // Watches FileName from now on, in place of the file watched before.
    void Watch(const QString& FileName);

signals:
    void Changed();

private:
    void Rewatch();

    QFileSystemWatcher Watcher;
    QTimer Settle;  // restarted by every notice; Changed when it runs out
    QString Watched;
};

}  // namespace vormel
