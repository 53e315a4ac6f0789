#pragma once

#include "core/Scheduler.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace brenlow {

struct SensorData;

// One gauge slot of the gauges page.
struct GaugeDisplay {
    qint64 id = 0;
    QString type; // "RadialGauge", "LinearGauge", "DigitalGauge" or "CircleColorGauge"
    double min = 0;
    double max = 0;
    bool operator==(const GaugeDisplay &) const = default;
};

struct BarChartDisplay {
    qint64 id = 0;
    QString color;
    // Poll period in whole seconds while the bar chart runs; -1 when stopped.
    int speed = -1;
    double min = 0;
    double max = 0;
    // The last values of the sensor, oldest first.
    QList<double> values;
    bool operator==(const BarChartDisplay &) const = default;
};

struct PictographRange {
    qint64 id = 0;
    double min = 0;
    double max = 0;
    bool operator==(const PictographRange &) const = default;
};

struct SensingData {
    QList<GaugeDisplay> gauges;
    BarChartDisplay barChart;
    QList<PictographRange> pictographRanges;
    bool operator==(const SensingData &) const = default;
};

// The state of the live-sensing pages and the poll that asks the connected
// device for its sensor values.
class SensingController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxBarValues = 13;

    explicit SensingController(QObject *parent = nullptr);
    ~SensingController() override;
    static SensingController &to();

    // Set by the first initData, never cleared.
    bool sensingDataInitialized = false;

    const QString &activeDisplay() const { return m_activeDisplay; }
    const QList<int> &itemsOrder() const { return m_itemsOrder; }
    const QList<int> &itemsShowOrder() const { return m_itemsShowOrder; }
    int numbersOfGaugesToDisplay() const { return m_numbersOfGaugesToDisplay; }
    // Not to be read before initData has run once.
    const SensingData &data() const { return m_data; }
    bool isPolling() const { return m_timer != Scheduler::kNoTimer; }

    void initData();
    void startTimer(int seconds);
    void stopTimer();
    void AddBarChartValues(const SensorData &sensor);
    void setAllRanges(qint64 id, double min, double max);
    void setGaugeMinMax(qint64 id, double min, double max);
    void setPictographRange(qint64 id, double min, double max);
    void setBarChartMin(double min);
    void setBarChartMax(double max);
    // Fills itemsOrder and the default rows once; see defaultShowOrder.
    void initItemsOrder();
    // The default rows for the sensor list in force: the positions of light
    // (54), sound (21) and ambient temperature (30) when all three are there,
    // otherwise every sensor that has a pictograph range. Until the user adds,
    // removes or moves a row, the rows follow a new sensor list.
    static QList<int> defaultShowOrder(const QList<SensorData> &sensors);
    // The ranges initData starts from, one per sensor that has pictographs.
    static QList<PictographRange> defaultPictographRanges();
    void addItemsShowOrder(int position);
    void removeItemsShowOrder(int position);
    void setItemsShowOrder(int from, int to);
    void setSelectedSensor(qint64 id, int slot);
    void setSelectedGauge(const QString &type, int slot);
    void setNumbersOfGaugesToDisplay(int n);
    void setBarChartSpeed(int seconds);
    void removeAllBarChartValues();
    void setBarChartSelectedSensor(qint64 id);
    void setActiveDisplay(const QString &kind);
    // Replaces the held bar values (the unit cascade converts them).
    void setBarChartValues(const QList<double> &values);

signals:
    void changed();
    void dataChanged();
    void itemsOrderChanged();

private:
    QCoro::Task<> tick();
    // Tells the observers of data when an operation changed it.
    void emitIfChanged(const SensingData &before);
    // The default rows for a new, non-empty sensor list, while the user has not changed them.
    void followSensors();

    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    QString m_activeDisplay = QStringLiteral("Gauges");
    QList<int> m_itemsOrder;
    QList<int> m_itemsShowOrder;
    // The rows are still the defaults: no add, remove or move since initItemsOrder.
    bool m_defaultRows = false;
    int m_numbersOfGaugesToDisplay = 4;
    SensingData m_data;
};

// The static part of the sensing page that the transports use.
class SensingView {
public:
    // With no device and no sensor list: the 12 placeholder sensors, so the
    // pages show a full set with placeholder values.
    static void setDefault();
};

} // namespace brenlow
