#pragma once
// Stored colours (00BBGGRR, see core/SettingsFile.h) as the widgets take them.
#include "core/SettingsFile.h"

#include <QColor>

namespace velix::platform {

// The red, green and blue of a stored colour (its low three bytes); the high
// byte has no part in what is painted.
inline QColor toQColor(core::Colour colour) {
    return QColor(static_cast<int>(colour & 0xffu), static_cast<int>((colour >> 8) & 0xffu),
                  static_cast<int>((colour >> 16) & 0xffu));
}

// A chosen colour as a stored one: red, green and blue, nothing else.
inline core::Colour fromQColor(const QColor& chosen) {
    const QColor rgb = chosen.toRgb();
    return static_cast<core::Colour>(rgb.red()) | (static_cast<core::Colour>(rgb.green()) << 8) |
           (static_cast<core::Colour>(rgb.blue()) << 16);
}

} // namespace velix::platform
