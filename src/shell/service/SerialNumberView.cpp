/*
 * Shows the connected unit's type and serial number and writes a new ten-digit serial number to
 * it. flash() subscribes to the serial-number event and then sends the frame; the event arrives in
 * onSnNumber(), which, if the unit reports the number asked for, writes it to the SerialSnLog and
 * moves the field on to the next one. loadLast() works out the next number from the same log.
 * While the page is open it keeps a flag raised in SerialNumberController, and device changes
 * refresh the two read-only fields through a queued rebuild().
 */
#include "SerialNumberView.h"

#include "ManagementCommands.h"
#include "SerialSnLog.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/service/SerialNumberController.h"
#include "protocol/SenderParser.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/FocusRing.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// flash() needs both the present and the new serial number at exactly this length.
constexpr int kSerialLength = 10;

QLineEdit *addField(QVBoxLayout *layout, QWidget *card, const QString &key, const QString &name)
{
    const QString label = translate(key);
    auto *caption = new QLabel(label, card);
    caption->setStyleSheet(QStringLiteral("color: #555555; font-size: 14px;"));
    auto *field = new QLineEdit(card);
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setMinimumHeight(44);
    field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 18px; padding: 0 8px; border: 1px solid #9E9E9E; "
                                        "border-radius: 4px; } QLineEdit:read-only { background: #F5F5F5; }"));
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    layout->addSpacing(12);
    return field;
}

QPushButton *addButton(QHBoxLayout *layout, QWidget *card, const QString &key, const QString &name)
{
    const QString label = translate(key);
    auto *button = new FocusRingButton(label, 6, card);
    button->setObjectName(name);
    button->setAccessibleName(label);
    // 180 × 80 each; three side by side shrink to the card's inner width.
    button->setMaximumWidth(180);
    button->setFixedHeight(80);
    // Expanding shares the row evenly: the 460 wide card less two margins of 20 and two gaps of 10
    // leaves 400, about 133 for each of the three buttons.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button);
    return button;
}

void setPageOpen(bool open)
{
    if (auto *controller = Registry::find<SerialNumberController>())
        controller->setIsSerialNumberView(open);
}

} // namespace

SerialNumberView::SerialNumberView(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("SerialNumberView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The flag first, so the header's first build already shows the page title
    // and only the USB button.
    setPageOpen(true);
    m_header = new HeaderUsbBluetooth(0, 35, this);
    outer->addWidget(m_header);

    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("SerialNumberCard"));
    card->setFixedSize(460, 460);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#SerialNumberCard { background: white; border-radius: 8px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 50));
    card->setGraphicsEffect(shadow);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignCenter);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 24, 20, 20);
    layout->setSpacing(6);
    m_unit = addField(layout, card, QStringLiteral("Detected_unit"), QStringLiteral("DetectedUnit"));
    m_unit->setReadOnly(true);
    m_hardware = addField(layout, card, QStringLiteral("Hardware_S/N"), QStringLiteral("HardwareSn"));
    m_hardware->setReadOnly(true);
    m_hardware->setMaxLength(kSerialLength);
    m_newSn = addField(layout, card, QStringLiteral("New_S/N"), QStringLiteral("NewSn"));
    m_newSn->setPlaceholderText(translate(QStringLiteral("Enter_a_New_S/N_")));
    m_newSn->setMaxLength(kSerialLength);
    // Accepts short and empty text so that the user can type and clear; the exact length is
    // checked in flash().
    m_newSn->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_newSn));
    layout->addStretch(1);
    m_logError = new QLabel(card);
    m_logError->setObjectName(QStringLiteral("SerialSnLogError"));
    m_logError->setWordWrap(true);
    m_logError->setStyleSheet(QStringLiteral("color: #C62828;"));
    m_logError->hide();
    layout->addWidget(m_logError);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    layout->addLayout(buttons);
    m_loadLast = addButton(buttons, card, QStringLiteral("Load_last"), QStringLiteral("LoadLast"));
    m_read = addButton(buttons, card, QStringLiteral("Read"), QStringLiteral("Read"));
    m_flash = addButton(buttons, card, QStringLiteral("Flash"), QStringLiteral("Flash"));
    m_flash->setStyleSheet(QStringLiteral("QPushButton { background: black; color: white; border-radius: 6px; "
                                          "font-size: 18px; font-weight: 600; }"));
    connect(m_loadLast, &QPushButton::clicked, this, &SerialNumberView::loadLast);
    connect(m_read, &QPushButton::clicked, this, &SerialNumberView::read);
    connect(m_flash, &QPushButton::clicked, this, &SerialNumberView::flash);

    if (auto *device = Registry::find<DeviceController>())
        connect(device, &DeviceController::changed, this, &SerialNumberView::scheduleRebuild);
    // Connected straight to updateBorders(), since only the two button borders depend on this
    // flag.
    if (auto *dataLogging = Registry::find<DataLoggingController>())
        connect(dataLogging, &DataLoggingController::isOnDownloadingChanged, this, &SerialNumberView::updateBorders);

    // Opening reads the log, creating it when missing.
    SerialSnLog log(documents());
    if (!log.readFileData())
        showLogError(log.error());
    // The page is not visible yet, so this call fills the fields without touching the open flag,
    // which was set above.
    rebuild();
}

SerialNumberView::~SerialNumberView()
{
    // The handler captures this, so it must be gone before the page is; a flash still waiting for
    // its reply is no longer followed.
    MyApp::to().snNumberEventHandler.remove(m_subscription);
    setPageOpen(false);
}

QString SerialNumberView::documents() const
{
    auto *locations = Registry::find<Locations>();
    return locations ? locations->documents() : QString();
}

void SerialNumberView::scheduleRebuild()
{
    m_rebuild.request();
}

void SerialNumberView::rebuild()
{
    // A rebuild still queued when the router closes the page must not mark it
    // open again until it is deleted: status replies would keep skipping the
    // settings the landing page mirrors.
    if (isVisible())
        setPageOpen(true);
    if (auto *device = Registry::find<DeviceController>()) {
        m_unit->setText(device->devType());
        m_hardware->setText(device->snNumber());
    }
    updateBorders();
}

void SerialNumberView::updateBorders()
{
    auto *dataLogging = Registry::find<DataLoggingController>();
    // Without a controller the page counts as not downloading. The flag changes only the border
    // colour, grey or black; the buttons are not disabled here.
    const bool downloading = dataLogging && dataLogging->isOnDownloading();
    const QString style = QStringLiteral("QPushButton { background: white; color: black; border: 2px solid %1; "
                                         "border-radius: 6px; font-size: 18px; font-weight: 600; }")
                              .arg(downloading ? QStringLiteral("#9E9E9E") : QStringLiteral("black"));
    // A new style sheet replaces the button's earlier one whole, so the full rule is set again
    // even for a change of colour.
    m_loadLast->setStyleSheet(style);
    m_read->setStyleSheet(style);
}

void SerialNumberView::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Raises the flag again when the page is shown after a hide had lowered it.
    setPageOpen(true);
}

// A spontaneous event comes from the window system, for example when the window is minimised; the
// page is still open then and keeps its flag.
void SerialNumberView::hideEvent(QHideEvent *event)
{
    Page::hideEvent(event);
    // Closing the page (the router hides it before it goes).
    if (!event->spontaneous())
        setPageOpen(false);
}

void SerialNumberView::read()
{
    // Copies the number the controller already holds; no frame is sent to the unit.
    if (auto *device = Registry::find<DeviceController>())
        m_hardware->setText(device->snNumber());
}

void SerialNumberView::loadLast()
{
    SerialSnLog log(documents());
    const auto last = log.getLastDataFromFile();
    // After a last entry of 1023010009 the field gets 1023010010. On failure the field keeps its
    // text and the log's error is shown.
    if (last) {
        m_newSn->setText(QString::number(*last + 1));
        showLogError(QString());
    } else {
        showLogError(log.error());
    }
}

// True from the send in flash() until the first serial-number event, whatever number that event
// brings.
bool SerialNumberView::isFlashPending() const { return MyApp::to().snNumberEventHandler.isSubscribed(m_subscription); }

void SerialNumberView::flash()
{
    const QString newSn = m_newSn->text();
    // The hardware field must hold a full number too, so nothing is flashed before a unit has
    // reported its own.
    if (m_hardware->text().size() != kSerialLength || newSn.size() != kSerialLength)
        return;
    // Each pair of decimal digits of the last eight travels as one byte.
    const QString text = QStringLiteral("47149B") + newSn.mid(2);
    // For 1023010009 the text is 47149B23010009, seven bytes; the leading 10 is not sent.
    const auto cs = SenderParser::checksumOfHex(text);
    if (!cs)
        return;
    // A second flash before the reply replaces the first subscription; with both alive, one event
    // would call onSnNumber() twice.
    MyApp::to().snNumberEventHandler.remove(m_subscription);
    // Subscribed before the write, so that even a quick reply finds the handler in place.
    m_subscription = MyApp::to().snNumberEventHandler.subscribe([this](const SnNumberArgs &args) { onSnNumber(args); });
    const QString frame = text + *cs;
    qCDebug(lcService).noquote() << "Set Fennick SN Started: " + frame;
    Helpers::writeValue(frame);
}

void SerialNumberView::onSnNumber(const SnNumberArgs &args)
{
    // Only the first event after a flash counts.
    MyApp::to().snNumberEventHandler.remove(m_subscription);
    const QString newSn = m_newSn->text();
    // When the unit reports another number, the field and the log stay as they are, and the same
    // number can be flashed again.
    if (args.snNumber != newSn)
        return;
    // Ten digits can exceed 32 bits: 9999999999 is above 4294967295.
    const qint64 number = newSn.toLongLong();
    SerialSnLog log(documents());
    if (log.writeSNNumberToFile(number))
        showLogError(QString());
    else
        showLogError(log.error() + QStringLiteral(" ") + translate(QStringLiteral("%1_is_not_in_the_log.")).arg(newSn));
    // The field moves on even when the log write failed, since the unit already reports the
    // number: 1023010009 becomes 1023010010.
    m_newSn->setText(QString::number(number + 1));
}

void SerialNumberView::showLogError(const QString &error)
{
    // An empty error clears and hides the label, which is how a later success removes an old
    // message.
    m_logError->setText(error);
    m_logError->setVisible(!error.isEmpty());
}

} // namespace brenlow
