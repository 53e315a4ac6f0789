#include "LineChartTour.h"
#include "TourInput.h"

#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/SplineChart.h"
#include "device/DeviceController.h"
#include "protocol/Sensors.h"
#include "shell/Router.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace brenlow::tour {

namespace {

double warming(qint64 id, int i) { return std::round((21 + 0.05 * i + 1.5 * std::sin(i / 40.0) + id % 7) * 100) / 100; }

OnlineData row(const QList<qint64> &ids, int i)
{
    OnlineData r;
    r.sampleNumber = i;
    for (qint64 id : ids) {
        SensorData reading = Sensors::getSensorData(id);
        reading.value = warming(id, i);
        r.data.append(reading);
    }
    return r;
}

void setRate(const char *code, double seconds)
{
    Rate rate;
    rate.value = seconds;
    rate.str = QString::fromLatin1(code);
    rate.code = QString::fromLatin1(code);
    DeviceController::to().setOnlineRate(rate);
}

CropData markerAt(const QList<qint64> &ids, int i, qint64 id)
{
    return CropData(i, i, i, warming(ids.first(), i), DataLoggingController::to().getActiveLoggingData().unit, id,
                    ids.first());
}

QByteArray picture()
{
    QImage image(140, 90, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 90);
    sky.setColorAt(0, QColor(QStringLiteral("#8ecae6")));
    sky.setColorAt(1, QColor(QStringLiteral("#f4dec7")));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(QStringLiteral("#E7A900")));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(100, 30), 16, 16);
    p.setBrush(QColor(QStringLiteral("#0a6d4e")));
    p.drawRect(0, 65, 140, 25);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

} // namespace

// The page is reached by clicks; the markers, notes, regression, prediction
// points and zoom of these pictures are still placed through the controller
// and the chart, not yet by clicks on the plot and the toolbar's tools.
bool showLineChartStep(Router &router, const QString &what)
{
    auto *page = qobject_cast<DataLoggingPage *>(reach(router, QStringLiteral("/DataLoggingView")));
    if (!page)
        return false;
    auto &device = DeviceController::to();
    auto &dl = DataLoggingController::to();
    QList<qint64> ids = device.onlineSensorsId().isEmpty() ? device.sensorsId() : device.onlineSensorsId();
    if (ids.isEmpty())
        return false;
    ids = ids.mid(0, 2);
    device.resetOnlineData();
    dl.clearExp();
    dl.resetStayMarkAnnotations();
    device.setOnlineSensorsIdList(ids);
    dl.setDefaultActiveLoggingData();
    dl.setActiveFunction(QStringLiteral("Line"));
    dl.setForceSamplesMode(QString());
    QPointer<DataLoggingPage> guard(page);
    auto chart = [guard]() -> SplineChart * { return guard ? guard->findChild<SplineChart *>() : nullptr; };

    if (what == QLatin1String("live")) {
        dl.setLoggingChartTitle(QStringLiteral("Warming water (recording)"));
        setRate("04", 0.04);
        device.setOnlineSamples(1000);
        device.setMainMode(QStringLiteral("01"));
        // 25 samples a second arrive in bursts, as the device sends them.
        auto *feed = new QTimer(page);
        auto next = std::make_shared<int>(0);
        QObject::connect(feed, &QTimer::timeout, page, [ids, next, feed] {
            for (int k = 0; k < 12; ++k)
                DeviceController::to().addOnlineData(row(ids, (*next)++));
            if (*next >= 360) {
                feed->stop();
                DeviceController::to().setMainMode(QStringLiteral("00"));
            }
        });
        feed->start(40);
        return true;
    }

    dl.setLoggingChartTitle(QStringLiteral("Warming water"));
    device.setMainMode(QStringLiteral("00"));
    setRate("02", 1);
    if (what == QLatin1String("prediction")) {
        dl.setLoggingChartTitle(QStringLiteral("How fast will it warm?"));
        dl.setPredictionEditActive(); // clears the experiment first
        // Points over the planned run (the device's set-up: its samples at one a second).
        const int planned = int(std::max<qint64>(120, device.onlineSamples()));
        for (const auto &[share, v] : {std::pair{0.0, 21.0}, {0.2, 25.5}, {0.45, 28.5}, {0.7, 30.5}, {0.95, 31.5}}) {
            const int x = int(share * planned);
            OnlineData p;
            p.sampleNumber = x;
            SensorData reading;
            reading.value = v;
            p.data.append(reading);
            dl.addPredictionData(p);
        }
        return true;
    }

    const int count = what == QLatin1String("zoomed") ? 600 : 240;
    for (int i = 0; i < count; ++i)
        device.addOnlineData(row(ids, i));

    if (what == QLatin1String("zoomed")) {
        dl.addMarkAnnotations(markerAt(ids, 150, 0));
        dl.addMarkAnnotations(markerAt(ids, 260, 1));
        dl.addStayMarkAnnotations(markerAt(ids, 330, 0));
        QTimer::singleShot(150, page, [chart] {
            if (auto *c = chart())
                c->zoomTimeAxis(0.5, 0.2);
        });
    } else if (what == QLatin1String("notes")) {
        NoteData text;
        text.id = 1;
        text.lineId = ids.first();
        text.sampleNumber = 60;
        text.x = 60;
        text.y = warming(ids.first(), 60);
        text.text = QStringLiteral("Heater switched on");
        text.isEnabled = true;
        text.isLocationTop = true;
        dl.AddNoteAnnotations(text);
        NoteData photo = text;
        photo.id = 2;
        photo.sampleNumber = photo.x = 170;
        photo.y = warming(ids.first(), 170);
        photo.text = QStringLiteral("Bubbles");
        photo.imgData = picture();
        dl.AddNoteAnnotations(photo);
        NoteData closed = text;
        closed.id = 3;
        closed.sampleNumber = closed.x = 220;
        closed.y = warming(ids.first(), 220);
        closed.isEnabled = false;
        dl.AddNoteAnnotations(closed);
    } else if (what == QLatin1String("regression")) {
        dl.addMarkAnnotations(markerAt(ids, 40, 0));
        dl.addMarkAnnotations(markerAt(ids, 200, 1));
        // Least squares over the samples between the markers.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const int n = 161;
        for (int i = 40; i <= 200; ++i) {
            const double y = warming(ids.first(), i);
            sx += i, sy += y, sxx += double(i) * i, sxy += i * y;
        }
        Regression r;
        r.id = 5;
        r.lineId = ids.first();
        r.a = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        r.b = (sy - r.a * sx) / n;
        r.startX = 40, r.middleX = 120, r.endX = 200;
        r.startY = r.a * 40 + r.b, r.middleY = r.a * 120 + r.b, r.endY = r.a * 200 + r.b;
        r.str = QStringLiteral("y = %1x + %2").arg(r.a, 0, 'f', 3).arg(r.b, 0, 'f', 2);
        dl.addRegressionList(r);
    }
    return true;
}

} // namespace brenlow::tour
