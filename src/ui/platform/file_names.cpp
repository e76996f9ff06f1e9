#include "ui/platform/file_names.h"

#include <QDir>

namespace vormel {

#ifdef Q_OS_WIN
// Qt writes "/" in every name it gives (dialogs, QDir); the core gets the name as Windows writes
// it, with "\\", since that is how its messages show it to the user.
std::string CoreFileName(const QString& Name) {
    return QDir::toNativeSeparators(Name).toStdString();
}
QString QtFileName(const std::string& Name) { return QString::fromStdString(Name); }
#else
std::string CoreFileName(const QString& Name) { return Name.toLocal8Bit().toStdString(); }
QString QtFileName(const std::string& Name) { return QString::fromLocal8Bit(Name); }
#endif

}  // namespace vormel
