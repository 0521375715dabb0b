#pragma once
#include <QIcon>
#include <QString>

namespace velix::platform {

// The icon in the PNG file at path (one of the program's resources). Read
// with Qt's own PNG reader only: QIcon(path) would first load every image
// format plugin installed, in case one of them claims PNG, which costs
// libraries and memory at start for icons that are all PNG.
QIcon pngIcon(const QString& path);

} // namespace velix::platform
