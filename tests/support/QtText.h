// Texts and file names as the tests hand them to Qt and take them back,
// written here rather than through the program's own conversions.
#pragma once

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace velix::testing {

// UTF-8 bytes as a QString.
inline QString q(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A file name in the encoding of the file system, as the file layer takes it.
inline std::string fsName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace velix::testing
