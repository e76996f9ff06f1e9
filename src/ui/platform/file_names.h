#pragma once
// File names and messages between the windows (QString) and the core (std::string). The core's
// strings hold names as the file system takes them: the locale's bytes on Linux and other POSIX
// systems, UTF-8 on Windows, where src/io opens every file by its wide name.

#include <QString>
#include <string>

namespace vormel {

// A name the windows hold (Qt's form) as the core takes it: on Windows with Windows' separators.
std::string CoreFileName(const QString& Name);
// A name or message of the core as the windows show it.
QString QtFileName(const std::string& Name);

}  // namespace vormel
