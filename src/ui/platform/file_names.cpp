#include "ui/platform/file_names.h"

#include <QDir>

namespace vormel {

#ifdef Q_OS_WIN
std::string CoreFileName(const QString& Name) { return Name.toStdString(); }
QString QtFileName(const std::string& Name) { return QString::fromStdString(Name); }
#else
std::string CoreFileName(const QString& Name) { return Name.toLocal8Bit().toStdString(); }
QString QtFileName(const std::string& Name) { return QString::fromLocal8Bit(Name); }
#endif

std::string CoreFolderName(const QString& Folder) {
    return CoreFileName(QDir::toNativeSeparators(Folder));
}

}  // namespace vormel
