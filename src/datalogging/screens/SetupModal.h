#pragma once

#include "ModalFrame.h"

#include "shell/widgets/CoalescedCall.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace brenlow {

class Dropdown;

// The content of the recording set-up dialog: one tile per connected sensor of
// the kinds it knows, then the rate and samples drop-downs and "Apply". It
// shows RecordingSetup::shown(), the set-up that Record sends. Every choice is
// stored in the device store and sent at once with the set-up command; "Apply"
// only closes.
class SetupBox : public QWidget {
    Q_OBJECT
public:
    explicit SetupBox(QWidget *parent = nullptr);

    void _showSensorsData();
    void _onCheckBoxChanged(qint64 id, bool add);
    // The rate of that code, when the list offers it.
    void _selectedSamplingRate(const QString &code);
    void _selectedNumberOfSamples(const QString &text);

    Dropdown *rateDropdown() const { return m_rate; }
    Dropdown *samplesDropdown() const { return m_samples; }
    QWidget *tilesArea() const { return m_tiles; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildDropdowns();
    // Makes the shown set-up the store's (with the choice just made) and sends it.
    static void sendSetup();
    // The drop-downs' line ends where the tile rows end: their end room, and
    // the tiles' scroll bar while it shows.
    void alignChoicesWithTiles();

    QScrollArea *m_scroll = nullptr;
    QWidget *m_tiles = nullptr;
    QVBoxLayout *m_tileRows = nullptr;
    QHBoxLayout *m_choices = nullptr;
    QWidget *m_rateColumn = nullptr;
    QWidget *m_samplesColumn = nullptr;
    Dropdown *m_rate = nullptr;
    Dropdown *m_samples = nullptr;
    QStringList m_rateTexts;
    QStringList m_rateCodes;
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
