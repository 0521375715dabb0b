#include "dict/StatusText.h"

#include <QFontMetrics>
#include <QPainter>

namespace velix::dict {

StatusText::StatusText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusText::setStatus(const QString& text, const QString& fileName) {
    fileName_ = fileName;
    setText(text);
    update();
}

QString StatusText::shown() const {
    QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    const qsizetype at = fileName_.isEmpty() ? -1 : whole.indexOf(fileName_);
    if (metrics.horizontalAdvance(whole) <= room || at < 0)
        return whole;
    const QString before = whole.left(at);
    const QString after = whole.mid(at + fileName_.size());
    const QString ellipsis(QChar(0x2026));
    const int nameRoom = room - metrics.horizontalAdvance(before + after);
    if (nameRoom < metrics.horizontalAdvance(ellipsis))
        return metrics.elidedText(whole, Qt::ElideRight, room);
    return before + metrics.elidedText(fileName_, Qt::ElideMiddle, nameRoom) + after;
}

void StatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown());
}

} // namespace velix::dict
