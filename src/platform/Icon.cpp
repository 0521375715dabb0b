#include "platform/Icon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace velix::platform {

QIcon pngIcon(const QString& path) {
    QImageReader reader(path, "png");
    // Without detection the reader asks no plugin and takes the format named.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image));
}

} // namespace velix::platform
