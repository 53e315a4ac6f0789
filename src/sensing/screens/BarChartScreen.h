#pragma once

#include "protocol/SensorData.h"
#include "sensing/SensingController.h"
#include "SensingScreenParts.h"
#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QAbstractButton>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace brenlow {

class IconButtonWidget;


// One column of the sensing bar chart: its place (0 to 12) and its height in
// axis units.
struct BarChartData {
    double x = 0;
    double value = 0;
    bool operator==(const BarChartData &) const = default;
};

// The column chart of the last 13 values, with the value axis's tap area that
// opens the range dialog.
class SensingBarChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlaces = 13;
    static constexpr double kColumnWidth = 0.7;
    static constexpr double kCornerRadius = 50;
    static inline const QColor kGrid{QStringLiteral("#569FA8")};

    SensingBarChart(qint64 sensorId, const QString &unit, const QList<double> &values, double min, double max,
                    QWidget *parent = nullptr);
    // The chart's values in place of the ones it was built with.
    void setData(qint64 sensorId, const QString &unit, const QList<double> &values, double min, double max);

    double min() const { return m_min; }
    double max() const { return m_max; }
    const QString &unit() const { return m_unit; }
    qint64 sensorId() const { return m_sensorId; }
    const QList<BarChartData> &points() const { return m_points; }
    QString axisTitle() const;
    // Value-axis labels from min to max by the sensor's interval.
    QList<double> valueLabels() const;

    // A column's outline: square at the zero line, its two corners at the
    // value end rounded (the bottom ones below zero). Empty for no area.
    static QPainterPath columnPath(const QRectF &column, bool negative, double radius = kCornerRadius);
    // Width of the axis tap area: (L − 3) × 4 + 32, L the longer of min and max
    // written with one decimal.
    static double tapAreaWidth(double min, double max);
    QWidget *tapArea() const { return m_tapArea; }
    QRectF plotRect() const;
    // Where a column of the given place and value stands.
    QRectF columnRect(const BarChartData &point) const;

    // The range dialog and its steps.
    SensingModal *showRangeDialog();
    SensingModal *rangeDialog() const { return m_dialog; }
    double dialogMin() const { return m_dialogMin; }
    double dialogMax() const { return m_dialogMax; }
    void chooseRange(int min, int max);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildDialog();
    void readDialogRange();

    double m_min = 0;
    double m_max = 0;
    QString m_unit;
    qint64 m_sensorId = 0;
    QList<BarChartData> m_points;
    QWidget *m_tapArea = nullptr;
    double m_dialogMin = 0;
    double m_dialogMax = 0;
    QPointer<SensingModal> m_dialog;
};

// The chart panel over the sensor chooser and the play or stop button.
class SensingBarChartBox : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kPlay{QStringLiteral("#0a6d4e")};
    static inline const QColor kStop{QStringLiteral("#DD2121")};

    SensingBarChartBox(BarChartDisplay barChart, SensorData sensorData, double min, double max,
                       QWidget *parent = nullptr);
    ~SensingBarChartBox() override;
    void setValues(const BarChartDisplay &barChart, const SensorData &sensorData, double min, double max);

    SensingBarChart *chart() const { return m_chart; }
    QAbstractButton *chooserButton() const { return m_chooser; }
    IconButtonWidget *playStopButton() const { return m_playStop; }
    bool showsPlay() const { return m_barChart.speed == -1; }
    QString chooserText() const;

    // The sensor popup and its choice.
    void showSensorPopup();
    CustomPointedPopup2 *popup() const { return m_popup; }
    QList<qint64> popupSensors() const { return m_popupSensors; }
    void chooseSensor(qint64 id);

    static double popupAdditionalWidth(const QString &language) { return language == QLatin1String("ro") ? 120 : 96; }
    static double popupListWidth(const QString &language) { return language == QLatin1String("ro") ? 251 : 230; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildRow();
    void place();

    BarChartDisplay m_barChart;
    SensorData m_sensorData;
    SensingBarChart *m_chart;
    QAbstractButton *m_chooser = nullptr;
    IconButtonWidget *m_playStop = nullptr;
    bool m_rowForPlay = false;
    QPointer<CustomPointedPopup2> m_popup;
    QList<qint64> m_popupSensors;
};

// The "Bars" page of the sensing screen.
class BarChartScreen : public QWidget {
    Q_OBJECT
public:
    explicit BarChartScreen(QWidget *parent = nullptr);
    SensingBarChartBox *box() const { return m_box; }

public slots:
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CoalescedCall m_refresh{this, [this] { refresh(); }};
    SensingBarChartBox *m_box = nullptr;
};

} // namespace brenlow
