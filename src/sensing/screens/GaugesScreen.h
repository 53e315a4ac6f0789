#pragma once

#include "GaugeStyles.h"

#include "protocol/SensorData.h"
#include "sensing/SensingController.h"
#include "SensingScreenParts.h"
#include "shell/widgets/CoalescedCall.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace brenlow {

class IconButtonWidget;


// One gauge card: the slot's sensor icon and its gauge style on a rounded
// card; the whole card opens the slot's settings dialog.
class GaugeDisplayWidget : public QWidget {
    Q_OBJECT
public:
    // The settings dialog's working copy.
    struct DialogData {
        qint64 id = 0;
        QString type;
        double min = 0;
        double max = 0;
        bool operator==(const DialogData &) const = default;
    };

    static inline const QColor kCardColor{QStringLiteral("#F3F3F3")};

    GaugeDisplayWidget(GaugeDisplay gaugeDisplay, SensorData sensorData, double min, double max, int index,
                       GaugeLayout layout, QWidget *parent = nullptr);

    // New values for the card: the style is kept (and moves) when it is the same.
    void setValues(const GaugeDisplay &gaugeDisplay, const SensorData &sensorData, double min, double max,
                   const GaugeLayout &layout);

    const GaugeDisplay &gaugeDisplay() const { return m_gaugeDisplay; }
    const SensorData &sensorData() const { return m_sensorData; }
    int index() const { return m_index; }
    GaugeStyle *gauge() const { return m_gauge; }
    // What the card's style shows for the current values.
    GaugeInputs gaugeInputs() const;

    // Opens the settings dialog with a working copy of the slot.
    SensingModal *showDialog();
    const DialogData &dialogData() const { return m_dialogData; }
    SensingModal *dialog() const { return m_dialog; }
    // The dialog's steps, as its controls run them.
    void chooseSensor(qint64 id);
    void chooseType(const QString &type);
    void chooseRange(int min, int max);
    void applyDialog();
    void closeDialog();
    // The sensors the dialog offers, fixed when it opened.
    const QList<qint64> &dialogSensors() const { return m_dialogSensors; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Space and Return open the settings as a click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeChildren();
    void rebuildDialog();

    GaugeDisplay m_gaugeDisplay;
    SensorData m_sensorData;
    double m_min;
    double m_max;
    int m_index;
    GaugeLayout m_layout;
    QLabel *m_icon = nullptr;
    GaugeStyle *m_gauge = nullptr;
    DialogData m_dialogData;
    QList<qint64> m_dialogSensors;
    QPointer<SensingModal> m_dialog;
};

// The gauges page: one to four gauge cards over the four count buttons.
class GaugesScreen : public QWidget {
    Q_OBJECT
public:
    explicit GaugesScreen(QWidget *parent = nullptr);

    // Columns and cell height of the grid for a number of gauges and the
    // screen's height.
    static int columns(int shown);
    static double cellHeight(int shown, double screenHeight);

    const QList<GaugeDisplayWidget *> &cards() const { return m_cards; }
    const QList<IconButtonWidget *> &countButtons() const { return m_countButtons; }
    // The assets of the count buttons for the number shown now.
    static QString countButtonAsset(int n, int shown);

public slots:
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();
    void buildCountButtons();

    CoalescedCall m_refresh{this, [this] { refresh(); }};
    QWidget *m_summary = nullptr;
    QWidget *m_grid = nullptr;
    QWidget *m_dots = nullptr;
    QList<GaugeDisplayWidget *> m_cards;
    QList<IconButtonWidget *> m_countButtons;
    int m_dotsFor = 0;
};

} // namespace brenlow
