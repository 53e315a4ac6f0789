#pragma once

#include "ModalFrame.h"

#include "shell/widgets/CoalescedCall.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace brenlow {

class Dropdown;

// The content of the recording set-up dialog: one tile per connected sensor of
// the kinds it knows, then the rate and samples drop-downs and "Apply". Every
// choice is stored in the device store and sent at once with the set-up
// command; "Apply" only closes.
class SetupBox : public QWidget {
    Q_OBJECT
public:
    explicit SetupBox(QWidget *parent = nullptr);

    // The tile order: the device's ids with the entries at 4 and 9, then 10
    // and 11, then 6 and 11 swapped (each swap only where both exist).
    static QList<qint64> tileOrder(const QList<qint64> &sensorsId);
    static bool hasTile(qint64 id);
    static bool isPaired(qint64 id);
    // The rows of tiles: a paired id shares its row with the id after it; a
    // paired id in the last place fills its row alone.
    static QList<QList<qint64>> tileRows(const QList<qint64> &sensorsId);
    // The run as the dialog sends it: the ids of `run` that have a tile among
    // the device's sensors, in their order. A sensor without a tile (the
    // device's own set-up may record every sensor, the microphone among them)
    // cannot be seen or switched off here, so it leaves the run with the
    // user's first choice.
    static QList<qint64> choosableRun(const QList<qint64> &run, const QList<qint64> &sensorsId);

    void _showSensorsData();
    void _onCheckBoxChanged(qint64 id, bool add);
    void _selectedSamplingRate(const QString &label);
    void _selectedNumberOfSamples(const QString &text);

    Dropdown *rateDropdown() const { return m_rate; }
    Dropdown *samplesDropdown() const { return m_samples; }
    QWidget *tilesArea() const { return m_tiles; }

private:
    void rebuild();
    void rebuildDropdowns();
    // Sends the run, rate and samples of the device store (choosableRun first).
    static void sendSetup();

    QWidget *m_tiles = nullptr;
    QVBoxLayout *m_tileRows = nullptr;
    QWidget *m_rateColumn = nullptr;
    QWidget *m_samplesColumn = nullptr;
    Dropdown *m_rate = nullptr;
    Dropdown *m_samples = nullptr;
    QStringList m_rateItems;
    QString m_rateSelected;
    QString m_samplesSelected;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

// The recording set-up dialog: "Choose_sensor" over the set-up content,
// min(0.95 × width, 580) × min(0.9 × height, 700).
class SetupModal : public ModalFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 580;
    static constexpr int kMaxHeight = 700;
    explicit SetupModal(QWidget *parent = nullptr);
    SetupBox *box() const { return m_box; }

private:
    SetupBox *m_box;
};

} // namespace brenlow
