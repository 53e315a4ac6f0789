#pragma once

#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace brenlow {

class BarChart;
class GridBox;
class RecordingSubToolbar;
class SensorChooserButton;

// The page's "Bars" view: the column chart (with the table of samples on its
// left, one third of the width, while split) over its sub-toolbar: the
// display-sensor button and the set-up, record and stop buttons.
class BarChartBox : public QWidget {
    Q_OBJECT
public:
    explicit BarChartBox(QWidget *parent = nullptr);
    ~BarChartBox() override;

    // The display-sensor popup's size for k run sensors and a language.
    struct PopupSize {
        double height;
        QPointF offset;
        double additionalWidth;
        double columnWidth;
    };
    static PopupSize popupSize(int sensors, const QString &language);
    // The popup's entry text of a run id (" (n)" for a joined column).
    static QString popupEntryName(qint64 id);

    BarChart *getBarWidget() const { return m_chart; }
    GridBox *sideTable() const { return m_side; }
    RecordingSubToolbar *subToolbar() const { return m_subToolbar; }
    QAbstractButton *displaySensorButton() const;
    void getCustomBarDisplaySensorPopup(QWidget *anchor);
    CustomPointedPopup2 *sensorPopup() const { return m_popup; }
    QWidget *sensorPopupContent() const { return m_popupContent; }

    // Builds now (tests; the page rebuilds on the next turn).
    void rebuild();

private:
    void _showSubToolbar();

    BarChart *m_chart = nullptr;
    GridBox *m_side = nullptr;
    QHBoxLayout *m_row = nullptr;
    RecordingSubToolbar *m_subToolbar = nullptr;
    SensorChooserButton *m_sensorButton = nullptr;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_popupContent;
    // Behind another view of the page the box is only marked stale (live
    // samples change it a hundred times a second) and built when shown again.
    bool event(QEvent *event) override;
    bool m_stale = false;
    CoalescedCall m_rebuild{this, [this] {
        if (isVisibleTo(window()))
            rebuild();
        else
            m_stale = true;
    }};
};

} // namespace brenlow
