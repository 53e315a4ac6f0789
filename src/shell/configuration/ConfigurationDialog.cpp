/*
 * Shows the settings panel over a dimmed page and edits a private copy of the values, m_data. A
 * changed setting goes to setData(), which stores the new copy and has refresh() redraw the rows
 * from it. apply() carries the copy to the LandingController, then to the settings file, then to a
 * connected device; closing without it drops the edits. The animations button, Restore defaults
 * and Clear all act at once instead of waiting for Apply. build() has to run before refresh(),
 * which uses the widgets and empty holders that build() makes.
 */
#include "ConfigurationDialog.h"

#include "shell/Router.h"
#include "shell/WindowControl.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/start/LandingStart.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/ScreenUtils.h"
#include "SettingControls.h"

#include "art/ArtController.h"
#include "control/ControlController.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/replies/Talvane.h"
#include "protocol/SenderParser.h"
#include "sensing/SensingController.h"
#include "settings/LandingController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/UnitLabelResolver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <exception>

namespace brenlow {

Q_LOGGING_CATEGORY(lcConfiguration, "brenlow.configuration")

using namespace settingControls;

namespace {

// Label colours of the device rows with and without a device. The disabled drop-downs in refresh()
// repeat the grey as a literal.
const QString kBlack = QStringLiteral("#242424");
const QString kGrey = QStringLiteral("#9E9E9E");

// A non-empty device id counts as a connection. It is asked for at each use and not stored, since
// the device can come or go while the dialog is open or apply() waits.
bool deviceConnected() { return !DeviceController::to().deviceId().isEmpty(); }

QString unitLabel(UnitKey key) { return UnitLabelResolver::label(key); }

} // namespace

// The header serves only as a gate: with a null or hidden one, or with no router registered, no
// dialog is built.
void ConfigurationDialog::showFor(QWidget *header)
{
    if (!header || !header->isVisible())
        return;
    auto *router = Registry::find<Router>();
    if (!router)
        return;
    router->pushDialog(new ConfigurationDialog);
}

// Estimates the width from the number of characters, with a factor per language code. A text of 16
// characters gets 192 pixels by default, 168 for "sk", "ro" or "da", and 272 for "el".
double ConfigurationDialog::restoreButtonWidth(const QString &text, const QString &code)
{
    double perChar = 12;
    if (code == QLatin1String("sk") || code == QLatin1String("ro") || code == QLatin1String("da"))
        perChar = 10.5;
    else if (code == QLatin1String("el"))
        perChar = 17;
    return text.size() * perChar;
}

ConfigurationDialog::ConfigurationDialog(QWidget *parent)
    : Page(parent), m_data(DialogData::fromController(LandingController::to())),
      m_version(titleVersion(QCoreApplication::applicationVersion()))
{
    setObjectName(QStringLiteral("ConfigurationDialog"));
    // The page below stays visible through the dimmed backdrop.
    setStyleSheet(QStringLiteral("#ConfigurationDialog { background: transparent; }"));
    // build() creates the widgets and refresh() puts the values of m_data into them, so the order
    // cannot be swapped.
    build();
    refresh();
    // The animations setting lives in the controller, not in m_data, so a change made here or
    // elsewhere comes back through this signal and redraws that one row. Unsaved edits in the
    // other rows stay.
    connect(&LandingController::to(), &LandingController::lottieAnimationsEnabledChanged, this,
            &ConfigurationDialog::refreshAnimationsRow);
}

// Runs once, from the constructor. It sets up the structure and the callbacks; the current values,
// the enabled states and the contents of the holder widgets are left to refresh().
void ConfigurationDialog::build()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ConfigurationPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#ConfigurationPanel { background: white; border-radius: 18px; }"));
    // A message shown while the dialog is open stands wholly in or out of its
    // box, off its title.
    m_panel->setProperty(MessageBar::kPanelProperty, true);
    // Set on the panel, the direction passes to its child widgets, so the rows mirror under a
    // right-to-left language.
    m_panel->setLayoutDirection(Helpers::getTextDirection());
    auto *scope = new A11yDialogFocusScope(nullptr, m_panel);
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);
    auto *column = new QVBoxLayout;
    // The cast is not checked at run time: it relies on the scope's own layout being a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(scope->layout())->addLayout(column);
    column->setContentsMargins(24, 18, 24, 22);
    column->setSpacing(14);

    // 1. Title and close button.
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(translate(QStringLiteral("BrenLow_setting")), m_panel);
    title->setObjectName(QStringLiteral("ConfigurationTitle"));
    markPanelTitle(title);
    QFont titleFont = title->font();
    titleFont.setPointSize(22);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(kBlack));
    titleRow->addWidget(title, 1);
    auto *closeButton = new A11yModalCloseButton([this] { close(); }, m_panel);
    closeButton->setObjectName(QStringLiteral("ConfigurationClose"));
    titleRow->addWidget(closeButton, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    // 2. Restore defaults and Clear all.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    const QString restoreText = translate(QStringLiteral("Restore_defaults"));
    auto *restore = new A11yElevatedButton(restoreText, [this] { restoreDefaults(); }, restoreText, m_panel);
    restore->setObjectName(QStringLiteral("ConfigurationRestore"));
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 17 characters at 10.5 make
    // 178.5, which becomes 179.
    restore->setFixedSize(int(restoreButtonWidth(restoreText, LandingController::to().language()) + 0.5), 50);
    restore->child()->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: black; border: 2px solid black; border-radius: 25px;"
        " font-size: 16px; font-weight: 600; outline: none; }"
        "QPushButton:hover { background: #F5F5F5; }"));
    // The same radius as in the style sheet, half of the 50-pixel height, which gives round ends.
    // The three numbers belong together.
    restore->button()->setCornerRadius(25);
    restore->child()->setMinimumSize(0, 50);
    actions->addWidget(restore);
    const QString clearText = translate(QStringLiteral("Clear_all"));
    auto *clear = new A11yElevatedButton(clearText, [this] { clearAll(); }, clearText, m_panel);
    clear->setObjectName(QStringLiteral("ConfigurationClearAll"));
    clear->setFixedSize(200, 50);
    clear->child()->setStyleSheet(QStringLiteral(
        "QPushButton { background: #E53935; color: white; border: none; border-radius: 25px; font-size: 16px;"
        " font-weight: 600; outline: none; }"
        "QPushButton:hover { background: #D32F2F; }"));
    clear->button()->setCornerRadius(25);
    clear->child()->setMinimumSize(0, 50);
    actions->addWidget(clear);
    actions->addStretch(1);
    column->addLayout(actions);

    // 3. The rows.
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setObjectName(QStringLiteral("ConfigurationRows"));
    // No stop of its own: Tab goes to its controls, each scrolled into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the width of the viewport, which is why the rows can do without a
    // horizontal scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, #ConfigurationRowsContent { background: white; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: #C4C4C4; border-radius: 4px; min-height: 40px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ConfigurationRowsContent"));
    m_rows = new QVBoxLayout(content);
    // Room for the scroll bar, on either side (it moves under right-to-left).
    m_rows->setContentsMargins(10, 4, 10, 4);
    m_rows->setSpacing(12);
    m_scroll->setWidget(content);

    // The list holds language names, and DialogData::language keeps the chosen name as well.
    // apply() turns it into a code when it needs one.
    const QStringList languages = HeaderUsbBluetooth::languagesList();
    QVariantList languageItems;
    for (const QString &name : languages)
        languageItems.append(name);
    DropdownControl::Options languageOptions;
    languageOptions.contentPadding = QMargins(0, 0, 10, 0);
    languageOptions.dropdownMaxHeight = 360;
    m_language = new DropdownControl(m_data.language, QStringLiteral("Select language"), languageItems,
                                     [this](const QVariant &chosen) {
                                         // Edits follow this pattern: copy m_data, change one
                                         // field, hand the copy to setData(). Writing to m_data
                                         // directly would leave the other widgets without a
                                         // redraw.
                                         DialogData d = m_data;
                                         d.language = chosen.toString();
                                         setData(d);
                                     },
                                     languageOptions, content);
    m_language->setObjectName(QStringLiteral("ConfigurationLanguage"));
    // The field takes the row's width, however long the longest name.
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_language->setMinimumContentsLength(8);
    // The row leaves the field narrower than a drop-down's usual menu: the
    // language names fit, so the menu sits under its field, as wide as it.
    m_language->view()->setMinimumWidth(0);
    m_language->setAccessibleName(translate(QStringLiteral("Language")));
    addRow("Language", QStringLiteral("Language"), m_language, false);

    // Stays empty here; refreshAnimationsRow() puts the button in.
    m_animationsHolder = new QWidget(content);
    // The label is looked up in the new row and kept, because its text changes between pausing and
    // resuming. The lookup depends on the object name that addRow() gives to its labels.
    m_animationsLabel = static_cast<QLabel *>(
        addRow("Animations", QStringLiteral("Pause_navigation_animations"), m_animationsHolder, false)
            ->findChild<QLabel *>(QStringLiteral("ConfigurationLabel")));

    // Builds a pair of buttons for a yes-or-no setting and stores them in the two members passed
    // by reference. The first button calls choose(true), the second choose(false), so a click on
    // Fahrenheit sets temperatureUnitIsC to false. The callback is copied into both connections,
    // as they outlive this function. Which button looks chosen is decided in refresh() through its
    // style.
    auto twoChoices = [this, content](QAbstractButton *&first, QAbstractButton *&second, const QString &firstText,
                                      const QString &secondText, const char *firstName, const char *secondName,
                                      auto choose) {
        auto *box = new QWidget(content);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        first = choiceButton(firstText, firstName, box);
        second = choiceButton(secondText, secondName, box);
        connect(first, &QAbstractButton::clicked, this, [choose] { choose(true); });
        connect(second, &QAbstractButton::clicked, this, [choose] { choose(false); });
        row->addWidget(first);
        row->addWidget(second);
        row->addStretch(1);
        return box;
    };
    addRow("TemperatureUnits", QStringLiteral("Temperature_units"),
           twoChoices(m_celsius, m_fahrenheit, unitLabel(UnitKey::celsius), unitLabel(UnitKey::fahrenheit),
                      "ConfigurationCelsius", "ConfigurationFahrenheit",
                      [this](bool celsius) {
                          DialogData d = m_data;
                          d.temperatureUnitIsC = celsius;
                          setData(d);
                      }),
           true);
    addRow("DistanceUnits", QStringLiteral("Distance_units"),
           twoChoices(m_centimetre, m_inch, unitLabel(UnitKey::centimeter), unitLabel(UnitKey::inch),
                      "ConfigurationCentimetre", "ConfigurationInch",
                      [this](bool cm) {
                          DialogData d = m_data;
                          d.distanceIsCm = cm;
                          setData(d);
                      }),
           true);

    m_speaker = new SwitchButton(content);
    m_speaker->setObjectName(QStringLiteral("ConfigurationSpeaker"));
    m_speaker->setAccessibleName(translate(QStringLiteral("Speaker")));
    // clicked comes from the user only, not from setChecked(), so the redraw in refresh() does not
    // come back here as an edit.
    connect(m_speaker, &QAbstractButton::clicked, this, [this](bool on) { setData(m_data.withSpeaker(on)); });
    auto *speakerBox = new QWidget(content);
    auto *speakerRow = new QHBoxLayout(speakerBox);
    speakerRow->setContentsMargins(0, 0, 0, 0);
    speakerRow->addWidget(m_speaker);
    speakerRow->addStretch(1);
    addRow("Speaker", QStringLiteral("Speaker"), speakerBox, true);

    // This holder and the ones for auto dim and bar display rate stay empty until refresh() builds
    // their drop-downs, which need the current value and the connection state at construction.
    m_autoOffHolder = new QWidget(content);
    addRow("AutoOff", QStringLiteral("Auto_off"), m_autoOffHolder, true);
    m_autoDimHolder = new QWidget(content);
    addRow("AutoDim", QStringLiteral("Auto_dim"), m_autoDimHolder, true);

    // The slider works in positions from 0 to 8; DialogData translates between a position and the
    // stored volume in both directions.
    m_volume = settingSlider(0, 8, "ConfigurationVolume", content);
    m_volume->setAccessibleName(translate(QStringLiteral("Speaker_volume")));
    m_volumeValue = sliderValueLabel(content);
    // valueChanged fires for setValue() too, not just for the user's drag. That is why refresh()
    // blocks the slider's signals while it sets the position.
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int position) { setData(m_data.withVolumePosition(position)); });
    addRow("SpeakerVolume", QStringLiteral("Speaker_volume"), sliderWithValue(m_volume, m_volumeValue, content), true);

    // Three positions, 1 to 3, again translated by DialogData.
    m_brightness = settingSlider(1, 3, "ConfigurationBrightness", content);
    m_brightness->setAccessibleName(translate(QStringLiteral("Display_brightness")));
    m_brightnessValue = sliderValueLabel(content);
    connect(m_brightness, &QSlider::valueChanged, this,
            [this](int position) { setData(m_data.withBrightnessPosition(position)); });
    addRow("DisplayBrightness", QStringLiteral("Display_brightness"),
           sliderWithValue(m_brightness, m_brightnessValue, content), true);

    m_barRateHolder = new QWidget(content);
    addRow("BarDisplayRate", QStringLiteral("Bar_display_rate"), m_barRateHolder, true);

    m_footer = new QLabel(content);
    m_footer->setObjectName(QStringLiteral("ConfigurationFooter"));
    m_footer->setWordWrap(true);
    m_footer->setStyleSheet(QStringLiteral("color: #616161; font-size: 14px; padding-top: 8px;"));
    // Lets the user copy the version texts out of the footer.
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rows->addWidget(m_footer);
    m_rows->addStretch(1);
    column->addWidget(m_scroll, 1);

    // The failed-write line, then Apply.
    m_failure = new QLabel(m_panel);
    m_failure->setObjectName(QStringLiteral("ConfigurationFailure"));
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("color: #C62828; font-size: 15px; font-weight: 600;"));
    // Hidden means that there is no failure to report; failureText() depends on it.
    m_failure->hide();
    column->addWidget(m_failure);
    const QString applyText = translate(QStringLiteral("Apply_settings"));
    // The this-> is needed: inside the lambda the plain name would mean the local button pointer,
    // not the method. The returned task is not awaited, so the click handler returns at the first
    // wait and the rest of apply() runs later from the event loop.
    auto *apply = new A11yElevatedButton(applyText, [this] { this->apply(); }, applyText, m_panel);
    apply->setObjectName(QStringLiteral("ConfigurationApply"));
    apply->setFixedHeight(50);
    apply->child()->setMinimumHeight(50);
    apply->child()->setStyleSheet(QStringLiteral(
        "QPushButton { background: black; color: white; border: none; border-radius: 12px; font-size: 18px;"
        " font-weight: 600; outline: none; }"
        "QPushButton:hover { background: #333333; }"));
    apply->button()->setCornerRadius(12);
    column->addWidget(apply);
}

// Puts a label of fixed width and a control side by side and appends them to the rows, so the
// order of the calls is the order on screen. The name becomes part of the object name, as in
// "ConfigurationRow_Language". The row is returned for callers that have to reach its label.
QWidget *ConfigurationDialog::addRow(const char *name, const QString &labelKey, QWidget *control, bool needsDevice)
{
    auto *row = new QWidget(m_rows->parentWidget());
    row->setObjectName(QStringLiteral("ConfigurationRow_") + QLatin1String(name));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    auto *label = new QLabel(translate(labelKey), row);
    label->setObjectName(QStringLiteral("ConfigurationLabel"));
    label->setFixedWidth(200);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 500; color: %1;").arg(kBlack));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    control->setParent(row);
    // Lets the control shrink with the row, as a wide minimum would push it past the edge of the
    // panel.
    control->setMinimumWidth(0);
    layout->addWidget(control, 1, Qt::AlignVCenter);
    m_rows->addWidget(row);
    // Only the colour of the label depends on this flag. Enabling and disabling the controls is
    // done separately in refresh().
    if (needsDevice)
        m_deviceLabels.append(label);
    return row;
}

// Changes the dialog's copy only: neither the controller nor the device sees the new value before
// apply() or restoreDefaults().
void ConfigurationDialog::setData(const DialogData &data)
{
    m_data = data;
    refresh();
}

// Brings the widgets in line with m_data and the connection, and may run any number of times.
// Setting a value on a widget can emit the same signal as a user's edit, which would lead through
// setData() back into this method; the QSignalBlocker scopes prevent that loop.
void ConfigurationDialog::refresh()
{
    const bool connected = deviceConnected();
    auto &landing = LandingController::to();

    for (QLabel *label : m_deviceLabels)
        label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 500; color: %1;")
                                 .arg(connected ? kBlack : kGrey));

    {
        const QSignalBlocker block(m_language);
        // A name that is not in the list gives index -1, which leaves the drop-down with no
        // choice.
        m_language->setCurrentIndex(m_language->findText(m_data.language));
    }
    refreshAnimationsRow();

    m_celsius->setStyleSheet(choiceStyle(m_data.temperatureUnitIsC));
    m_fahrenheit->setStyleSheet(choiceStyle(!m_data.temperatureUnitIsC));
    m_centimetre->setStyleSheet(choiceStyle(m_data.distanceIsCm));
    m_inch->setStyleSheet(choiceStyle(!m_data.distanceIsCm));
    // Without a device these controls still show their values but cannot be used.
    for (QAbstractButton *b : {m_celsius, m_fahrenheit, m_centimetre, m_inch, m_speaker})
        b->setEnabled(connected);
    {
        const QSignalBlocker block(m_speaker);
        m_speaker->setChecked(m_data.speaker);
    }

    // One builder serves three settings: the pointer to member says which field of DialogData a
    // choice goes into, for example &DialogData::autoDim. The callback captures it by value
    // because it runs long after refresh() has returned.
    auto codeDropdown = [this, connected](const char *name, const QString &value, const char *hint,
                                          const QStringList &items, QString DialogData::*field) -> QWidget * {
        auto *dropdown = new DropdownGeneralConvert(QMargins(0, 0, 10, 0), value, QString::fromLatin1(hint), connected,
                                                    items, [this, field](const QString &code) {
                                                        DialogData d = m_data;
                                                        d.*field = code;
                                                        setData(d);
                                                    });
        dropdown->setObjectName(QLatin1String(name));
        // Appended to the drop-down's own style sheet, since setStyleSheet() alone would replace
        // it.
        dropdown->setStyleSheet(dropdown->styleSheet()
                                + QStringLiteral("QComboBox:disabled { border-color: #E0E0E0; color: #9E9E9E; }"));
        dropdown->setMinimumWidth(0);
        dropdown->setMaximumWidth(QWIDGETSIZE_MAX);
        dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        dropdown->setMinimumContentsLength(8);
        dropdown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return dropdown;
    };
    // A drop-down shows the value it was built with: it is built again only
    // when its value or the connection changed.
    auto update = [&](QWidget *holder, const char *name, const QString &value, const char *hint,
                      const QStringList &items, QString DialogData::*field) {
        // The key joins the value and the connection: "x" with a device gives "x+", and without
        // one "x-", so a lost device forces a rebuild even when the value is the same. A new
        // holder has no such property and reads as an empty text, which never equals a key, so the
        // first refresh always builds.
        const QString built = value + (connected ? QLatin1String("+") : QLatin1String("-"));
        if (holder->property("built").toString() == built)
            return;
        holder->setProperty("built", built);
        replaceChild(holder, codeDropdown(name, value, hint, items, field));
    };
    update(m_autoOffHolder, "ConfigurationAutoOff", m_data.autoOff, "Select auto off", landing.autoOffOptions(),
           &DialogData::autoOff);
    update(m_autoDimHolder, "ConfigurationAutoDim", m_data.autoDim, "Select auto dim", landing.autoDimOptions(),
           &DialogData::autoDim);
    update(m_barRateHolder, "ConfigurationBarDisplayRate", m_data.barDisplayRate, "Select bar display rate",
           landing.barDisplayRateOptions(), &DialogData::barDisplayRate);

    {
        const QSignalBlocker block(m_volume);
        m_volume->setValue(m_data.volumePosition());
    }
    // Read back from the slider, not from m_data, so the number agrees with the handle even if the
    // slider had to limit the value to its range.
    m_volumeValue->setText(QString::number(m_volume->value()));
    {
        const QSignalBlocker block(m_brightness);
        m_brightness->setValue(m_data.brightnessPosition());
    }
    m_brightnessValue->setText(QString::number(m_brightness->value()));

    m_footer->setText(footerText());
}

// Text and icon name what a press will do, not the present state: while animations run, the row
// offers Stop and the pause text. Each call builds a new button, and refresh() calls this too, so
// a pointer to the old button must not be kept across a refresh.
void ConfigurationDialog::refreshAnimationsRow()
{
    const bool enabled = LandingController::to().lottieAnimationsEnabled();
    const QString text = translate(enabled ? QStringLiteral("Pause_navigation_animations")
                                           : QStringLiteral("Resume_navigation_animations"));
    m_animationsLabel->setText(text);
    IconButtonOptions options;
    options.icon = enabled ? Glyph::Stop : Glyph::Play;
    options.iconWidth = 22;
    options.tooltip = text;
    auto *button = new IconButtonWidget(kAccent, Qt::white,
                                        [] {
                                            // Flips the setting in the controller straight away,
                                            // without waiting for Apply. The row is redrawn by the
                                            // signal connected in the constructor.
                                            auto &landing = LandingController::to();
                                            landing.setLottieAnimationsEnabled(!landing.lottieAnimationsEnabled());
                                        },
                                        48, options);
    button->setObjectName(QStringLiteral("ConfigurationAnimations"));
    button->setAccessibleName(text);
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button);
    row->addStretch(1);
    replaceChild(m_animationsHolder, box);
    m_animationsButton = button;
}

// The software version is always there; firmware and hardware are added only while a device is
// connected, as they are read from it.
QString ConfigurationDialog::footerText() const
{
    QString text = translate(QStringLiteral("Software")) + QStringLiteral(": ") + m_version + QStringLiteral("   ");
    if (deviceConnected())
        text += translate(QStringLiteral("Firmware")) + QStringLiteral(": ")
                + DeviceController::to().deviceStatus().firmwareVersion + QStringLiteral("   ")
                + translate(QStringLiteral("Hardware")) + QStringLiteral(": ") + Helpers::castingDevType();
    return text;
}

// isHidden() tells whether the line itself was hidden, whereas isVisible() would also be false
// when the dialog around it is not on screen.
QString ConfigurationDialog::failureText() const { return m_failure->isHidden() ? QString() : m_failure->text(); }

// Saves in stages with waits between them, and the dialog may be closed or destroyed during a
// wait. After the first co_await the code therefore works from locals and reaches members only
// through self. An exception or a failed file write ends the run early; what was set before that
// point is not rolled back.
QCoro::Task<> ConfigurationDialog::apply()
{
    // A second press during a run, or a press after closing, does nothing. Each exit below has to
    // clear m_applying again while the dialog exists, or Apply would stay dead.
    if (m_applying || m_closed)
        co_return;
    m_applying = true;
    m_failure->hide();
    // The steps go on from this copy if the dialog is closed during a wait.
    const DialogData data = m_data;
    // Becomes null when the dialog is deleted, which a plain this would not show.
    QPointer<ConfigurationDialog> self(this);
    auto &landing = LandingController::to();
    auto &scheduler = Registry::get<Scheduler>();
    bool languageChanged = false;
    try {
        landing.setTemperatureUnitIsC(data.temperatureUnitIsC);
        // The result is kept for the end of the run, where a changed language adds one more wait
        // before the dialog closes.
        languageChanged = landing.setLanguage(Helpers::getLanguageCodeByLanguage(data.language));
    } catch (const std::exception &error) {
        qCWarning(lcConfiguration) << "apply stopped:" << error.what();
        // No wait has happened yet, so the member can be used directly here; the later exits have
        // to test self first.
        m_applying = false;
        co_return;
    }
    co_await scheduler.delay(kApplyWaitMs);

    // Runs after the wait, with the new temperature unit and language already in the controller.
    // The distance unit is set last, so it keeps its old value if one of the calls before it
    // throws.
    try {
        Talvane::sensorValuesTalvane();
        SensingController::to().initData();
        ControlController::to().initAllowedChosenSensorList();
        landing.setDistanceIsCm(data.distanceIsCm);
    } catch (const std::exception &error) {
        qCWarning(lcConfiguration) << "apply stopped:" << error.what();
        if (self)
            self->m_applying = false;
        co_return;
    }
    landing.setSpeaker(data.speaker);
    landing.setAutoOff(data.autoOff);
    landing.setAutoDim(data.autoDim);
    landing.setSpeakerVolume(data.speakerVolume);
    landing.setDisplayBrightness(data.displayBrightness);
    landing.setBarDisplayRate(data.barDisplayRate);

    // The file comes before the device, so the device is sent nothing when the settings could not
    // be saved.
    if (!LandingStart::writeSettingsFile(Helpers::getLanguageCodeByLanguage(data.language))) {
        // The values above stay; nothing goes to the device and the dialog
        // stays open with one line that says why.
        if (self) {
            self->m_failure->setText(translate(QStringLiteral("Settings_not_saved")));
            self->m_failure->show();
            self->m_applying = false;
        }
        co_return;
    }
    // The connection is checked now, not at the press, as it may have changed during the wait.
    if (deviceConnected())
        Helpers::writeValue(deviceSettingsCommand(data.deviceValues()));
    if (languageChanged)
        co_await scheduler.delay(kLanguageWaitMs);
    if (self) {
        self->m_applying = false;
        self->close();
    }
}

// Does not go through apply(): the controller, the rows and a connected device get the defaults at
// once. setData() has to come before the command, which is built from m_data and would otherwise
// carry the old values.
void ConfigurationDialog::restoreDefaults()
{
    LandingController::to().setToDefault();
    setData(m_data.restored());
    if (deviceConnected())
        Helpers::writeValue(deviceSettingsCommand(m_data.deviceValues()));
}

// Sends the factory reset command, then clears the experiment information and the list of
// downloaded art frames held on this side. m_data and the rows stay as they are.
void ConfigurationDialog::clearAll()
{
    const QString frame = Command::frame(Command::RESET_FACTORY_DEFAULTS);
    qCDebug(lcConfiguration).noquote() << "RESET_FACTORY_DEFAULTS: " + frame;
    Helpers::writeValue(frame, Helpers::kDefaultResponseTimerMs, false, false);
    DeviceController::to().clearExperimentsInfo();
    ArtController::to().resetDownloadFramesList();
}

void ConfigurationDialog::close()
{
    if (m_closed)
        return;
    // Set before the signal goes out, so a slot that calls close() again returns at once and
    // closed() is emitted a single time. apply() checks the same flag.
    m_closed = true;
    emit closed();
    auto *router = Registry::find<Router>();
    // pop() takes whatever is on top, so it is used only when that is this dialog. With another
    // page above it, or no router, the dialog just hides.
    if (router && router->top() == this)
        router->pop();
    else
        hide();
}

// Draws the backdrop: black at 110 of 255, about 43 percent, over the page below. The panel is a
// child widget and is painted on top, undimmed.
void ConfigurationDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

// Keeps the panel centred at nine tenths of the height: a dialog 1000 pixels high gets a panel of
// 900 with 50 above and below. The width is kWidth, or the dialog's own width when that is
// smaller.
void ConfigurationDialog::resizeEvent(QResizeEvent *)
{
    const int panelHeight = int(0.9 * height());
    m_panel->setFixedSize(std::min(kWidth, width()), panelHeight);
    m_panel->move((width() - m_panel->width()) / 2, (height() - panelHeight) / 2);
    // In a very low window rowsHeight() could fall below zero, which is no valid widget height, so
    // it is held at 0.
    m_scroll->setFixedHeight(std::max(0, rowsHeight(height())));
}

} // namespace brenlow
