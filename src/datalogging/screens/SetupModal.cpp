/*
 * Builds the set-up dialog's content: tiles that take sensors into the run or out of it, the rate
 * and samples lists, and a button that closes the dialog. A choice is first stored in
 * DeviceController and then sent at once by sendSetup, so Apply has nothing left to send. The
 * handlers do not touch the widgets: the device's signals ask for a rebuild, which reads
 * RecordingSetup::shown() afresh, so the dialog follows the stored state and not the click.
 */
#include "SetupModal.h"

#include "Dropdown.h"
#include "ModalFrame.h"

#include "datalogging/model/DataLoggingController.h"
#include "datalogging/model/RecordingSetup.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// One sensor tile: a pill 50 high, outlined when the sensor is in the run,
// the sensor's icon and its display name.
class SensorTile : public QWidget {
public:
    SensorTile(qint64 id, bool inRun, QWidget *parent) : QWidget(parent), m_id(id), m_inRun(inRun)
    {
        setFixedHeight(50);
        setMinimumWidth(120);
        setCursor(Qt::PointingHandCursor);
        // Read once, which is enough because a rebuild makes new tiles.
        m_name = Sensors::getSensorDisplayName(id);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = m_inRun ? 2 : 1;
        // Moved in by half the pen so that the stroke is not cut at the widget's edge: 1 px a side
        // for a sensor in the run, half a pixel for the others.
        const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        QPainterPath pill;
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(QPen(QColor(m_inRun ? QStringLiteral("#569FA8") : QStringLiteral("#E0E0E0")), pen));
        p.setBrush(Qt::NoBrush);
        p.drawPath(pill);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Painting is not mirrored by Qt, so the right to left places are worked out here. The
        // icon keeps 10 px to the start side: in a tile 200 wide it covers 10 to 40, or 160 to 190
        // right to left.
        const QRectF icon(rtl ? width() - 40 : 10, (height() - 30) / 2.0, 30, 30);
        const QPixmap pm = renderSvg(Helpers::getIconStrBySensorId(m_id), icon.size(), QColor(), devicePixelRatioF());
        p.drawPixmap(icon, pm, pm.rect());
        QFont f = font();
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(Qt::black);
        // The text keeps 50 px to the start side and 14 to the end: a tile 200 wide gives it 136
        // px, from 50 to 186, or from 14 to 150 right to left. A longer name is elided.
        const QRectF text = rtl ? QRectF(14, 0, width() - 64, height()) : QRectF(50, 0, width() - 64, height());
        p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetrics(f).elidedText(m_name, Qt::ElideRight, int(text.width())));
    }

private:
    qint64 m_id;
    bool m_inRun;
    QString m_name;
};

// The room at the end side of each tile row.
constexpr int kRowEndRoom = 20;

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: black; font-size: 16px; font-weight: bold;"));
    return label;
}

} // namespace

// Callers change the device's state first and call this last. The command takes no arguments, so
// the choice has to be stored, and the shown set-up adopted, before it goes out.
void SetupBox::sendSetup()
{
    RecordingSetup::adopt(RecordingSetup::shown());
    DataLoggingController::to().callSetupCommand();
}

SetupBox::SetupBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SetupBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("SetupTilesScroll"));
    // No stop of its own: Tab goes to its controls, each scrolled into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The tiles follow the viewport's width, so they need no horizontal bar, and they get narrower
    // when the vertical one appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("SetupTiles"));
    m_tiles->setStyleSheet(QStringLiteral("#SetupTiles { background: white; }"));
    m_tileRows = new QVBoxLayout(m_tiles);
    m_tileRows->setContentsMargins(0, 0, 0, 0);
    m_tileRows->setSpacing(0);
    scroll->setWidget(m_tiles);
    column->addWidget(scroll, 1);
    column->addSpacing(10);

    auto *choices = new QHBoxLayout;
    m_choices = choices;
    choices->setSpacing(10);
    m_rateColumn = new QWidget(this);
    auto *rate = new QVBoxLayout(m_rateColumn);
    rate->setContentsMargins(0, 0, 0, 0);
    rate->setSpacing(5);
    rate->addWidget(boldLabel(translate(QStringLiteral("Rate")), m_rateColumn));
    m_samplesColumn = new QWidget(this);
    auto *samples = new QVBoxLayout(m_samplesColumn);
    samples->setContentsMargins(0, 0, 0, 0);
    samples->setSpacing(5);
    samples->addWidget(boldLabel(translate(QStringLiteral("Samples")), m_samplesColumn));
    choices->addWidget(m_rateColumn);
    choices->addStretch(1);
    choices->addWidget(m_samplesColumn);
    column->addLayout(choices);
    column->addSpacing(40);
    // The vertical bar takes width from the tiles but not from the lists below, so its coming and
    // going is watched to keep their end edges in line.
    scroll->verticalScrollBar()->installEventFilter(this);
    // The filter sees later events only, so the first alignment is made by hand.
    alignChoicesWithTiles();

    auto *apply = new FocusRingButton(translate(QStringLiteral("Apply")), 25, this);
    apply->setObjectName(QStringLiteral("SetupApply"));
    apply->setAccessibleName(translate(QStringLiteral("Apply")));
    apply->setFixedHeight(50);
    apply->setMaximumWidth(500);
    apply->setMinimumWidth(200);
    apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    apply->setCursor(Qt::PointingHandCursor);
    apply->setStyleSheet(QStringLiteral(
        "QPushButton { background: black; color: white; border: none; border-radius: 25px; font-size: 16px;"
        " font-weight: bold; } QPushButton:pressed { background: #333333; }"));
    // Every choice was sent when it was made.
    connect(apply, &QPushButton::clicked, this, [] { DataLoggingController::to().setShowSetupModal(false); });
    auto *applyRow = new QHBoxLayout;
    // The button takes the width first, up to its 500, and the two empty ends share what is left,
    // which keeps it in the middle.
    applyRow->addStretch(0);
    applyRow->addWidget(apply, 1);
    applyRow->addStretch(0);
    column->addLayout(applyRow);

    // Asked for and not run directly, since rebuild() deletes the tiles and can delete the lists,
    // and it is their own handlers that change the device.
    auto request = [this] { m_rebuild.request(); };
    auto &device = DeviceController::to();
    connect(&device, &DeviceController::changed, this, request);
    connect(&device, &DeviceController::sensorsIdChanged, this, request);
    connect(&device, &DeviceController::sensorsDataChanged, this, request);
    connect(&device, &DeviceController::onlineSensorsIdChanged, this, request);
    // A part of the set-up the experiment does not give is the device's own.
    connect(&device, &DeviceController::deviceStatusChanged, this, request);
    rebuild();
}

void SetupBox::rebuild()
{
    _showSensorsData();
    rebuildDropdowns();
}

void SetupBox::_showSensorsData()
{
    // Layouts own their items but not the widgets in them, so a row's widgets are deleted one by
    // one before the row itself. The stretch at the end has neither a layout nor a widget, and
    // deleting its null widget does nothing.
    while (QLayoutItem *item = m_tileRows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *tile = row->takeAt(0)) {
                delete tile->widget();
                delete tile;
            }
        }
        delete item->widget();
        delete item;
    }
    const auto &device = DeviceController::to();
    const QList<qint64> run = RecordingSetup::shown().run;
    const bool rtl = Helpers::getTextDirection() == Qt::RightToLeft;
    for (const QList<qint64> &ids : RecordingSetup::tileRows(device.sensorsId())) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // 20 px at the row's end side.
        row->setContentsMargins(rtl ? kRowEndRoom : 0, 0, rtl ? 0 : kRowEndRoom, 10);
        for (qint64 id : ids) {
            const bool inRun = run.contains(id);
            auto *tile = new SensorTile(id, inRun, m_tiles);
            auto *well = new A11yInkWell(Sensors::getSensorDisplayName(id), tile, [this, id] {
                // Whether to add or remove is decided at the click from the device's list at that
                // moment, not from inRun, which dates from when the tile was made.
                _onCheckBoxChanged(id, !DeviceController::to().onlineSensorsId().contains(id));
            }, {}, m_tiles);
            well->setObjectName(QStringLiteral("SetupTile%1").arg(id));
            // The keyboard's ring follows the pill.
            well->setFocusRingShape(tile->height() / 2.0, 0);
            // Equal stretch shares the row evenly among its tiles, so a tile alone in its row
            // fills it.
            row->addWidget(well, 1);
        }
        m_tileRows->addLayout(row);
    }
    m_tileRows->addStretch(1);
}

bool SetupBox::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        alignChoicesWithTiles();
    // The event is only watched and passed on, so the bar still handles it.
    return QWidget::eventFilter(watched, event);
}

void SetupBox::alignChoicesWithTiles()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // isVisibleTo tells whether the bar shows within the scroll area even while the dialog itself
    // is still hidden. A bar 12 px wide makes the end margin 32, no bar leaves it at 20.
    const int end = kRowEndRoom + (bar->isVisibleTo(m_scroll) ? bar->width() : 0);
    // Margins are physical: the end side is the left one right to left.
    const bool rtl = Helpers::getTextDirection() == Qt::RightToLeft;
    m_choices->setContentsMargins(rtl ? end : 0, 0, rtl ? 0 : end, 0);
}

void SetupBox::rebuildDropdowns()
{
    const RecordingSetup::Setup setup = RecordingSetup::shown();
    QStringList rateTexts, rateCodes;
    for (const Rate &rate : Helpers::getRateList()) {
        rateTexts.append(rate.str);
        rateCodes.append(rate.code);
    }
    // Chosen by code: the label of a rate set in another language is another text.
    const QString rateSelected = setup.rate.code;
    const QString samplesSelected = QString::number(setup.samples);
    // Rebuilds are asked for by many device signals, and remaking an unchanged list would close it
    // or take the focus from it under the user's hand. The first call finds no list yet and goes
    // on.
    if (m_rate && rateTexts == m_rateTexts && rateCodes == m_rateCodes && rateSelected == m_rateSelected &&
        samplesSelected == m_samplesSelected)
        return;
    m_rateTexts = rateTexts;
    m_rateCodes = rateCodes;
    m_rateSelected = rateSelected;
    m_samplesSelected = samplesSelected;
    // Deleting a list also takes it out of its column's layout, so the new one lands in the same
    // place under the label.
    delete m_rate;
    delete m_samples;
    m_rate = new Dropdown(rateTexts, rateCodes, translate(QStringLiteral("Select rate")), rateSelected,
                          [this](const QString &code) { _selectedSamplingRate(code); }, m_rateColumn);
    m_rate->setObjectName(QStringLiteral("SetupRate"));
    // No rate the list offers: Record records nothing until one is chosen, so
    // the field that wants it says so where the user looks.
    m_rate->setMarked(m_rate->currentIndex() < 0);
    m_rateColumn->layout()->addWidget(m_rate);
    // The hint of the samples list is shown as it is in every language.
    m_samples = new Dropdown(Helpers::getNumberOfSamplesList(), QStringLiteral("Select Samples"), samplesSelected,
                             [this](const QString &text) { _selectedNumberOfSamples(text); }, m_samplesColumn);
    m_samples->setObjectName(QStringLiteral("SetupSamples"));
    m_samplesColumn->layout()->addWidget(m_samples);
}

void SetupBox::_onCheckBoxChanged(qint64 id, bool add)
{
    auto &device = DeviceController::to();
    bool known = false;
    for (const SensorData &entry : device.sensorsData())
        if (entry.ID == id) {
            known = true;
            break;
        }
    // A tile can outlast its sensor until the next rebuild. A click on it then changes nothing and
    // sends no command.
    if (!known)
        return;
    if (add)
        device.addOnlineSensorsId(id);
    else
        device.removeOnlineSensorsId(id);
    sendSetup();
}

void SetupBox::_selectedSamplingRate(const QString &code)
{
    // A code that has left the list since it was shown matches no rate, so nothing is stored or
    // sent.
    for (const Rate &rate : Helpers::getRateList())
        if (rate.code == code) {
            DeviceController::to().setOnlineRate(rate);
            sendSetup();
            return;
        }
}

void SetupBox::_selectedNumberOfSamples(const QString &text)
{
    // Only a whole number is stored and sent: "100" gives 100, while text that does not parse
    // leaves the count as it was.
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    if (!ok)
        return;
    DeviceController::to().setOnlineSamples(count);
    sendSetup();
}

// The box is created inside the call to the base constructor, before members can be set, so it is
// looked up afterwards. This relies on the frame having made it a descendant by then; otherwise
// m_box would be null.
SetupModal::SetupModal(QWidget *parent)
    : ModalFrame(QStringLiteral("SetupModal"), translate(QStringLiteral("Choose_sensor")), kMaxWidth, kMaxHeight,
                 new SetupBox, [] { DataLoggingController::to().setShowSetupModal(false); }, parent)
{
    m_box = findChild<SetupBox *>();
}

} // namespace brenlow
