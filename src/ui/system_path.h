#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace dunmarrow {

// A path as the system's file calls take it: UTF-16 on Windows, so that names outside the ANSI
// code page survive; the file-name encoding elsewhere.
inline std::filesystem::path systemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace dunmarrow
