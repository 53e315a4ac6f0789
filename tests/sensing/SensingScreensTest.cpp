// The live-sensing screens offscreen, over the application core in virtual
// time: the page's poll, the gauge styles, the bar chart, the pictographs and
// the range slider.

#include "sensing/screens/BarChartScreen.h"
#include "sensing/screens/GaugeValues.h"
#include "sensing/screens/GaugesScreen.h"
#include "sensing/screens/PictographScreen.h"
#include "sensing/screens/SensingPage.h"
#include "sensing/screens/SliderWidget.h"

#include "device/DeviceSensorTables.h"
#include "protocol/Sensors.h"
#include "sensing/SensingController.h"
#include "settings/AppDirection.h"
#include "settings/LanguageHelpers.h"
#include "settings/UnitText.h"
#include "shell/ShellFixture.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/InkChecks.h"
#include "support/Pictures.h"
#include "support/PopupChecks.h"
#include "support/QtPrinters.h"
#include "support/TextRecorder.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QLineF>
#include <QPointer>
#include <QRegularExpression>
#include <QtMath>
#include <QTest>

using namespace brenlow;
using namespace brenlow::test;

namespace {

constexpr auto kValues = "47145550";

class SensingScreens : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        sensing = &SensingController::to();
        startShell();
    }
    void TearDown() override
    {
        sensing->stopTimer();
        ShellFixture::TearDown();
    }

    // The coalesced rebuilds of this turn run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static SensorData reading(qint64 id, std::optional<double> value)
    {
        SensorData s = Sensors::getSensorData(id);
        s.value = value;
        return s;
    }

    // A connected device with these sensors and readings.
    void connectSensors(const QList<std::pair<qint64, double>> &readings)
    {
        QList<qint64> ids;
        QList<SensorData> data;
        for (const auto &[id, value] : readings) {
            ids.append(id);
            data.append(reading(id, value));
        }
        device->setSensorsId(ids);
        device->replaceSensorsData(data);
    }

    void noDevice()
    {
        device->setDevice(QString(), QString(), QString());
        takeWritten();
    }

    SensingPage *openPage()
    {
        auto *page = qobject_cast<SensingPage *>(shell->router().push(QStringLiteral("/Sensing")));
        settle();
        return page;
    }

    // The page opened in this language and window size, and the label of that case.
    SensingPage *openPageIn(const char *language, QSize window)
    {
        landing->setLanguage(QString::fromLatin1(language));
        root->resize(window);
        return openPage();
    }
    static std::string label(const char *language, QSize window)
    {
        return std::string(language) + " " + std::to_string(window.width());
    }

    template <typename Screen>
    Screen *screenOf(SensingPage *page)
    {
        settle();
        return qobject_cast<Screen *>(page->displayPage());
    }

    SensingController *sensing = nullptr;
};

// ---- the page and its poll ----

// The shown widget of that name, wherever it lies (a popup's layer included).
QWidget *shownNamed(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Moves the dialog's range slider to the preset that holds [min, max] with a click.
void clickPreset(QWidget *dialog, qint64 sensorId, int min, int max)
{
    ASSERT_NE(dialog, nullptr);
    auto *slider = dialog->findChild<SliderWidget *>();
    ASSERT_NE(slider, nullptr);
    const QList<RangePreset> presets = SliderWidget::presets(sensorId);
    for (qsizetype i = 0; i < presets.size(); ++i)
        if (presets[i].min == min && presets[i].max == max) {
            ASSERT_TRUE(assertHitOwner(slider, slider->positionPoint(int(i) + 1).toPoint()));
            click(slider, slider->positionPoint(int(i) + 1).toPoint());
            return;
        }
    FAIL() << "no preset " << min << ".." << max;
}

TEST_F(SensingScreens, OpeningWithoutDeviceShowsPlaceholderGaugesAndSendsNothing)
{
    noDevice();
    SensingPage *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(device->sensorsData().size(), 12);
    auto *gauges = screenOf<GaugesScreen>(page);
    ASSERT_NE(gauges, nullptr);
    ASSERT_EQ(gauges->cards().size(), 4);
    scheduler->advance(5000);
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_FALSE(sensing->isPolling());
}

TEST_F(SensingScreens, AnsweredPollRestartsThePeriodFromTheAnswer)
{
    connectSensors({{54, 300}, {21, 50}});
    SensingPage *page = openPage();
    EXPECT_FALSE(page->isLoading());
    scheduler->advance(1000);
    EXPECT_EQ(takeWritten(), QStringList{kValues});
    scheduler->advance(300);
    connectSensors({{54, 310}, {21, 52}}); // the answer
    settle();
    scheduler->advance(999);
    EXPECT_TRUE(takeWritten().isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{kValues});
}

TEST_F(SensingScreens, EmptySensorListShowsTheLoadingIndicator)
{
    SensingPage *page = openPage();
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(page->displayPage(), nullptr);
    connectSensors({{54, 300}});
    settle();
    EXPECT_FALSE(page->isLoading());
    EXPECT_NE(screenOf<GaugesScreen>(page), nullptr);
}

TEST_F(SensingScreens, StoppedBarsStopThePollAndGaugesOrPictographsPollEverySecond)
{
    connectSensors({{54, 300}, {84, 20}});
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Bars");
    ASSERT_NE(screenOf<BarChartScreen>(page), nullptr);
    EXPECT_FALSE(sensing->isPolling());
    scheduler->advance(5000);
    EXPECT_TRUE(takeWritten().isEmpty());

    for (const char *kind : {"Pictographs", "Gauges"}) {
        sensing->setActiveDisplay(kind);
        settle();
        scheduler->advance(1000);
        EXPECT_EQ(takeWritten(), QStringList{kValues}) << kind;
    }
}

TEST_F(SensingScreens, HomeStopsThePollAndReopeningResetsTheSlotsButKeepsTheKind)
{
    connectSensors({{54, 300}, {84, 20}});
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Pictographs");
    sensing->setSelectedSensor(84, 0);
    settle();
    click(page->toolbar()->homeButton());
    EXPECT_EQ(shell->router().top(), home);
    EXPECT_FALSE(sensing->isPolling());
    scheduler->advance(3000);
    EXPECT_TRUE(takeWritten().isEmpty());

    page = openPage();
    EXPECT_EQ(page->toolbar()->displayButton()->kind(), "Pictographs");
    EXPECT_NE(qobject_cast<PictographScreen *>(page->displayPage()), nullptr);
    EXPECT_EQ(sensing->data().gauges[0], (GaugeDisplay{54, "RadialGauge", 0, 1000}));
}

TEST_F(SensingScreens, DisplayMenuWidthsFollowTheLanguageAndAnEntrySwitchesThePage)
{
    const struct {
        const char *language;
        double menu;
        double extra;
    } cases[] = {{"ro", 240, 110}, {"el", 195, 62}, {"ar", 195, 62}, {"de", 170, 50}, {"en", 170, 50}};
    for (const auto &c : cases) {
        EXPECT_EQ(SensingToolbar::menuWidth(c.language), c.menu) << c.language;
        EXPECT_EQ(SensingToolbar::popupAdditionalWidth(c.language), c.extra) << c.language;
    }
    connectSensors({{54, 300}});
    SensingPage *page = openPage();
    click(page->toolbar()->displayButton());
    const auto entries = page->toolbar()->menuEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->parentWidget()->width(), 170);
    click(entries[0]); // Bars
    EXPECT_FALSE(page->toolbar()->popup() && page->toolbar()->popup()->isShown());
    EXPECT_NE(screenOf<BarChartScreen>(page), nullptr);
}

// The display menu opens beside its button, its pointer showing at it, as its
// siblings' menus do, and leaves the button and Home in sight, in each
// direction and in a wide and a small window.
TEST_F(SensingScreens, DisplayMenuOpensBesideItsButtonPointingAtIt)
{
    connectSensors({{54, 300}});
    const struct {
        const char *language;
        QSize window;
    } cases[] = {{"en", {1400, 760}}, {"he", {1400, 760}}, {"ar", {1400, 760}},
                 {"en", {1100, 700}}, {"he", {1100, 700}}, {"ar", {1100, 700}}};
    for (const auto &c : cases) {
        const std::string what = label(c.language, c.window);
        SCOPED_TRACE(what);
        SensingPage *page = openPageIn(c.language, c.window);
        QWidget *button = page->toolbar()->displayButton();
        const QImage before = windowPicture(page);
        click(button);
        settle();
        CustomPointedPopup2 *popup = page->toolbar()->popup();
        ASSERT_TRUE(popup && popup->isShown());
        const QImage open = windowPicture(page);
        expectBeside(what, popup->panelRect().toRect(), placeInWindow(button), root->size(), popup->pointer());
        expectPointerShown(what, before, open, popup->pointer());
        expectUncovered(what, before, open, {button, page->toolbar()->homeButton()});
        popup->dismiss();
        shell->router().pop();
        settle();
    }
    landing->setLanguage("en");
}

// ---- gauges ----

TEST_F(SensingScreens, DefaultCardsAndTheirStyles)
{
    noDevice();
    auto *gauges = screenOf<GaugesScreen>(openPage());
    ASSERT_EQ(gauges->cards().size(), 4);
    const struct {
        qint64 id;
        const char *type;
        double min, max;
    } expected[] = {{54, "RadialGauge", 0, 1000}, {21, "RadialGauge", 20, 100}, {30, "CircleColorGauge", 0, 50},
                    {84, "LinearGauge", 0, 450}};
    for (int i = 0; i < 4; ++i) {
        const GaugeDisplayWidget *card = gauges->cards()[i];
        EXPECT_EQ(card->gauge()->type(), expected[i].type) << i;
        EXPECT_EQ(card->gaugeInputs().sensorId, expected[i].id) << i;
        EXPECT_EQ(card->gaugeInputs().min, expected[i].min) << i;
        EXPECT_EQ(card->gaugeInputs().max, expected[i].max) << i;
    }
    // Two rows of two.
    EXPECT_EQ(gauges->cards()[0]->y(), gauges->cards()[1]->y());
    EXPECT_GT(gauges->cards()[2]->y(), gauges->cards()[0]->y());
    EXPECT_EQ(gauges->countButtons()[3]->property("chosen").toBool(), true);
}

TEST_F(SensingScreens, ThreeGaugesStandInOneRowWithAVerticalBar)
{
    noDevice();
    SensingPage *page = openPage();
    sensing->setSelectedGauge("LinearGauge", 0);
    auto *gauges = screenOf<GaugesScreen>(page);
    click(gauges->countButtons()[2]);
    settle();
    ASSERT_EQ(gauges->cards().size(), 3);
    EXPECT_EQ(gauges->cards()[0]->y(), gauges->cards()[2]->y());
    EXPECT_EQ(GaugesScreen::countButtonAsset(3, 3), "assets/svg/Sensing/gauges/s3.svg");
    EXPECT_EQ(GaugesScreen::countButtonAsset(2, 3), "assets/svg/Sensing/gauges/2.svg");
    auto *bar = qobject_cast<LinearGauge *>(gauges->cards()[0]->gauge());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVertical());
    EXPECT_DOUBLE_EQ(bar->gaugeWidth(), 1400 * 0.23);
    // The bottom patch now: 0.23 of the screen wide, 49.7 high, from x = 70.
    const QRectF patch = bar->patch().boundingRect();
    EXPECT_DOUBLE_EQ(patch.width(), 1400 * 0.23 - 70);
    EXPECT_NEAR(patch.height(), 49.7, 1e-9);
    EXPECT_EQ(GaugesScreen::cellHeight(3, 760), 540);
    EXPECT_EQ(GaugesScreen::cellHeight(4, 760), 270);
}

TEST_F(SensingScreens, GaugeValueTextsKiloluxAndColourMix)
{
    const GaugeLayout layout;
    RadialGauge dial({54, "lx", 0, 60000, 12345}, layout);
    EXPECT_EQ(dial.scale(), (GaugeValues::Scale{0, 60, 12.345, "klx"}));
    EXPECT_EQ(dial.valueLabel(), "12 klx");
    EXPECT_DOUBLE_EQ(dial.targetValue(), 12.345);
    EXPECT_EQ(dial.labelValues().last(), 60);
    RadialGauge plain({54, "lx", 0, 1000, 500}, layout);
    EXPECT_EQ(plain.scale().unit, "lx");
    EXPECT_EQ(plain.valueLabel(), "500 lx");

    DigitalGauge digital({54, "lx", 0, 0, 12500}, layout);
    EXPECT_EQ(digital.valueText(), "13");
    EXPECT_EQ(digital.unitText(), "klx");
    digital.setInputs({54, "lx", 0, 0, 9999});
    EXPECT_EQ(digital.valueLabel(), "9999 lx");

    EXPECT_EQ(GaugeValues::colorMix(50), QColor(138, 108, 148));
    EXPECT_EQ(GaugeValues::colorMix(-5), QColor("#2196F3"));
    EXPECT_EQ(GaugeValues::colorMix(250), QColor("#F44336"));

    const struct {
        qint64 id;
        double value;
        const char *text;
    } texts[] = {{82, 2.345, "2.3"}, {83, 2.35, "2.4"}, {83, -2.35, "-2.4"}, {54, 123.5, "124"},
                 {30, -0.4, "0"},    {30, -2.5, "-3"}};
    for (const auto &t : texts)
        EXPECT_EQ(GaugeValues::valueText(t.id, t.value), t.text) << t.id << " " << t.value;
    EXPECT_EQ(RadialGauge::labelOffset(220), 22);
    EXPECT_EQ(RadialGauge::labelOffset(520), 34);
    EXPECT_EQ(RadialGauge::labelOffset(521), 42);
}

// Where a gauge drew its value's number, relative to its unit: +1 at the
// unit's right, −1 at its left, 0 when it drew either not at all. Each run of
// text is one direction's piece of a line: a number and a unit in one run
// read in the run's order, left to right.
int numberSide(QWidget *gauge, const QString &number, const QString &unit)
{
    const auto runs = TextRecorder::textsOf(gauge);
    auto plain = [](const QString &text) { return UnitText::plain(text).trimmed(); };
    for (const auto &run : runs)
        if (plain(run.text) == number + u' ' + unit)
            return -1;
    const TextRecorder::Run *unitRun = nullptr;
    for (const auto &run : runs)
        if (plain(run.text) == unit)
            unitRun = &run;
    if (!unitRun)
        return 0;
    // The number nearest the unit (a dial's scale has numbers of its own).
    const TextRecorder::Run *numberRun = nullptr;
    for (const auto &run : runs)
        if (plain(run.text) == number
            && (!numberRun || QLineF(run.at, unitRun->at).length() < QLineF(numberRun->at, unitRun->at).length()))
            numberRun = &run;
    return !numberRun ? 0 : numberRun->at.x() > unitRun->at.x() ? 1 : -1;
}

// Every gauge style writes its number, then its unit, in the reading order of
// the language: under Hebrew and Arabic the number stands at the unit's right.
TEST_F(SensingScreens, EveryGaugeStyleReadsItsNumberBeforeItsUnit)
{
    connectSensors({{54, 627}, {21, 62}, {30, 23}, {84, 120}});
    const char *styles[] = {"RadialGauge", "DigitalGauge", "CircleColorGauge", "LinearGauge"};
    for (const char *code : {"en", "he", "ar"}) {
        landing->setLanguage(code);
        SensingPage *page = openPage();
        // Each style in one slot, as the settings dialog leaves them.
        for (int slot = 0; slot < 4; ++slot)
            sensing->setSelectedGauge(styles[slot], slot);
        auto *screen = screenOf<GaugesScreen>(page);
        ASSERT_EQ(screen->cards().size(), 4);
        for (GaugeDisplayWidget *card : screen->cards()) {
            const GaugeInputs &in = card->gaugeInputs();
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(code, card->gauge()->type(), in.unit).toStdString());
            EXPECT_EQ(card->gauge()->type(), styles[screen->cards().indexOf(card)]);
            ASSERT_FALSE(in.unit.isEmpty());
            EXPECT_EQ(numberSide(card->gauge(), GaugeValues::valueText(in.sensorId, in.value), in.unit),
                      AppDirection::fromLocale(QString::fromLatin1(code)) == Qt::RightToLeft ? 1 : -1);
        }
        shell->router().pop();
        settle();
    }
}

// Without a device the placeholder sensors have no reading, and no style
// shows one: a dash stands beside the unit, the dial has no value band, the
// bar no bar, the circle is grey. The first reading shows as usual.
TEST_F(SensingScreens, WithoutAReadingNoGaugeStyleShowsAValue)
{
    noDevice();
    SensingPage *page = openPage();
    const char *styles[] = {"RadialGauge", "DigitalGauge", "CircleColorGauge", "LinearGauge"};
    for (int slot = 0; slot < 4; ++slot)
        sensing->setSelectedGauge(styles[slot], slot);
    auto *screen = screenOf<GaugesScreen>(page);
    ASSERT_EQ(screen->cards().size(), 4);
    for (GaugeDisplayWidget *card : screen->cards()) {
        GaugeStyle *gauge = card->gauge();
        const QString unit = card->gaugeInputs().unit;
        SCOPED_TRACE(gauge->type().toStdString());
        EXPECT_FALSE(card->gaugeInputs().measured);
        EXPECT_EQ(UnitText::plain(gauge->valueLabel()), GaugeValues::kNoReading + u' ' + unit);
        EXPECT_NE(numberSide(gauge, GaugeValues::kNoReading, unit), 0) << "the dash stands beside the unit";
    }
    auto *dial = qobject_cast<RadialGauge *>(screen->cards()[0]->gauge());
    auto *circle = qobject_cast<CircleColorGauge *>(screen->cards()[2]->gauge());
    auto *bar = qobject_cast<LinearGauge *>(screen->cards()[3]->gauge());
    ASSERT_TRUE(dial && circle && bar);
    EXPECT_EQ(dial->targetValue(), dial->scale().min);
    EXPECT_EQ(bar->targetValue(), bar->scale().min);
    EXPECT_EQ(circle->color(), QColor("#D6D6D6"));
    // Nor does a pictograph strip: no picture is full.
    sensing->setActiveDisplay("Pictographs");
    auto *pictographs = screenOf<PictographScreen>(page);
    ASSERT_NE(pictographs, nullptr);
    ASSERT_FALSE(pictographs->rows().isEmpty());
    for (QWidget *row : pictographs->rows())
        EXPECT_EQ(row->findChild<Pictograph *>()->fullPictures(), -1) << row->accessibleName().toStdString();
    sensing->setActiveDisplay("Gauges");
    screen = screenOf<GaugesScreen>(page);
    ASSERT_EQ(screen->cards().size(), 4);

    connectSensors({{54, 627}, {21, 62}, {30, 23}, {84, 120}});
    settle();
    const QStringList shown{"627 lx", "62 dB", "23 °C", "120 cm"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(UnitText::plain(screen->cards()[i]->gauge()->valueLabel()), shown[i]) << i;
}

TEST_F(SensingScreens, BarGaugeWithInchesShowsTheValueRoundedToATenthThenWhole)
{
    landing->setDistanceIsCm(false);
    connectSensors({{54, 10}, {84, 12.34}});
    auto *gauges = screenOf<GaugesScreen>(openPage());
    GaugeDisplayWidget *card = gauges->cards()[3];
    EXPECT_DOUBLE_EQ(card->gaugeInputs().value, 12.3);
    EXPECT_EQ(card->gauge()->valueLabel(), "12 in");
}

TEST_F(SensingScreens, SettingsDialogOffersTheDevicesSensorsAndAppliesToEverySlotOfTheSensor)
{
    connectSensors({{54, 100}, {33, 60}, {85, 0}, {23, 1}, {24, 70}, {64, 1}, {64, 2}, {21, 40}, {51, 20}});
    auto *gauges = screenOf<GaugesScreen>(openPage());
    GaugeDisplayWidget *card = gauges->cards()[1];
    // The dialog's controls are built again on each choice: found afresh.
    auto control = [&](const char *name) {
        QWidget *w = card->dialog() ? card->dialog()->findChild<QWidget *>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    click(card);
    ASSERT_NE(card->dialog(), nullptr);
    EXPECT_EQ(card->dialogSensors(), (QList<qint64>{54, 64, 21, 51}));
    EXPECT_EQ(card->dialogData(), (GaugeDisplayWidget::DialogData{21, "RadialGauge", 20, 100}));

    // Closing leaves the slot as it was.
    click(control("DialogSensor51"));
    EXPECT_EQ(card->dialogData().id, 51);
    click(control("DialogClose"));
    settle();
    EXPECT_EQ(card->dialog(), nullptr);
    EXPECT_EQ(sensing->data().gauges[1], (GaugeDisplay{21, "RadialGauge", 20, 100}));

    // A new sensor takes its default range; applying sets every slot of that sensor.
    sensing->setSelectedSensor(54, 2);
    settle();
    card = gauges->cards()[1];
    click(card);
    ASSERT_NE(card->dialog(), nullptr);
    click(control("DialogSensor54"));
    EXPECT_EQ(card->dialogData(), (GaugeDisplayWidget::DialogData{54, "RadialGauge", 0, 1000}));
    click(control("DialogStyleDigitalGauge"));
    EXPECT_EQ(card->dialogData().type, "DigitalGauge");
    auto *slider = card->dialog()->findChild<SliderWidget *>();
    ASSERT_NE(slider, nullptr);
    slider->valueToMinMax(2);
    settle();
    click(control("ApplySettings"));
    settle();
    EXPECT_EQ(sensing->data().gauges[1], (GaugeDisplay{54, "DigitalGauge", 0, 10000}));
    EXPECT_EQ(sensing->data().gauges[2].min, 0);
    EXPECT_EQ(sensing->data().gauges[2].max, 10000);
    EXPECT_EQ(shell->router().top()->objectName(), "SensingPage");
}

TEST_F(SensingScreens, TheSettingsDialogsChoicesAreRoundButtons)
{
    connectSensors({{54, 100}, {21, 40}, {51, 20}, {30, 1}, {64, 1}});
    auto *gauges = screenOf<GaugesScreen>(openPage());
    GaugeDisplayWidget *card = gauges->cards()[1];
    click(card);
    settle();
    ASSERT_NE(card->dialog(), nullptr);
    // Five sensors (two rows) and the four styles.
    const QList<IconButtonWidget *> choices = card->dialog()->findChildren<IconButtonWidget *>(
        QRegularExpression(QStringLiteral("^Dialog(Sensor|Style)")));
    ASSERT_EQ(choices.size(), 9);
    for (IconButtonWidget *choice : choices) {
        SCOPED_TRACE(choice->objectName().toStdString());
        EXPECT_EQ(choice->size(), QSize(80, 80));
        // Its outline is a circle: grey at the same distance from the centre all round.
        const QImage image = choice->grab().toImage();
        const QPointF centre = QRectF(image.rect()).center();
        for (int degrees = 0; degrees < 360; degrees += 45) {
            const double angle = qDegreesToRadians(double(degrees));
            const QPointF on = centre + 39.0 * QPointF(std::cos(angle), std::sin(angle));
            const QPoint at(int(std::floor(on.x())), int(std::floor(on.y())));
            const QColor pixel = image.pixelColor(at);
            EXPECT_LT(qGray(pixel.rgb()), 235) << degrees << " degrees";
            EXPECT_GT(pixel.alpha(), 0) << degrees << " degrees";
        }
    }
}

TEST_F(SensingScreens, APictographRowsMenuShowsThreeVerticalDots)
{
    noDevice();
    SensingPage *page = openPage();
    click(page->toolbar()->displayButton());
    settle();
    QWidget *entry = shownNamed(QStringLiteral("DisplayMenuPictographs"));
    ASSERT_NE(entry, nullptr);
    click(entry);
    auto *screen = screenOf<PictographScreen>(page);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->rows().isEmpty());
    QWidget *row = screen->rows().first();
    QWidget *menu = row->findChild<QWidget *>(QStringLiteral("PictographRowMenu"));
    ASSERT_NE(menu, nullptr);
    // The white dots as drawn on the row's tile.
    const QImage image = row->grab(menu->geometry()).toImage();
    QRect dots;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 245)
                dots |= QRect(x, y, 1, 1);
    ASSERT_FALSE(dots.isEmpty());
    EXPECT_GT(dots.height(), 3 * dots.width()) << dots.width() << "x" << dots.height();
}

// ---- bar chart ----

TEST_F(SensingScreens, BarChartPlacesKiloluxAndColumnShapes)
{
    SensingBarChart chart(84, "cm", {1, 2, 3, 4, 5}, 0, 450);
    ASSERT_EQ(chart.points().size(), 13);
    EXPECT_EQ(chart.points()[4], (BarChartData{4, 5}));
    EXPECT_EQ(chart.points()[5], (BarChartData{5, 0}));
    EXPECT_EQ(chart.points()[12], (BarChartData{12, 0}));

    SensingBarChart light(54, "lx", {2500}, 0, 10000);
    EXPECT_EQ(light.unit(), "klx");
    EXPECT_EQ(light.max(), 10);
    EXPECT_EQ(light.points()[0].value, 2.5);
    EXPECT_EQ(light.axisTitle(), "Light [klx]");
    SensingBarChart lux(54, "lx", {2500}, 0, 1000);
    EXPECT_EQ(lux.unit(), "lx");

    // Rounded at the value end only: the top for a positive column, the
    // bottom below zero; nothing for no area.
    const QRectF column(0, 0, 40, 100);
    const QPainterPath up = SensingBarChart::columnPath(column, false);
    EXPECT_FALSE(up.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(up.contains(QPointF(0.5, 99.5)));
    const QPainterPath down = SensingBarChart::columnPath(column, true);
    EXPECT_TRUE(down.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(down.contains(QPointF(0.5, 99.5)));
    EXPECT_TRUE(SensingBarChart::columnPath(QRectF(0, 0, 40, 0), false).isEmpty());

    EXPECT_EQ(SensingBarChart::tapAreaWidth(0, 1000), 44);  // "1000.0"
    EXPECT_EQ(SensingBarChart::tapAreaWidth(-40, 125), 40); // "-40.0", "125.0"
    EXPECT_EQ(SensingBarChart::tapAreaWidth(0, 5), 32);     // "5.0"
}

TEST_F(SensingScreens, BarChartNegativeValuesStandBelowTheZeroLine)
{
    SensingBarChart chart(30, "°C", {-5, 10}, -10, 50);
    chart.resize(800, 400);
    const QRectF below = chart.columnRect(chart.points()[0]);
    const QRectF above = chart.columnRect(chart.points()[1]);
    EXPECT_DOUBLE_EQ(below.top(), above.bottom()); // both meet at 0
    EXPECT_GT(below.bottom(), below.top());
}

TEST_F(SensingScreens, ChooserPlayStopAndRangeDialog)
{
    connectSensors({{54, 100}, {33, 60}, {64, 1}, {64, 2}, {51, 20}, {84, 30}});
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Bars");
    auto *bars = screenOf<BarChartScreen>(page);
    SensingBarChartBox *box = bars->box();
    EXPECT_EQ(box->chooserText(), "Distance (cm)");
    EXPECT_TRUE(box->showsPlay());

    click(box->playStopButton());
    settle();
    EXPECT_EQ(sensing->data().barChart.speed, 1);
    EXPECT_FALSE(box->showsPlay());
    scheduler->advance(1000);
    EXPECT_EQ(sensing->data().barChart.values, QList<double>{30});

    // The shown sensor changes nothing; another one empties and stops.
    click(box->chooserButton());
    EXPECT_EQ(box->popupSensors(), (QList<qint64>{54, 64, 51, 84}));
    ASSERT_NE(shownNamed("BarChartSensor84"), nullptr);
    click(shownNamed("BarChartSensor84"));
    EXPECT_EQ(sensing->data().barChart.speed, 1);
    EXPECT_EQ(sensing->data().barChart.values.size(), 1);
    click(box->chooserButton());
    ASSERT_NE(shownNamed("BarChartSensor51"), nullptr);
    click(shownNamed("BarChartSensor51"));
    settle();
    EXPECT_EQ(sensing->data().barChart.speed, -1);
    EXPECT_TRUE(sensing->data().barChart.values.isEmpty());
    EXPECT_TRUE(box->showsPlay());

    // A preset beyond the hardware range stores the limited range.
    SensingBarChart *chart = box->chart();
    click(chart->tapArea(), QPoint(5, 5));
    ASSERT_NE(chart->rangeDialog(), nullptr);
    EXPECT_EQ(chart->tapArea()->accessibleName(), "Auto scale");
    clickPreset(chart->rangeDialog(), 51, -40, 130);
    scheduler->advance(0);
    EXPECT_EQ(sensing->data().barChart.min, -40);
    EXPECT_EQ(sensing->data().barChart.max, 125);
    EXPECT_EQ(chart->dialogMax(), 125);
    auto *slider = chart->rangeDialog()->findChild<SliderWidget *>();
    ASSERT_NE(slider, nullptr);
    settle();
    slider = chart->rangeDialog()->findChild<SliderWidget *>();
    EXPECT_EQ(slider->minMaxToValue(), 3);
}

// ---- pictographs ----

TEST_F(SensingScreens, PictographLevelsAndStrip)
{
    EXPECT_EQ(PictographScreen::level(0, 0, 50), 0);
    EXPECT_EQ(PictographScreen::level(50, 0, 50), 10);
    EXPECT_EQ(PictographScreen::level(80, 0, 50), 10);
    EXPECT_EQ(PictographScreen::level(-5, 0, 50), 0);
    EXPECT_EQ(PictographScreen::level(3, 3, 3), 0); // an empty range
    for (auto [level, full] : {std::pair{0.0, 0}, {10.0, 10}, {4.5, 5}, {4.49, 4}}) {
        Pictograph strip(1, 10, level, "assets/svg/Sensing/pictographs/star.svg", 80);
        EXPECT_EQ(strip.fullPictures(), full) << level;
    }
    EXPECT_EQ(PictographScreen::reorderTarget(0, 3), 2);
    EXPECT_EQ(PictographScreen::reorderTarget(2, 0), 0);
}

TEST_F(SensingScreens, PictographRowsAddEditRemoveAndReorder)
{
    noDevice();
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Pictographs");
    auto *screen = screenOf<PictographScreen>(page);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->shownPositions(), (QList<int>{0, 6, 9}));
    ASSERT_EQ(screen->rows().size(), 3);

    // Dragging the first of three below the third.
    screen->dragRow(0, 3);
    settle();
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{6, 9, 0}));

    // Editing to another sensor moves the row to the end; the same sensor only sets its range.
    ASSERT_NE(screen->showDialog("edit", 21), nullptr);
    EXPECT_EQ(screen->dialogCandidates().first(), 21);
    EXPECT_EQ(screen->dialogData(), (PictographScreen::DialogData{21, 20, 100, 6}));
    auto clickInDialog = [&](const char *name) {
        QWidget *target = screen->dialog() ? screen->dialog()->findChild<QWidget *>(name) : nullptr;
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(wheelIntoView(target));
        click(target);
        settle();
    };
    settle();
    clickInDialog("DialogSensor51");
    clickInDialog("PictographDialogAction");
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{9, 0, 3}));
    screen->showDialog("edit", 51);
    settle();
    clickPreset(screen->dialog(), 51, -40, 130);
    settle();
    clickInDialog("PictographDialogAction");
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{9, 0, 3}));
    EXPECT_EQ(sensing->data().pictographRanges[0], (PictographRange{51, -40, 130}));

    screen->swipeRow(0);
    settle();
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{0, 3}));
}

// The default rows are sensors that have pictographs, whatever order the
// device lists its sensors in: light, sound and ambient temperature when it has
// all three, otherwise every sensor with a pictograph range. They follow a new
// sensor list until the user changes them.
TEST_F(SensingScreens, DefaultPictographRowsNeverShowAnEmptyStrip)
{
    const auto shownRows = [&](SensingPage *page) {
        settle();
        QStringList names;
        auto *screen = screenOf<PictographScreen>(page);
        if (!screen)
            return QStringList{QStringLiteral("no pictographs page")};
        for (QWidget *row : screen->rows()) {
            auto *strip = row->findChild<QWidget *>(QStringLiteral("Pictograph"));
            names.append(row->accessibleName() + (strip && strip->isVisible() ? "" : " (empty strip)"));
        }
        return names;
    };
    const QStringList lightSoundTemperature{Sensors::getSensorDisplayName(54), Sensors::getSensorDisplayName(21),
                                            Sensors::getSensorDisplayName(30)};

    // The page first seen without a device, then a device that lists its
    // sensors in another order than the placeholders (pulse where they have
    // ambient temperature).
    noDevice();
    SensingPage *page = openPage();
    click(page->toolbar()->displayButton());
    settle();
    QWidget *entry = shownNamed(QStringLiteral("DisplayMenuPictographs"));
    ASSERT_NE(entry, nullptr);
    click(entry);
    EXPECT_EQ(shownRows(page), lightSoundTemperature);
    connectSensors({{30, 20}, {51, 20}, {54, 300}, {21, 40}, {33, 50}, {82, 1}, {83, 1}, {84, 30}, {85, 1}, {23, 0},
                    {24, 60}});
    EXPECT_EQ(shownRows(page), lightSoundTemperature);

    // Without sound: the sensors that have pictographs, pulse and speed left out.
    connectSensors({{23, 0}, {51, 20}, {85, 1}, {84, 30}});
    EXPECT_EQ(shownRows(page), (QStringList{Sensors::getSensorDisplayName(51), Sensors::getSensorDisplayName(84)}));

    // Rows the user changed stay as they are.
    auto *screen = screenOf<PictographScreen>(page);
    click(screen->rows()[0]->findChild<QWidget *>("PictographRowMenu"));
    ASSERT_TRUE(screen->rowMenu() && screen->rowMenu()->isShown());
    click(screen->rowMenu()->layer()->findChild<QAbstractButton *>("PictographMenuRemove"));
    settle();
    ASSERT_EQ(sensing->itemsShowOrder(), (QList<int>{3}));
    connectSensors({{54, 300}, {21, 40}, {30, 20}});
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{3}));
}

TEST_F(SensingScreens, RowsAreReorderedByDraggingAndRemovedBySwiping)
{
    noDevice();
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Pictographs");
    auto *screen = screenOf<PictographScreen>(page);
    ASSERT_EQ(screen->rows().size(), 3);
    const int stride = int(PictographScreen::kRowHeight + PictographScreen::kRowSpacing);

    // The first row dragged down past the middle of the third.
    QWidget *row = screen->rows()[0];
    press(row, QPoint(100, 40));
    moveTo(row, QPoint(100, 40 + 2 * stride + 30));
    release(row, QPoint(100, 40));
    settle();
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{6, 9, 0}));

    // A short sideways move keeps the row; a long one removes it.
    row = screen->rows()[0];
    press(row, QPoint(100, 40));
    moveTo(row, QPoint(200, 42));
    release(row, QPoint(100, 40));
    settle();
    EXPECT_EQ(sensing->itemsShowOrder().size(), 3);
    row = screen->rows()[0];
    press(row, QPoint(100, 40));
    moveTo(row, QPoint(100 + row->width() / 2, 42));
    release(row, QPoint(100, 42));
    settle();
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{9, 0}));

    // The row menu: Edit opens the dialog on the row's sensor, Remove takes the row away.
    click(screen->rows()[1]->findChild<QWidget *>("PictographRowMenu"));
    ASSERT_TRUE(screen->rowMenu() && screen->rowMenu()->isShown());
    click(screen->rowMenu()->layer()->findChild<QAbstractButton *>("PictographMenuEdit"));
    ASSERT_NE(screen->dialog(), nullptr);
    EXPECT_EQ(screen->dialogData().id, 54);
    click(screen->dialog()->findChild<QWidget *>("DialogClose"));
    settle();
    ASSERT_EQ(screen->dialog(), nullptr);
    click(screen->rows()[1]->findChild<QWidget *>("PictographRowMenu"));
    ASSERT_TRUE(screen->rowMenu() && screen->rowMenu()->isShown());
    click(screen->rowMenu()->layer()->findChild<QAbstractButton *>("PictographMenuRemove"));
    settle();
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{9}));
}

TEST_F(SensingScreens, AddTileFollowsWhatIsLeftToShow)
{
    noDevice();
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Pictographs");
    auto *screen = screenOf<PictographScreen>(page);
    // Shown: every placeholder position but pulse 23, speed 85, heart rate 24 and both microphones.
    for (int p : {1, 2, 3, 5})
        sensing->addItemsShowOrder(p);
    settle();
    EXPECT_TRUE(screen->addButton()->isEnabled());
    EXPECT_EQ(screen->showDialog(), nullptr);
    EXPECT_EQ(shell->router().top(), page);

    for (int p : {4, 7, 8, 10, 11})
        sensing->addItemsShowOrder(p);
    settle();
    EXPECT_FALSE(screen->addButton()->isEnabled());
}

TEST_F(SensingScreens, PictographAddStartsFromTheDefaultRangeAndKeepsRowsPastTheListOut)
{
    noDevice();
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Pictographs");
    auto *screen = screenOf<PictographScreen>(page);
    sensing->setPictographRange(82, 1, 2);
    ASSERT_NE(screen->showDialog(), nullptr);
    EXPECT_EQ(screen->dialogData(), (PictographScreen::DialogData{82, 0, 5, 10}));
    screen->closeDialog();

    // A sensor without a range (pulse 23) starts from its default, index -1;
    // a position past the device's list draws no row.
    sensing->addItemsShowOrder(40);
    screen->showDialog("edit", 23);
    EXPECT_EQ(screen->dialogData().rangeIndex, -1);
    screen->closeDialog();
    settle();
    EXPECT_EQ(screen->rows().size(), 3);
}

TEST_F(SensingScreens, ADialogWhosePageWentAwayOnlyCloses)
{
    connectSensors({{54, 100}, {21, 40}, {30, 20}, {51, 20}, {84, 30}});
    SensingPage *page = openPage();
    sensing->setActiveDisplay("Pictographs");
    auto *screen = screenOf<PictographScreen>(page);
    ASSERT_NE(screen, nullptr);
    QPointer<SensingModal> dialog = screen->showDialog();
    ASSERT_NE(dialog, nullptr);
    const auto order = sensing->itemsShowOrder();
    // A new connection empties the sensor list: the page shows the loader.
    device->replaceSensorsData({});
    settle();
    ASSERT_TRUE(page->isLoading());
    click(dialog->findChild<QAbstractButton *>("PictographDialogAction"));
    settle();
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(sensing->itemsShowOrder(), order);
    EXPECT_EQ(shell->router().top(), page);
}

// ---- slider ----

TEST_F(SensingScreens, SliderPresetsMatchingAndReports)
{
    const struct {
        qint64 id;
        double min, max;
        int position;
        const char *label;
    } cases[] = {{84, 0, 300, 2, "0-450"},      {30, 20, 40, 1, "20-40"},     {30, -10, 50, 2, "-10-50"},
                 {30, 0, 50, 2, "-10-50"},      {30, 20, 40.000001, 2, "-10-50"}, {51, 0, 50, 2, "0-50"},
                 {51, 1, 2, 3, "-40-130"},      {54, 0, 10000, 2, "0-10000"}, {54, 0, 5, 3, "0-60000"},
                 {64, 0, 5, 2, "0-5"},          {85, 7, 9, 1, "0-100"},       {23, 0, 100, 1, "0-100"}};
    for (const auto &c : cases) {
        SliderWidget slider(c.min, c.max, c.id, {});
        EXPECT_EQ(slider.minMaxToValue(), c.position) << c.id << " " << c.min << "-" << c.max;
        EXPECT_EQ(slider.valueToLabelFormatter(c.position), c.label) << c.id;
    }
    std::pair<int, int> reported{-1, -1};
    auto record = [&](int min, int max) { reported = {min, max}; };
    SliderWidget distance(0, 300, 84, record);
    distance.valueToMinMax(1);
    EXPECT_EQ(reported, std::pair(0, 200));
    SliderWidget voltage(0, 5, 64, record);
    voltage.valueToMinMax(0.6);
    EXPECT_EQ(reported, std::pair(0, 2));

    landing->setTemperatureUnitIsC(false);
    SliderWidget external(0, 50, 51, record);
    EXPECT_EQ(external.getIntervalBySensorName(), 3.0);
    external.valueToMinMax(3);
    EXPECT_EQ(reported, std::pair(-40, 270));
    EXPECT_EQ(SliderWidget::presets(30)[1].label, "10-130");

    // One position: nothing to drag.
    reported = {-1, -1};
    SliderWidget speed(0, 100, 85, record);
    speed.resize(400, 70);
    speed.show();
    EXPECT_EQ(speed.getIntervalBySensorName(), 1.0);
    click(&speed, QPoint(390, 48));
    EXPECT_EQ(reported, std::pair(-1, -1));

    // A drag to another position reports it.
    SliderWidget light(0, 1000, 54, record);
    light.resize(400, 70);
    light.show();
    click(&light, light.positionPoint(3).toPoint());
    EXPECT_EQ(reported, std::pair(0, 60000));
}

TEST_F(SensingScreens, AClickOnACardOpensItsSettingsAndTheCloseClosesThem)
{
    noDevice();
    auto *gauges = screenOf<GaugesScreen>(openPage());
    ASSERT_EQ(gauges->cards().size(), 4);
    GaugeDisplayWidget *card = gauges->cards()[1];
    assertHitOwner(card);
    click(card);
    settle();
    ASSERT_NE(card->dialog(), nullptr);
    auto *close = card->dialog()->findChild<QWidget *>(QStringLiteral("DialogClose"));
    ASSERT_NE(close, nullptr);
    assertHitOwner(close);
    click(close);
    settle();
    EXPECT_EQ(card->dialog(), nullptr);
    // The card opens them again.
    click(card);
    settle();
    EXPECT_NE(card->dialog(), nullptr);
}

// ---- right to left ----

TEST_F(SensingScreens, ArabicMirrorsTheGridButKeepsTheCardsRowAndToolbarLeftToRight)
{
    noDevice();
    landing->setLanguage("ar");
    SensingPage *page = openPage();
    auto *gauges = screenOf<GaugesScreen>(page);
    ASSERT_EQ(gauges->cards().size(), 4);
    EXPECT_GT(gauges->cards()[0]->x(), gauges->cards()[1]->x());
    EXPECT_EQ(page->toolbar()->layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(page->toolbar()->homeButton()->x(), page->toolbar()->displayButton()->x());
    for (GaugeDisplayWidget *card : gauges->cards()) {
        EXPECT_EQ(card->findChild<QWidget *>("GaugeSensorIcon")->x(), 0);
        EXPECT_GE(card->gauge()->x(), 0);
        EXPECT_LE(card->gauge()->geometry().right(), card->width());
    }
}

// Right to left the display menu is mirrored, as the data-logging one is: each
// entry's icon and name start at the right edge (the bar itself stays left to
// right).
TEST_F(SensingScreens, RightToLeftTheDisplayMenuStartsAtTheRight)
{
    connectSensors({{54, 300}});
    for (const char *code : {"he", "ar"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(code);
        SensingPage *page = openPage();
        click(page->toolbar()->displayButton());
        settle();
        const auto entries = page->toolbar()->menuEntries();
        ASSERT_EQ(entries.size(), 3);
        for (QAbstractButton *entry : entries) {
            SCOPED_TRACE(entry->accessibleName().toStdString());
            const QImage shown = entry->grab().toImage();
            const QRect ink = inkBox(shown);
            ASSERT_FALSE(ink.isNull());
            EXPECT_LT(shown.width() - 1 - ink.right(), ink.left()) << "the entry starts at the left";
        }
        click(entries[0]);
        settle();
        shell->router().pop();
        settle();
    }
    landing->setLanguage("en");
}

// The bar chart's sensor list opens beside its chooser (over it: the row
// stands at the page's foot), pointing at it: the chooser and Play stay in
// sight, in a wide and a small window and after a resize while it is open; its
// entries start at the language's start edge.
TEST_F(SensingScreens, TheBarChartsSensorListOpensBesideItsChooser)
{
    connectSensors({{54, 300}, {21, 50}, {30, 20}});
    sensing->setActiveDisplay("Bars");
    const struct {
        const char *language;
        QSize window, resized;
    } cases[] = {{"en", {1400, 760}, {1100, 700}},
                 {"he", {1400, 760}, {1100, 700}},
                 {"en", {1100, 700}, {1400, 760}},
                 {"he", {1100, 700}, {1400, 760}}};
    for (const auto &c : cases) {
        const std::string what = label(c.language, c.window);
        SCOPED_TRACE(what);
        SensingPage *page = openPageIn(c.language, c.window);
        auto *box = page->findChild<SensingBarChartBox *>();
        ASSERT_NE(box, nullptr);
        QWidget *chooser = box->findChild<QWidget *>(QStringLiteral("BarChartSensorChooser"));
        QWidget *play = box->findChild<QWidget *>(QStringLiteral("BarChartPlay"));
        ASSERT_NE(chooser, nullptr);
        const QImage before = windowPicture(page);
        click(chooser);
        settle();
        CustomPointedPopup2 *popup = box->popup();
        ASSERT_TRUE(popup && popup->isShown());
        const QImage open = windowPicture(page);
        expectBeside(what, popup->panelRect().toRect(), placeInWindow(chooser), root->size(), popup->pointer());
        expectUncovered(what, before, open, {chooser, play});
        auto *list = popup->layer()->findChild<QWidget *>(QStringLiteral("BarChartSensorList"));
        ASSERT_NE(list, nullptr);
        for (QAbstractButton *entry : list->findChildren<QAbstractButton *>())
            expectStartsAtStartEdge(what + " " + entry->objectName().toStdString(), entry,
                                    Helpers::getTextDirection());
        root->resize(c.resized);
        settle();
        ASSERT_TRUE(popup->isShown());
        expectBeside(what + " resized", popup->panelRect().toRect(), placeInWindow(chooser), root->size(),
                     popup->pointer());
        popup->dismiss();
        shell->router().pop();
        settle();
    }
    landing->setLanguage("en");
}

// The bar chart's sensor list marks one entry, the chosen sensor, by its
// colour: a pointer resting where the list opens shades no entry (the window
// system reports it as having entered), one moving over an entry shades it.
TEST_F(SensingScreens, TheBarChartsSensorListShadesOnlyAnEntryThePointerMovesOver)
{
    connectSensors({{30, 20}, {51, 20}, {54, 300}, {21, 50}, {84, 30}});
    sensing->setActiveDisplay("Bars");
    const QPoint rested = QCursor::pos();
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        SensingPage *page = openPage();
        auto *box = page->findChild<SensingBarChartBox *>();
        ASSERT_NE(box, nullptr);
        const auto entries = [box] {
            auto *list = box->popup()->layer()->findChild<QWidget *>(QStringLiteral("BarChartSensorList"));
            return list ? list->findChildren<QAbstractButton *>() : QList<QAbstractButton *>();
        };
        // The list opens where it opened before: the pointer rests on its
        // first entry, a sensor not shown, while a click opens it again.
        click(box->chooserButton());
        settle();
        ASSERT_TRUE(box->popup() && box->popup()->isShown());
        ASSERT_GE(entries().size(), 2);
        ASSERT_NE(entries().first()->objectName(), QStringLiteral("BarChartSensor84"));
        QCursor::setPos(entries().first()->mapToGlobal(centreOf(entries().first())));
        pressKey(box->popup()->layer(), Qt::Key_Escape);
        settle();
        ASSERT_FALSE(box->popup() && box->popup()->isShown());
        click(box->chooserButton());
        settle();
        ASSERT_TRUE(box->popup() && box->popup()->isShown());

        // A point of an entry's ground, clear of its icon and text.
        const bool rtl = Helpers::getTextDirection() == Qt::RightToLeft;
        const auto ground = [rtl](QWidget *window, const QAbstractButton *entry) {
            const QRect place = placeInWindow(entry);
            return windowPicture(window)
                .pixelColor(rtl ? place.left() + 3 : place.right() - 3, place.center().y())
                .name()
                .toStdString();
        };
        for (QAbstractButton *entry : entries())
            EXPECT_EQ(ground(page, entry), "#ffffff") << entry->objectName().toStdString();
        QAbstractButton *moved = entries().at(1);
        moveTo(moved, centreOf(moved));
        moveTo(moved, centreOf(moved) + QPoint(2, 0));
        EXPECT_NE(ground(page, moved), "#ffffff") << "a pointer moving over an entry shades it";
        EXPECT_EQ(ground(page, entries().first()), "#ffffff");

        QCursor::setPos(rested);
        box->popup()->dismiss();
        shell->router().pop();
        settle();
    }
    landing->setLanguage("en");
}

// A pictograph row's menu opens beside the row's menu button, pointing at it,
// for the first and the last row; its entries start at the language's start
// edge (the rows themselves stay left to right).
TEST_F(SensingScreens, APictographRowsMenuOpensBesideItsButton)
{
    noDevice();
    sensing->setActiveDisplay("Pictographs");
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        SensingPage *page = openPage();
        auto *screen = screenOf<PictographScreen>(page);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 3);
        for (int row : {0, 2}) {
            const std::string what = std::string(language) + " row " + std::to_string(row);
            SCOPED_TRACE(what);
            QWidget *button = screen->rows()[row]->findChild<QWidget *>(QStringLiteral("PictographRowMenu"));
            ASSERT_NE(button, nullptr);
            const QImage before = windowPicture(page);
            click(button);
            settle();
            CustomPointedPopup2 *menu = screen->rowMenu();
            ASSERT_TRUE(menu && menu->isShown());
            const QImage open = windowPicture(page);
            expectBeside(what, menu->panelRect().toRect(), placeInWindow(button), root->size(), menu->pointer());
            expectUncovered(what, before, open, {button});
            for (const char *entry : {"PictographMenuEdit", "PictographMenuRemove"})
                expectStartsAtStartEdge(what + " " + entry,
                                        menu->layer()->findChild<QWidget *>(QLatin1String(entry)),
                                        Helpers::getTextDirection());
            menu->dismiss();
            settle();
        }
        shell->router().pop();
        settle();
    }
    landing->setLanguage("en");
}

// Right to left each gauge stands where it stands left to right, mirrored: as
// far from the card's end edge as it is from the start edge in English.
TEST_F(SensingScreens, RightToLeftEachGaugeStandsAtItsMirroredPlace)
{
    noDevice();
    auto places = [this](const char *code) {
        landing->setLanguage(code);
        SensingPage *page = openPage();
        auto *gauges = screenOf<GaugesScreen>(page);
        QList<std::pair<int, int>> gaps; // from the card's left edge and from its right edge
        for (GaugeDisplayWidget *card : gauges->cards()) {
            const QRect g = card->gauge()->geometry();
            gaps.append({g.left(), card->width() - 1 - g.right()});
        }
        shell->router().pop();
        settle();
        return gaps;
    };
    const auto ltr = places("en");
    const auto rtl = places("he");
    ASSERT_EQ(ltr.size(), 4);
    ASSERT_EQ(rtl.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rtl[i].second, ltr[i].first, 1);
        EXPECT_NEAR(rtl[i].first, ltr[i].second, 1);
    }
}

} // namespace

// ---- small windows ----

// Whether the whole of `widget` is in sight in its window: inside every
// widget it lies in (no scroll area's viewport cuts it), with nothing over it.
bool wholeInSight(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QRect own(QPoint(0, 0), widget->size());
    for (const QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget())
        if (!outer->rect().contains(QRect(widget->mapTo(outer, QPoint(0, 0)), own.size())))
            return false;
    for (const QPoint at : {own.center(), own.topLeft() + QPoint(2, 2), own.bottomRight() - QPoint(2, 2)})
        if (widgetAt(widget, at) != widget && !widget->isAncestorOf(widgetAt(widget, at)))
            return false;
    return true;
}

// At the smallest page a window gets (a 1100 × 700 screen less a window
// manager's title bar and a desktop panel), each sensing dialog's action
// stands whole in sight as it opens, without scrolling, and a click on it acts.
TEST_F(SensingScreens, EveryDialogsActionStandsInSightAtTheSmallestWindow)
{
    // Eight sensors: two rows of choices.
    connectSensors({{54, 100}, {21, 40}, {30, 20}, {51, 20}, {84, 30}, {20, 1}, {27, 2}, {82, 3}});
    for (const char *language : {"en", "he"}) {
        SCOPED_TRACE(language);
        SensingPage *page = openPageIn(language, QSize(1100, 640));
        sensing->setActiveDisplay("Gauges");
        GaugeDisplayWidget *card = screenOf<GaugesScreen>(page)->cards()[0];
        click(card);
        settle();
        ASSERT_NE(card->dialog(), nullptr);
        auto *apply = card->dialog()->findChild<QWidget *>(QStringLiteral("ApplySettings"));
        EXPECT_TRUE(wholeInSight(apply)) << "the gauge settings' Apply is cut or hidden";
        click(card->dialog()->findChild<QWidget *>(QStringLiteral("DialogSensor82")));
        settle();
        apply = card->dialog()->findChild<QWidget *>(QStringLiteral("ApplySettings"));
        ASSERT_TRUE(wholeInSight(apply)) << "after a choice";
        click(apply);
        settle();
        EXPECT_EQ(card->dialog(), nullptr);
        EXPECT_EQ(sensing->data().gauges[0].id, 82);

        sensing->setActiveDisplay("Pictographs");
        auto *screen = screenOf<PictographScreen>(page);
        ASSERT_NE(screen, nullptr);
        click(screen->addButton());
        settle();
        ASSERT_NE(screen->dialog(), nullptr);
        auto *action = screen->dialog()->findChild<QWidget *>(QStringLiteral("PictographDialogAction"));
        EXPECT_TRUE(wholeInSight(action)) << "the pictograph dialog's action is cut or hidden";
        const qsizetype rows = sensing->itemsShowOrder().size();
        click(action);
        settle();
        EXPECT_EQ(sensing->itemsShowOrder().size(), rows + 1);
        shell->router().pop();
        settle();
    }
    landing->setLanguage("en");
}
