#pragma once

#include "SensingScreenParts.h"
#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace brenlow {

class IconButtonWidget;


// A strip of eleven pictures (scale values 0 to 10): those up to the rounded
// level drawn as they are, the others as faint white shapes.
class Pictograph : public QWidget {
    Q_OBJECT
public:
    Pictograph(double min, double max, double level, QString icon, double size, QWidget *parent = nullptr);
    void setLevel(double level);
    double level() const { return m_level; }
    // Pictures drawn full: 0 to the level rounded half away from zero; none
    // (-1) for a level below 0, which stands for no reading.
    int fullPictures() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_min;
    double m_max;
    double m_level;
    QString m_icon;
    double m_size;
};

// The "Pictographs" page: one row per shown sensor, reordered by dragging and
// removed by swiping or from the row menu, and a tile that adds a row.
class PictographScreen : public QWidget {
    Q_OBJECT
public:
    // The add/edit dialog's working copy.
    struct DialogData {
        qint64 id = 20;
        double min = 0;
        double max = 1000;
        int rangeIndex = 0;
        bool operator==(const DialogData &) const = default;
    };

    static constexpr double kRowHeight = 85;
    static constexpr double kRowSpacing = 10;

    explicit PictographScreen(QWidget *parent = nullptr);
    ~PictographScreen() override;

    // The fill level of a value on a range: 0 to 10; 0 for an empty range.
    static double level(double value, double min, double max);
    // A dragged row's place as the controller takes it: the reported place
    // less one when the row moves down.
    static int reorderTarget(int oldIndex, int reportedNewIndex);

    // The rows shown now: positions into the device's sensor list.
    QList<int> shownPositions() const;
    QList<QWidget *> rows() const;
    IconButtonWidget *addButton() const { return m_addButton; }
    bool addEnabled() const;

    // Row operations, as the gestures and the row menu run them.
    void dragRow(int oldIndex, int reportedNewIndex);
    void swipeRow(int rowIndex);
    void showRowMenu(int rowIndex);
    CustomPointedPopup2 *rowMenu() const { return m_menu; }
    void editRow(int rowIndex);
    void removeRow(int rowIndex);

    // The dialog: null when there is no sensor to offer.
    SensingModal *showDialog(const QString &mode = QStringLiteral("add"), qint64 currentSensorId = 0);
    SensingModal *dialog() const { return m_dialog; }
    const DialogData &dialogData() const { return m_dialogData; }
    const QList<qint64> &dialogCandidates() const { return m_candidates; }
    const QList<qint64> &dialogSensors() const { return m_dialogSensors; }
    void chooseSensor(qint64 id);
    void chooseRange(int min, int max);
    void applyDialog();
    void closeDialog();

public slots:
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRows();
    void rebuildDialog();
    int rangeIndexOf(qint64 id) const;

    CoalescedCall m_refresh{this, [this] { refresh(); }};
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QList<QWidget *> m_rows;
    QWidget *m_addTile = nullptr;
    IconButtonWidget *m_addButton = nullptr;
    QPointer<CustomPointedPopup2> m_menu;
    QPointer<SensingModal> m_dialog;
    DialogData m_dialogData;
    QString m_mode;
    qint64 m_currentSensorId = 0;
    QList<qint64> m_candidates;
    QList<qint64> m_dialogSensors;
    // The gesture under way on a row.
    QWidget *m_pressedRow = nullptr;
    QPoint m_pressPoint;
    enum class Gesture { None, Drag, Swipe } m_gesture = Gesture::None;
};

} // namespace brenlow
