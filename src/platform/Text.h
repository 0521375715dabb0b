#pragma once
// The widget edge: the core holds texts as UTF-8 byte strings and file names
// as the file system's bytes, the widgets both as QString. Converted here and
// nowhere else.
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace velix::platform {

inline QString fromBytes(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// A file name as the file layer takes it, in the encoding of the file system.
inline std::string fileSystemName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

} // namespace velix::platform
