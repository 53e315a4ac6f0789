#pragma once

#include "ToolDialogCard.h"

class QLabel;
class QVBoxLayout;

namespace brenlow {

class FocusLineEdit;

// The y-range dialog of the line chart (RangeLineModal) or of the column chart
// (RangeBarModal): minimum and maximum fields bounded by the sensor's limits,
// the Auto-scale switch and Apply. Nothing reaches the controller before Apply;
// the texts and the switch live until the dialog closes.
class RangeDialog : public ToolDialogCard {
    Q_OBJECT
public:
    enum class Chart { Line, Bar };
    static inline const QSize kSize{430, 320};
    static inline const QColor kAutoScaleOn{QStringLiteral("#569FA8")};

    RangeDialog(Chart chart, qint64 sensorId, QWidget *parent = nullptr);
    ~RangeDialog() override;

    FocusLineEdit *minField() const { return m_min; }
    FocusLineEdit *maxField() const { return m_max; }
    QWidget *autoScale() const { return m_autoScale; }
    QAbstractButton *applyButton() const { return m_apply; }
    bool isCalculateRange() const { return m_isCalculateRange; }

    void toggleAutoScale();
    void apply();

private:
    FocusLineEdit *makeField(const QString &objectName, const QString &labelKey, const QString &hintKey,
                             double initial, QVBoxLayout *layout);
    void focusRule(FocusLineEdit *field, bool gained);
    void paintAutoScale();

    Chart m_chart;
    qint64 m_sensorId;
    bool m_isCalculateRange;
    FocusLineEdit *m_min;
    FocusLineEdit *m_max;
    QWidget *m_autoScale;
    QLabel *m_autoScaleLabel;
    QAbstractButton *m_apply;
};

class RangeLineModal : public RangeDialog {
    Q_OBJECT
public:
    explicit RangeLineModal(qint64 sensorId, QWidget *parent = nullptr) : RangeDialog(Chart::Line, sensorId, parent) {}
};

class RangeBarModal : public RangeDialog {
    Q_OBJECT
public:
    explicit RangeBarModal(qint64 sensorId, QWidget *parent = nullptr) : RangeDialog(Chart::Bar, sensorId, parent) {}
};

} // namespace brenlow
