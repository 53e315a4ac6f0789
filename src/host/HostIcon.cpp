/*
 * Draws the host's SVG resource once per icon size, so that small sizes come from the vector
 * shapes and not from scaling. An SVG that cannot be loaded gives an empty icon.
 */
#include "HostIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon hostWindowIcon()
{
    QSvgRenderer renderer(QStringLiteral(":/host/velmora.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
