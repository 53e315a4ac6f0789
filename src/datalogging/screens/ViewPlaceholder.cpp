/*
 * Paints a white rounded card with an icon, the translated view name and, when samples are held,
 * the chart title with their count. Everything is laid out from the widget's centre, and the
 * controllers are read at each paint, so no copy of the experiment is kept.
 */
#include "ViewPlaceholder.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "shell/widgets/Glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace brenlow {

ViewPlaceholder::ViewPlaceholder(const QString &objectName, const QString &view, QWidget *parent)
    : QWidget(parent), m_view(view)
{
    setObjectName(objectName);
    setAccessibleName(translate(view));
}

void ViewPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    // The inset of one pixel keeps the border stroke, which straddles the path, inside the widget.
    surface.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(surface, Qt::white);
    p.strokePath(surface, QPen(QColor(QStringLiteral("#e4e4e4")), 1));
    // A view name other than "Bars" or "Table" gets the line icon.
    const QString icon = m_view == QLatin1String("Bars")    ? QStringLiteral("assets/svg/DataLogging/toolbar/bar.svg")
                         : m_view == QLatin1String("Table") ? QStringLiteral("assets/svg/DataLogging/toolbar/grid.svg")
                                                            : QStringLiteral("assets/svg/DataLogging/toolbar/line.svg");
    const QPixmap pm = renderSvg(icon, QSizeF(96, 96), QColor(QStringLiteral("#c9c9c9")), devicePixelRatioF());
    const QPointF centre = QRectF(rect()).center();
    // In a 400 by 300 widget the centre is (200, 150): the icon covers y 86 to 182, the name
    // starts at 194 and the count at 226.
    p.drawPixmap(QRectF(centre - QPointF(48, 64), QSizeF(96, 96)), pm, pm.rect());
    p.setPen(QColor(QStringLiteral("#9E9E9E")));
    QFont f = font();
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(QRectF(0, centre.y() + 44, width(), 30), Qt::AlignHCenter | Qt::AlignTop, translate(m_view));
    // The experiment held, so that the page says what it would draw.
    const auto *dataLogging = Registry::find<DataLoggingController>();
    const auto *device = Registry::find<DeviceController>();
    if (dataLogging && device && !device->onlineData().isEmpty()) {
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRectF(0, centre.y() + 76, width(), 26), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1 \u2014 %2: %3")
                       .arg(dataLogging->loggingChartTitle(), translate(QStringLiteral("Samples")))
                       .arg(device->onlineData().size()));
    }
}

} // namespace brenlow
