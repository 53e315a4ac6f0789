#include "LineChartTour.h"
#include "SampleRun.h"
#include "TourInput.h"
#include "TourSimulator.h"

#include "datalogging/model/DataLoggingController.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/SetupModal.h"
#include "datalogging/screens/SplineChart.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "settings/files/FileAccess.h"
#include "core/Registry.h"
#include "shell/DialogFilePicker.h"
#include "shell/Router.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

#include <qcustomplot.h>

namespace brenlow::tour {

namespace {

OnlineData row(const QList<qint64> &ids, int i, int samples, bool noisy = false)
{
    OnlineData r;
    r.sampleNumber = i;
    for (qint64 id : ids) {
        SensorData reading = Sensors::getSensorData(id);
        reading.value = sampleReading(id, i, samples, noisy);
        r.data.append(reading);
    }
    return r;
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
    return png;
}

// The system's file dialogs in the tour: a picture asked for is the tour's
// photograph (the picture of a note); every other file goes through the
// desktop's own dialogs, which the pictures of those dialogs show and close.
class PicturePicker final : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder, const QStringList &extensions) override
    {
        if (!extensions.contains(QStringLiteral("png")))
            return m_dialogs.pickFile(title, folder, extensions);
        const QString path = QDir::temp().filePath(QStringLiteral("brenlow-tour-bubbles.png"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture()) < 0)
            return std::nullopt;
        return PickedFile{path};
    }
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &fileName,
                                    const QStringList &extensions) override
    {
        return m_dialogs.saveFile(title, folder, fileName, extensions);
    }

private:
    DialogFilePicker m_dialogs;
};

// Where a user clicks on the plot for sample i of series `id` (its point on
// the line), in the plot's coordinates.
QPoint pointOf(SplineChart *chart, qint64 id, int i) { return plotPointOfSample(chart, id, i); }

// The annotation of `name` on the chart whose centre is nearest to x.
QWidget *annotationNear(SplineChart *chart, const QString &name, int x)
{
    QWidget *best = nullptr;
    for (QWidget *w : test::visibleNamed(chart, name))
        if (!best || std::abs(w->mapTo(chart->plot(), test::centreOf(w)).x() - x)
                         < std::abs(best->mapTo(chart->plot(), test::centreOf(best)).x() - x))
            best = w;
    return best;
}

// Places markers by clicks on the plot with the toolbar's marker tool, which
// the last click switches off again.
bool clickMarkers(const QPointer<DataLoggingPage> &page, qint64 id, const QList<int> &samples)
{
    auto &dl = DataLoggingController::to();
    if (!dl.markActive() && !clickNamed(toolbarOf(page), QStringLiteral("ToolbarMarkers")))
        return false;
    if (!waitFor("the marker tool", [&dl] { return dl.markActive(); }))
        return false;
    for (int i : samples) {
        const qsizetype before = dl.markAnnotations().size();
        // A press on an annotation holds the plot's touch off for a moment.
        if (!waitFor("the plot taking touches", [&dl] { return dl.splineTouchAllowed(); }))
            return false;
        SplineChart *chart = lineChartOf(page);
        if (!chart || !clickAt(chart->plot(), pointOf(chart, id, i))
            || !waitFor("a marker placed by a click", [&dl, before] { return dl.markAnnotations().size() > before; }))
            return false;
    }
    return clickNamed(toolbarOf(page), QStringLiteral("ToolbarMarkers"))
           && waitFor("the marker tool off", [&dl] { return !dl.markActive(); });
}

// A note by the toolbar's annotation tool and a click on the plot, its text
// typed into its dialog and confirmed there.
bool clickNote(const QPointer<DataLoggingPage> &page, qint64 id, int i, const QString &text, bool withPicture)
{
    auto &dl = DataLoggingController::to();
    if (!openNoteByClick(page, id, i))
        return false;
    QWidget *field = nullptr;
    if (!waitFor("the note's field", [&] { return (field = test::visibleNamed(nullptr, QStringLiteral("NoteField")).value(0)); })
        || !typeInto(field, text))
        return false;
    if (withPicture && !clickNamed(nullptr, QStringLiteral("NoteAddImage")))
        return false;
    return clickNamed(nullptr, QStringLiteral("NoteConfirm"))
           && waitFor("the note's dialog closed", [&dl] { return !dl.showLineNoteModal().isShow; });
}

} // namespace

QPoint plotPointOfSample(SplineChart *chart, qint64 id, int i)
{
    const auto &device = DeviceController::to();
    const qsizetype column = device.onlineSensorsId().indexOf(id);
    double value = 0;
    if (i >= 0 && i < device.onlineData().size() && column >= 0 && column < device.onlineData()[i].data.size())
        value = device.onlineData()[i].data[column].value.value_or(0);
    const double y = chart->model().chartY(value, id).value_or(value);
    const auto &points = chart->model().data();
    const double x = chart->model().normalizedX(i >= 0 && i < points.size() ? points[i].x : i);
    return QPoint(int(std::lround(chart->plot()->xAxis->coordToPixel(x))),
                  int(std::lround(chart->plot()->yAxis->coordToPixel(y))));
}

std::function<QWidget *()> toolbarOf(const QPointer<DataLoggingPage> &page)
{
    return [page]() -> QWidget * { return page ? page->toolbar() : nullptr; };
}

SplineChart *lineChartOf(const QPointer<DataLoggingPage> &page)
{
    return page ? page->findChild<SplineChart *>() : nullptr;
}

bool openNoteByClick(const QPointer<DataLoggingPage> &page, qint64 id, int i)
{
    auto &dl = DataLoggingController::to();
    if (!dl.noteActive() && !clickNamed(toolbarOf(page), QStringLiteral("ToolbarAnnotation")))
        return false;
    if (!waitFor("the annotation tool", [&dl] { return dl.noteActive(); }))
        return false;
    const qsizetype before = dl.noteAnnotations().size();
    // A press on an annotation holds the plot's touch off for a moment.
    if (!waitFor("the plot taking touches", [&dl] { return dl.splineTouchAllowed(); }))
        return false;
    SplineChart *chart = lineChartOf(page);
    return chart && clickAt(chart->plot(), plotPointOfSample(chart, id, i))
           && waitFor("a note's dialog",
                      [&] { return dl.noteAnnotations().size() > before && dl.showLineNoteModal().isShow; });
}

void freshDataLogging()
{
    auto &dl = DataLoggingController::to();
    dl.setPredictionEditActiveToFalse();
    dl.resetPredictionData();
    dl.setMarkActive(false);
    dl.setNoteActive(false);
    dl.setMarkBarActive(false);
    dl.setBarNoteActive(false);
    if (dl.splitLineActive())
        dl.setSplitLineActive();
    if (dl.splitBarActive())
        dl.setSplitBarActive();
    dl.setShowSetupModal(false);
    dl.resetAllModals();
    dl.clearExp();
    dl.setDefaultLoggingDataArray();
    dl.setDefaultActiveLoggingData();
    dl.setForceSamplesMode(QString());
    dl.setSmoothSize(3);
}

bool stopRecordingByUser(const QPointer<DataLoggingPage> &page)
{
    auto &device = DeviceController::to();
    if (device.mainMode() != QLatin1String("01"))
        return true;
    if (!clickNamed(page, QStringLiteral("SubToolbarStop"))
        || !waitFor("the recording stopped", [&device] { return device.mainMode() == QLatin1String("00"); }))
        return false;
    // The device's own set-up again: every sensor, one sample a second, 100 samples.
    return askSimulator("set mask all") && askSimulator("set rate 02") && askSimulator("set samples 01");
}

void setRecordingRate(const QString &code)
{
    for (const Rate &rate : Helpers::getRateList())
        if (rate.code == code) {
            DeviceController::to().setOnlineRate(rate);
            return;
        }
}

void installPicturePicker() { Registry::put<FilePicker>(std::make_unique<PicturePicker>()); }

// The page is reached by clicks; the recorded rows stand for a run. The
// markers, notes, regression, prediction points and zoom of these pictures are
// placed by clicks and wheel turns on the plot and the toolbar's tools.
bool showLineChartStep(Router &router, const QString &what)
{
    QPointer<DataLoggingPage> page = qobject_cast<DataLoggingPage *>(reach(router, QStringLiteral("/DataLoggingView")));
    if (!page || !stopRecordingByUser(page))
        return false;
    auto &device = DeviceController::to();
    auto &dl = DataLoggingController::to();
    // The first two sensors the device reports, whatever columns an earlier
    // picture's download left.
    const QList<qint64> ids = device.sensorsId().mid(0, 2);
    if (ids.isEmpty())
        return false;
    // Each picture starts from a clean chart with its tools off.
    freshDataLogging();
    device.setOnlineSensorsIdList(ids);
    dl.setDefaultLoggingDataArray();
    dl.setDefaultActiveLoggingData();
    dl.setActiveFunction(QStringLiteral("Line"));
    auto chart = [page]() -> SplineChart * { return lineChartOf(page); };

    if (what == QLatin1String("live") || what == QLatin1String("table-live")) {
        // Record the first two sensors at 25 samples a second, 1000 samples;
        // the steady device sends exactly the samples the tour asks for.
        QWidget *record = nullptr;
        // The download dialog of the picture before is closed by its button.
        // (A dialog whose download has just ended closes by itself first.)
        const auto dialogGone = [page] {
            return page && test::visibleNamed(page, QStringLiteral("DownloadDialog")).isEmpty();
        };
        for (int turn = 0; turn < 40 && !dialogGone(); ++turn) {
            QEventLoop moment;
            QTimer::singleShot(25, &moment, &QEventLoop::quit);
            moment.exec();
        }
        if (!dialogGone() && !clickNamed(page, QStringLiteral("DownloadClose")))
            return false;
        if (!waitFor("the download dialog closed", dialogGone))
            return false;
        // Record records the set-up the dialog shows: its rate and number of
        // samples are chosen there, as a user does.
        // The set-up dialog as it is now (found again after every turn).
        const auto setup = [page] { return page ? qobject_cast<SetupModal *>(page->setupDialog()) : nullptr; };
        const QString rate = CommonFunctions::getRate(QStringLiteral("04")).str;
        if (!clickNamed(page, QStringLiteral("SubToolbarSetup"))
            || !waitFor("the set-up dialog", [&] { return setup() != nullptr; })
            || !waitFor("the rate field", [&] { return setup() && setup()->box()->rateDropdown() != nullptr; })
            || !test::chooseItem(setup()->box()->rateDropdown(), rate)
            || !waitFor("the rate chosen", [&] { return device.onlineRate().str == rate; })
            || !waitFor("the samples field", [&] {
                   QWidget *list = setup() ? setup()->box()->samplesDropdown() : nullptr;
                   return list && list->isVisible() && !list->visibleRegion().isEmpty();
               })
            || !test::chooseItem(setup()->box()->samplesDropdown(), QStringLiteral("1000"))
            || !waitFor("the samples chosen", [&] { return device.onlineSamples() == 1000; })
            || !clickNamed(Scope(setup), QStringLiteral("SetupApply"))
            || !waitFor("the set-up dialog closed", [page] { return page && !page->setupDialog(); }))
            return false;
        if (!waitFor("Record offered", [&] {
                   record = page ? test::visibleNamed(page, QStringLiteral("SubToolbarRecord")).value(0) : nullptr;
                   return record && record->isEnabled();
               })
            || !clickAt(record, test::centreOf(record))
            || !waitFor("the recording started", [&device] { return device.mainMode() == QLatin1String("01"); })
            || !askSimulator("sample 240")
            || !waitFor("the samples arrived", [&device] { return device.onlineData().size() == 240; }))
            return false;
        // The run is named by its start time; the user names it in the title's dialog.
        const QString title = QStringLiteral("Two probes in the sun");
        QPointer<QWidget> field;
        if (!clickNamed(Scope(chart), QStringLiteral("SplineTitleBar"))
            || !waitFor("the title's field",
                        [&] { return (field = test::visibleNamed(nullptr, QStringLiteral("TitleField")).value(0)); })
            || !typeInto(field, QString()) || !field)
            return false;
        test::pressKey(field, Qt::Key_A, Qt::ControlModifier);
        if (!field)
            return false;
        test::typeText(field, title);
        if (!clickNamed(nullptr, QStringLiteral("TitleConfirm"))
            || !waitFor("the new title", [&dl, title] { return dl.loggingChartTitle() == title; }))
            return false;
        if (!waitFor("the title's dialog closed",
                     [] { return test::visibleNamed(nullptr, QStringLiteral("TitleField")).isEmpty(); }))
            return false;
        // The table while it fills: chosen in the toolbar's display menu.
        if (what == QLatin1String("table-live"))
            return clickNamed(toolbarOf(page), QStringLiteral("ToolbarView"))
                   && clickNamed(nullptr, QStringLiteral("DisplayTable"))
                   && waitFor("the table shown", [] {
                          return !test::visibleNamed(nullptr, QStringLiteral("SamplesTable")).isEmpty();
                      });
        return true;
    }

    dl.setLoggingChartTitle(QStringLiteral("Warming water"));
    device.setMainMode(QStringLiteral("00"));
    setRecordingRate(QStringLiteral("02"));
    QPointer<SplineChart> shown;
    auto laidOut = [&](int rows) {
        return waitFor("the line chart laid out", [&] {
            shown = chart();
            if (!shown || !shown->plot()->isVisible() || shown->plot()->axisRect()->width() <= 100
                || (rows > 0 && shown->model().data().size() != rows))
                return false;
            // The axes follow the rows on the next replot.
            return rows == 0
                   || shown->plot()->xAxis->range().contains(
                       shown->model().normalizedX(shown->model().data().last().x) * 0.99);
        });
    };
    if (what == QLatin1String("prediction")) {
        dl.setLoggingChartTitle(QStringLiteral("How fast will it warm?"));
        if (!clickNamed(toolbarOf(page), QStringLiteral("ToolbarPrediction"))
            || !waitFor("the prediction tool", [&dl] { return dl.predictionEditActive(); }) || !laidOut(0))
            return false;
        // Points over the planned run, from the lower left upwards, clicked
        // where the chart's axes put them.
        for (const auto &[share, height] : {std::pair{0.02, 0.2}, {0.2, 0.45}, {0.45, 0.62}, {0.7, 0.72}, {0.95, 0.76}}) {
            const qsizetype before = dl.predictionData().size();
            if (!waitFor("the plot taking touches", [&dl] { return dl.splineTouchAllowed(); }) || !shown)
                return false;
            const QRect area = shown->plot()->axisRect()->rect();
            const QPoint at(area.left() + int(share * area.width()), area.bottom() - int(height * area.height()));
            if (!clickAt(shown->plot(), at)
                || !waitFor("a predicted point", [&dl, before] { return dl.predictionData().size() > before; }))
                return false;
        }
        return true;
    }

    const int count = what == QLatin1String("zoomed") ? 600 : 240;
    const bool noisy = what == QLatin1String("smoothing");
    for (int i = 0; i < count; ++i)
        device.addOnlineData(row(ids, i, count, noisy));
    if (!laidOut(count))
        return false;
    const qint64 id = ids.first();

    if (what == QLatin1String("zoomed")) {
        // A marker at 330 locked in its dialog, then two free markers.
        if (!clickMarkers(page, id, {330}) || !shown)
            return false;
        QWidget *pill = annotationNear(shown, QStringLiteral("MarkerPill"), pointOf(shown, id, 330).x());
        if (!pill || !clickAt(pill, test::centreOf(pill)) || !clickNamed(nullptr, QStringLiteral("MarkerLock"))
            || !waitFor("the locked marker", [&dl] { return dl.stayMarkAnnotations().size() == 1; }))
            return false;
        if (!clickMarkers(page, id, {150, 260}) || !shown)
            return false;
        // Four notches of the wheel a fifth of the way in: about half the run shows.
        const QRect area = shown->plot()->axisRect()->rect();
        const QPoint at(area.left() + area.width() / 5, area.center().y());
        for (int notch = 0; notch < 4 && shown; ++notch)
            if (test::assertHitOwner(shown->plot(), at))
                test::wheel(shown->plot(), at, 120);
        return waitFor("the zoom", [&] { return shown && shown->zoomFactorX() < 0.9; });
    }
    if (what == QLatin1String("notes")) {
        if (!clickNote(page, id, 60, QStringLiteral("Heater switched on"), false)
            || !clickNote(page, id, 170, QStringLiteral("Bubbles"), true)
            || !clickNote(page, id, 220, QStringLiteral("Heater switched off"), false))
            return false;
        if (!clickNamed(toolbarOf(page), QStringLiteral("ToolbarAnnotation"))
            || !waitFor("the annotation tool off", [&dl] { return !dl.noteActive(); }) || !shown)
            return false;
        // The last note closed again by its icon on the line, once the chart
        // has laid its notes out after the last dialog (the icon on top where
        // two lie over each other).
        const int x = pointOf(shown, id, 220).x();
        QWidget *icon = nullptr;
        std::optional<QPoint> at;
        const bool inSight = waitFor("the last note's icon in sight", [&] {
            icon = nullptr;
            if (!shown)
                return false;
            int nearest = 40; // px: the icon sits on the line at its sample
            for (QWidget *w : test::visibleNamed(shown, QStringLiteral("NoteIcon"))) {
                const int off = std::abs(w->mapTo(shown->plot(), test::centreOf(w)).x() - x);
                if (off >= nearest)
                    continue;
                if (const auto shownAt = uncoveredPoint(w)) {
                    icon = w;
                    at = shownAt;
                    nearest = off;
                }
            }
            return icon != nullptr;
        });
        return inSight && clickAt(icon, *at)
               && waitFor("the note closed", [&dl] {
                      return !dl.noteAnnotations().isEmpty() && !dl.noteAnnotations().last().isEnabled;
                  });
    }
    if (what == QLatin1String("split")) {
        // The toolbar's table button: the samples' table beside the chart.
        return clickNamed(toolbarOf(page), QStringLiteral("ToolbarTable"))
               && waitFor("the table beside the chart", [] {
                      return !test::visibleNamed(nullptr, QStringLiteral("LineSideGridBox")).isEmpty();
                  });
    }
    if (what == QLatin1String("crop")) {
        // Two markers, then the crop tool: the chart keeps the run between them.
        return clickMarkers(page, id, {60, 170}) && clickNamed(toolbarOf(page), QStringLiteral("ToolbarCrop"))
               && waitFor("the crop", [&dl] { return dl.isCroped(); });
    }
    if (what == QLatin1String("smoothing")) {
        // The averaging dialog, its window widened to 7 samples, confirmed.
        auto smoothed = [&device, id, count] {
            const qsizetype column = device.onlineSensorsId().indexOf(id);
            return column >= 0 && device.onlineData().size() > 100
                   && device.onlineData()[100].data[column].value.value_or(0) != sampleReading(id, 100, count, true);
        };
        return clickNamed(toolbarOf(page), QStringLiteral("ToolbarAverage"))
               && clickNamed(nullptr, QStringLiteral("Up")) && clickNamed(nullptr, QStringLiteral("Up"))
               && waitFor("the window of 7", [&dl] { return dl.smoothSize() == 7; })
               && clickNamed(nullptr, QStringLiteral("AverageConfirm")) && waitFor("the smoothing", smoothed);
    }
    if (what == QLatin1String("regression")) {
        if (!clickMarkers(page, id, {40, 200}) || !clickNamed(toolbarOf(page), QStringLiteral("ToolbarRegression")))
            return false;
        return waitFor("the regression", [&dl] { return !dl.regressionList().isEmpty(); });
    }
    return true;
}

} // namespace brenlow::tour
