/*
 * Paints the icon with vector shapes on a transparent image, so that one set of coordinates serves
 * different sizes.
 */
#include "main_window/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velbrook {

QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a 32 by 32 grid; at size 16 they are halved, and the 1.5 pen
    // becomes 0.75 pixels wide.
    painter.scale(size / 32.0, size / 32.0);
    QPainterPath card;
    card.moveTo(7, 2);
    card.lineTo(21, 2);
    card.lineTo(27, 8);
    card.lineTo(27, 30);
    card.lineTo(7, 30);
    card.closeSubpath();
    painter.setPen(QPen(QColor(0x1d, 0x3b, 0x6e), 1.5));
    painter.setBrush(QColor(0x3f, 0x7c, 0xd0));
    painter.drawPath(card);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(10.5, 20, 6, 5));
    // The stem ends at 22.5, the middle height of the note's head.
    painter.drawRect(QRectF(15, 10, 2, 12.5));
    painter.drawRect(QRectF(15, 10, 7, 2.5));
    return image;
}

QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(DrawAppIcon(16)));
    icon.addPixmap(QPixmap::fromImage(DrawAppIcon(32)));
    return icon;
}

}  // namespace velbrook
