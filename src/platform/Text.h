#pragma once
// The widget edge: the core holds texts as UTF-8 byte strings, the widgets as
// QString. Converted here and nowhere else.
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

} // namespace velix::platform
