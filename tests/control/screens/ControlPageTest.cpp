// The Control screen on the real widgets, offscreen, in virtual time.
#include "shell/ShellFixture.h"

#include "control/ControlFieldRules.h"
#include "control/ControlView.h"
#include "control/OutputTypes.h"
#include "protocol/Sensors.h"
#include "settings/UnitHelpers.h"
#include "control/screens/ControlColorDialog.h"
#include "control/screens/ControlFilesMenu.h"
#include "control/screens/ControlPage.h"
#include "control/screens/ControlRowParts.h"
#include "control/screens/IfWidget.h"
#include "control/screens/ThenWidget.h"
#include "shell/configuration/ConfigurationDialog.h"
#include "shell/widgets/ColorPickerPanel.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/NoticeBar.h"
#include "shell/landing/LandingView.h"
#include "settings/ControlRuleIcons.h"
#include "shell/widgets/Glyph.h"
#include "support/InkChecks.h"
#include "support/MenuChecks.h"
#include "support/Pictures.h"
#include "support/PopupChecks.h"
#include "support/QtPrinters.h"
#include "support/TextRecorder.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace brenlow;
using namespace brenlow::test;

namespace {

QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

QList<qint64> ids(const QList<QVariant> &list)
{
    QList<qint64> out;
    for (const auto &v : list)
        out.append(v.toLongLong());
    return out;
}

QStringList names(const QList<QVariant> &list)
{
    QStringList out;
    for (const auto &v : list)
        out.append(v.toString());
    return out;
}

} // namespace

class ControlScreen : public ShellFixture {
protected:
    void TearDown() override
    {
        scheduler->advance(10'000);
        ShellFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ControlPage *open(QSize window = {1400, 760})
    {
        startShell();
        root->resize(window);
        auto *page = qobject_cast<ControlPage *>(shell->router().push(QStringLiteral("/Control")));
        settle();
        return page;
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // Clicks into a field, types, and leaves it with Tab.
    static void typeAndLeave(ControlValueField *field, const QString &text)
    {
        click(field->edit());
        settle();
        typeText(field->edit(), text);
        pressKey(field->edit(), Qt::Key_Tab);
        settle();
    }

    IfWidget *ifRow(ControlPage *page, int i) { return page->ifWidgets().value(i); }
    ThenWidget *thenRow(ControlPage *page, int i) { return page->thenWidgets().value(i); }

    // A then row with an output and a condition, stored as the editors would.
    void thenRule(int row, const char *output, const char *condition)
    {
        ThenObject r = control->thenItems()[row];
        r.chosenOutput = tr(output);
        control->editThenItem(r, true);
        r = control->thenItems()[row];
        r.chosenCondition = tr(condition);
        control->editThenItem(r);
        settle();
    }
};

TEST_F(ControlScreen, FirstVisitSetsUpTheListsOnce)
{
    ControlPage *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(control->allowedChosenSensorList(), (QList<qint64>{51, 21, 54, 84, 82, 83}));
    EXPECT_EQ(control->allowedOutputChosenList().size(), 8);
    // A later visit keeps what the rule has taken.
    control->addThenItem();
    ThenObject r = control->thenItems().first();
    r.chosenOutput = tr("Display");
    control->editThenItem(r, true);
    shell->router().maybePop();
    settle();
    ASSERT_NE(shell->router().push(QStringLiteral("/Control")), nullptr);
    settle();
    EXPECT_EQ(control->allowedOutputChosenList().size(), 7);
    EXPECT_EQ(control->thenItems().size(), 2);
}

TEST_F(ControlScreen, PlayStopAndLessonPlansFollowTheDevice)
{
    ControlPage *page = open();
    struct Case {
        const char *id, *mode;
        bool python, play, stop, lessons;
    } cases[] = {
        {"", "00", false, false, false, true}, {"device", "00", false, true, false, true},
        {"device", "01", false, true, false, false}, {"device", "02", false, false, true, true},
        {"device", "00", true, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.id, c.mode).arg(c.python).toStdString());
        device->setDevice(QString::fromLatin1(c.id), QStringLiteral("Velmora"), QStringLiteral("USB"));
        device->setMainMode(QString::fromLatin1(c.mode));
        coding->setIsPythonMode(c.python);
        settle();
        EXPECT_EQ(page->playButton()->isEnabled(), c.play);
        EXPECT_EQ(page->stopButton()->isEnabled(), c.stop);
        page->openFilesMenu();
        ASSERT_NE(page->filesMenu()->button("ControlMenuLessonPlans"), nullptr);
        EXPECT_EQ(page->filesMenu()->button("ControlMenuLessonPlans")->isEnabled(), c.lessons);
        page->filesMenu()->close();
        settle();
    }

    // Busy: Play shows the stop-first notice instead of uploading.
    device->setDevice("device", "Velmora", "USB");
    device->setMainMode("01");
    coding->setIsPythonMode(false);
    settle();
    takeWritten(usb);
    click(page->playButton());
    EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
    EXPECT_EQ(control->notice().text, tr("Velmora_records_sensors._STOP_recording?"));
    EXPECT_TRUE(takeWritten(usb).isEmpty());
    control->closeNotice();

    // Idle: Play runs the upload, which checks the rule first.
    device->setMainMode("00");
    settle();
    click(page->playButton());
    EXPECT_EQ(control->notice().kind, Notice::Kind::Message);
    EXPECT_EQ(control->notice().text, "Fill all data");
}

TEST_F(ControlScreen, AddButtons)
{
    ControlPage *page = open();
    EXPECT_TRUE(page->ifAddButton()->isVisible());
    click(page->ifAddButton());
    settle();
    EXPECT_EQ(control->ifItems().size(), 2);
    EXPECT_FALSE(page->ifAddButton()->isVisible());
    // The second row has the Or/And button; deleting it brings the add button back.
    ASSERT_NE(ifRow(page, 1)->orAndButton(), nullptr);
    click(ifRow(page, 1)->deleteButton());
    settle();
    EXPECT_EQ(control->ifItems().size(), 1);
    EXPECT_TRUE(page->ifAddButton()->isVisible());
    EXPECT_EQ(ifRow(page, 0)->orAndButton(), nullptr);

    for (int i = 0; i < 9; ++i) {
        click(page->thenAddButton());
        settle();
    }
    EXPECT_EQ(control->thenItems().size(), 8);
    EXPECT_TRUE(page->thenAddButton()->isVisible());
    EXPECT_EQ(page->thenWidgets().size(), 8);
}

TEST_F(ControlScreen, VoltageCrossRuleBothWays)
{
    ControlPage *page = open();
    EXPECT_TRUE(ids(ifRow(page, 0)->sensorDropdown()->offered()).contains(83));
    thenRule(0, "Voltage_right", "On");
    EXPECT_FALSE(ids(ifRow(page, 0)->sensorDropdown()->offered()).contains(83));
    EXPECT_TRUE(ids(ifRow(page, 0)->sensorDropdown()->offered()).contains(82));
    click(thenRow(page, 0)->deleteButton());
    settle();
    EXPECT_TRUE(ids(ifRow(page, 0)->sensorDropdown()->offered()).contains(83));

    ifRow(page, 0)->chooseSensor(82);
    settle();
    EXPECT_FALSE(names(thenRow(page, 0)->outputDropdown()->offered()).contains(tr("Voltage_left")));
    EXPECT_TRUE(names(thenRow(page, 0)->outputDropdown()->offered()).contains(tr("Voltage_right")));
    // The offered sensors are sorted by name.
    const QList<qint64> offered = ids(ifRow(page, 0)->sensorDropdown()->offered());
    for (int i = 1; i < offered.size(); ++i)
        EXPECT_LE(Sensors::getSensorDisplayName(offered[i - 1]).toLower(),
                  Sensors::getSensorDisplayName(offered[i]).toLower());
}

TEST_F(ControlScreen, SensorChoiceKeepsTheOperatorAndClearsTheBounds)
{
    ControlPage *page = open();
    ifRow(page, 0)->chooseSensor(54);
    settle();
    ASSERT_EQ(ifRow(page, 0)->chooserButtons().size(), 5);
    click(ifRow(page, 0)->chooserButtons()[2]); // "> / <"
    settle();
    ASSERT_EQ(ifRow(page, 0)->boundFields().size(), 2);
    EXPECT_EQ(ifRow(page, 0)->boundFields()[0]->prefix(), "> ");
    EXPECT_EQ(ifRow(page, 0)->boundFields()[1]->suffix(), "lx <");
    typeAndLeave(ifRow(page, 0)->boundFields()[0], "100");
    typeAndLeave(ifRow(page, 0)->boundFields()[1], "500");
    EXPECT_EQ(control->ifItems()[0].valueA, "100");
    EXPECT_EQ(control->ifItems()[0].valueB, "500");

    // The same sensor again changes nothing.
    const IfObject before = control->ifItems()[0];
    QSignalSpy edits(control, &ControlController::ifItemsChanged);
    ControlIconDropdown *menu = ifRow(page, 0)->sensorDropdown();
    ASSERT_TRUE(chooseItem(menu, menu->itemText(menu->findData(QVariant(qint64(54))))));
    settle();
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(control->ifItems()[0], before);

    // Another sensor keeps "> / <" and clears both bounds.
    menu = ifRow(page, 0)->sensorDropdown();
    ASSERT_TRUE(chooseItem(menu, menu->itemText(menu->findData(QVariant(qint64(21))))));
    settle();
    EXPECT_EQ(control->ifItems()[0].chosenSensor, 21);
    EXPECT_EQ(control->ifItems()[0].chosenCondition, "> / <");
    EXPECT_EQ(control->ifItems()[0].valueA, std::nullopt);
    ASSERT_EQ(ifRow(page, 0)->boundFields().size(), 2);
    EXPECT_EQ(ifRow(page, 0)->boundFields()[0]->text(), "");

    // Sound: 30 then 10 in the second field gives 20.
    typeAndLeave(ifRow(page, 0)->boundFields()[0], "30");
    typeAndLeave(ifRow(page, 0)->boundFields()[1], "10");
    EXPECT_EQ(control->ifItems()[0].valueB, "20");
    EXPECT_EQ(ifRow(page, 0)->boundFields()[1]->text(), "20");

    // A typed text survives a rebuild while its stored bound is unchanged.
    ifRow(page, 0)->boundFields()[0]->edit()->setText("4");
    control->refreshIfItems();
    settle();
    EXPECT_EQ(ifRow(page, 0)->boundFields()[0]->text(), "4");
    EXPECT_EQ(control->ifItems()[0].valueA, "30");

    // Choosing another operator in the popup drops the bounds.
    ifRow(page, 0)->openOperatorPopup();
    ASSERT_NE(ifRow(page, 0)->openPopup(), nullptr);
    ifRow(page, 0)->chooseOperator(">");
    settle();
    EXPECT_EQ(control->ifItems()[0].valueA, std::nullopt);
    EXPECT_EQ(ifRow(page, 0)->boundFields().size(), 1);
}

TEST_F(ControlScreen, ThenRowEditors)
{
    ControlPage *page = open();
    thenRule(0, "Servo_left", "Angle");
    typeAndLeave(thenRow(page, 0)->valueField(1), "-95");
    EXPECT_EQ(control->thenItems()[0].value1, "-90");

    // Angle_sweep drops the values; choosing it again clears those typed since.
    ASSERT_TRUE(chooseItem(thenRow(page, 0)->conditionDropdown(), tr("Angle_sweep")));
    settle();
    EXPECT_EQ(control->thenItems()[0].value1, std::nullopt);
    typeAndLeave(thenRow(page, 0)->valueField(1), "10");
    typeAndLeave(thenRow(page, 0)->valueField(2), "40");
    EXPECT_EQ(control->thenItems()[0].value2, "40");
    DropdownControl *condition = thenRow(page, 0)->conditionDropdown();
    ASSERT_TRUE(chooseItem(condition, condition->itemText(condition->findText(tr("Angle_sweep")))));
    settle();
    EXPECT_EQ(control->thenItems()[0].value1, std::nullopt);
    EXPECT_EQ(control->thenItems()[0].value2, std::nullopt);
    EXPECT_EQ(thenRow(page, 0)->valueField(1)->text(), "");

    // Lowest below highest: Min 50 with Max 50 empties Min.
    typeAndLeave(thenRow(page, 0)->valueField(1), "50");
    typeAndLeave(thenRow(page, 0)->valueField(2), "50");
    settle();
    EXPECT_EQ(control->thenItems()[0].value1, std::nullopt);
    EXPECT_EQ(thenRow(page, 0)->valueField(1)->text(), "");

    // Speed on a servo: the direction chooser, then the chosen-direction button and its popup.
    ASSERT_TRUE(chooseItem(thenRow(page, 0)->conditionDropdown(), tr("Speed")));
    settle();
    ASSERT_EQ(thenRow(page, 0)->directionButtons().size(), 2);
    click(thenRow(page, 0)->directionButtons()[1]);
    settle();
    EXPECT_EQ(control->thenItems()[0].value2, "ff");
    ASSERT_NE(thenRow(page, 0)->directionButton(), nullptr);
    click(thenRow(page, 0)->directionButton());
    ASSERT_NE(thenRow(page, 0)->openPopup(), nullptr);
    EXPECT_TRUE(thenRow(page, 0)->openPopup()->isShown());
    // Escape closes the popup and leaves the page where it is.
    pressKey(page, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shell->router().currentRoute(), "/Control");

    // Sound row: the note "C# " stores 13 and shows "C# ".
    control->addThenItem();
    settle();
    thenRule(1, "Sound", "Note");
    DropdownControl *note = thenRow(page, 1)->noteChoice();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(chooseItem(note, note->itemText(13)));
    settle();
    EXPECT_EQ(control->thenItems()[1].value1, "13");
    EXPECT_EQ(thenRow(page, 1)->noteChoice()->currentText(), "C# ");
    EXPECT_EQ(thenRow(page, 1)->noteChoice()->fill(), QColor("#FD9A9E"));

    // A Sound row from a file: durations and their unit.
    ThenObject r = control->thenItems()[1];
    r.chosenCondition = tr("Sound");
    control->editThenItem(r);
    settle();
    DropdownControl *duration = thenRow(page, 1)->durationChoice();
    ASSERT_NE(duration, nullptr);
    ASSERT_TRUE(chooseItem(duration, duration->itemText(6))); // "2500"
    settle();
    EXPECT_EQ(control->thenItems()[1].value3, "05");
    EXPECT_EQ(thenRow(page, 1)->durationChoice()->shownSuffix(), "ms");
    ASSERT_TRUE(chooseItem(thenRow(page, 1)->durationChoice(), thenRow(page, 1)->durationChoice()->itemText(0))); // "On"
    settle();
    EXPECT_EQ(control->thenItems()[1].value3, "ff");
    EXPECT_EQ(thenRow(page, 1)->durationChoice()->shownSuffix(), "");
    typeAndLeave(thenRow(page, 1)->valueField(1), "150");
    EXPECT_EQ(control->thenItems()[1].value1, "200");
}

TEST_F(ControlScreen, ColourDialogStoresEveryMove)
{
    ControlPage *page = open();
    thenRule(0, "Display", "Off");
    ThenObject r = control->thenItems()[0];
    r.chosenCondition = tr("Color");
    control->editThenItem(r);
    r = control->thenItems()[0];
    r.value1 = "12";
    control->editThenItem(r);
    settle();
    ASSERT_NE(thenRow(page, 0)->colorButton(), nullptr);
    EXPECT_EQ(thenRow(page, 0)->colorButton()->fillColor(), QColor(Qt::black));

    click(thenRow(page, 0)->colorButton());
    settle();
    auto *dialog = qobject_cast<ControlColorDialog *>(shell->router().top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->dialogData(), "#000001");
    EXPECT_EQ(dialog->picker()->area()->size(), QSize(300, 210));

    QSignalSpy stored(control, &ControlController::thenItemsChanged);
    QWidget *area = dialog->picker()->area();
    drag(area, {QPoint(area->width() - 1, 0), QPoint(250, 30), QPoint(200, 30), QPoint(150, 30)});
    EXPECT_EQ(stored.count(), 4);
    const auto values = ControlFields::colorValues(dialog->picker()->color());
    EXPECT_EQ(control->thenItems()[0].value1, values[0]);
    EXPECT_EQ(control->thenItems()[0].value2, values[1]);
    EXPECT_EQ(control->thenItems()[0].value3, values[2]);
    EXPECT_EQ(dialog->dialogData(), dialog->picker()->color().name());

    pressKey(dialog, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shell->router().currentRoute(), "/Control");
    EXPECT_EQ(qobject_cast<ControlPage *>(shell->router().top()), page);
    EXPECT_EQ(thenRow(page, 0)->colorButton()->fillColor(),
              QColor("#" + values[0] + values[1] + values[2]));
}

// Over the page the colour dialog hides nothing but its panel and pointer, and
// the thumb of a colour at the area's corner shows whole.
TEST_F(ControlScreen, ColourDialogLeavesThePageAsItIsAndShowsItsWholeThumb)
{
    ControlPage *page = open();
    thenRule(0, "Display", "Off");
    ThenObject r = control->thenItems()[0];
    r.chosenCondition = tr("Color");
    control->editThenItem(r);
    settle();
    ASSERT_NE(thenRow(page, 0)->colorButton(), nullptr);
    const QImage before = windowPicture(page);
    click(thenRow(page, 0)->colorButton());
    settle();
    auto *dialog = qobject_cast<ControlColorDialog *>(shell->router().top());
    ASSERT_NE(dialog, nullptr);

    const QImage open = windowPicture(page);
    const QRect panel = placeInWindow(dialog->panel());
    const QRect pointer = dialog->pointer().boundingRect().toAlignedRect().translated(placeInWindow(dialog).topLeft());
    int outside = 0, differing = 0;
    for (const QRect &band : {QRect(0, 0, open.width(), panel.top()), QRect(0, 0, panel.left(), open.height()),
                              QRect(panel.right() + 1, 0, open.width(), open.height())}) {
        const QRect in = band.intersected(open.rect());
        outside += in.width() * in.height();
        differing += differingPixels(open, before, in, 3) - differingPixels(open, before, in & pointer, 3);
    }
    ASSERT_GT(outside, 0);
    EXPECT_EQ(differing, 0) << "the page is changed around the dialog";

    // A full colour: the thumb at the area's top right corner, its white ring whole.
    // (Compared with the area while the thumb is away: the ground round the field is white too.)
    QWidget *area = dialog->picker()->area();
    drag(area, {QPoint(area->width() / 2, area->height() / 2), QPoint(0, area->height() - 1)});
    settle();
    const QImage ground = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    drag(area, {QPoint(area->width() / 2, area->height() / 2), QPoint(area->width() - 1, 0)});
    settle();
    EXPECT_EQ(dialog->picker()->color().toHsv().saturation(), 255);
    EXPECT_EQ(dialog->picker()->color().toHsv().value(), 255);
    const QImage picture = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect ring;
    for (int y = 0; y < 40; ++y)
        for (int x = picture.width() - 40; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y), g = ground.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(g)), std::abs(qGreen(p) - qGreen(g)),
                          std::abs(qBlue(p) - qBlue(g))}) > 60)
                ring |= QRect(x, y, 1, 1);
        }
    // The thumb with its white ring and dark outline: 22 px across, its outline
    // reaching the area's edge.
    EXPECT_GE(ring.width(), 21) << "the thumb is cut by the area's edge";
    EXPECT_GE(ring.height(), 21) << "the thumb is cut by the area's edge";
}

// A number field shows its whole hint, never cut short with an ellipsis.
TEST_F(ControlScreen, NumberFieldsShowTheirWholeHint)
{
    ControlPage *page = open();
    thenRule(0, "Sound", "Note");
    control->addThenItem();
    settle();
    thenRule(1, "Sound", "Sound_sweep");
    control->addThenItem();
    settle();
    thenRule(2, "Servo_left", "Angle_sweep");
    const struct {
        int row, field;
        const char *hint;
    } cases[] = {{0, 2, "Volume"}, {1, 1, "Volume"}, {2, 1, "Min"}, {2, 2, "Max"}};
    for (const auto &c : cases) {
        ControlValueField *field = thenRow(page, c.row)->valueField(c.field);
        ASSERT_NE(field, nullptr) << c.hint;
        ASSERT_TRUE(field->text().isEmpty());
        QStringList drawn;
        for (const auto &run : TextRecorder::textsOf(field->edit()))
            drawn.append(run.text);
        EXPECT_EQ(drawn.join(""), tr(c.hint)) << c.row << " " << c.field;
    }
}

TEST_F(ControlScreen, UnitChangeRedrawsTheBounds)
{
    ControlPage *page = open();
    device->setDevice("", "", "");
    ifRow(page, 0)->chooseSensor(51);
    settle();
    ifRow(page, 0)->chooseOperator(">");
    settle();
    ASSERT_EQ(ifRow(page, 0)->boundFields().size(), 1);
    EXPECT_EQ(ifRow(page, 0)->boundFields()[0]->suffix(), Helpers::getUnitTemperatureBySettings());
    const QString before = Helpers::getUnitTemperatureBySettings();
    landing->setTemperatureUnitIsC(!landing->temperatureUnitIsC(), true);
    settle();
    EXPECT_NE(Helpers::getUnitTemperatureBySettings(), before);
    EXPECT_EQ(ifRow(page, 0)->boundFields()[0]->suffix(), Helpers::getUnitTemperatureBySettings());
    landing->setTemperatureUnitIsC(true, true);
}

TEST_F(ControlScreen, ArabicMirrorsThePanelsNotTheHeader)
{
    ControlPage *page = open();
    EXPECT_LT(page->ifPanel()->x(), page->thenPanel()->x());
    landing->setLanguage("ar");
    settle();
    EXPECT_GT(page->ifPanel()->x(), page->thenPanel()->x());
    EXPECT_LT(page->homeButton()->x(), page->filesButton()->x());
    EXPECT_EQ(page->headerRow()->layoutDirection(), Qt::LeftToRight);
    landing->setLanguage("en");
    settle();
}

TEST_F(ControlScreen, PageWidthAndNotices)
{
    EXPECT_DOUBLE_EQ(ControlPage::pageWidth(1400), 1372);
    EXPECT_DOUBLE_EQ(ControlPage::pageWidth(1481), 1481 * 0.9);
    ControlPage *page = open();
    EXPECT_EQ(page->content()->width(), 1372);

    control->showMsg("Note", "Started");
    settle();
    auto *bar = root->findChild<NoticeBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->textLabel()->text(), "Started");
    EXPECT_EQ(control->notice().maxWidth, 250);
    EXPECT_EQ(control->notice().durationMs, 1500);
    control->showMsg("Note", "Stopped");
    settle();
    EXPECT_EQ(bar->textLabel()->text(), "Stopped");
    // The stop-first notice of a running rule, with its stop button.
    device->setMainMode("02");
    control->showStopMsg();
    settle();
    const QString busy = tr("Velmora_is_in_Control_mode._STOP_Control?");
    EXPECT_EQ(bar->textLabel()->text(), busy);
    EXPECT_DOUBLE_EQ(control->notice().maxWidth, 9.8 * busy.size() + 145);
    ASSERT_NE(bar->stopButton(), nullptr);
    // Home closes the notice first and stays on the page.
    click(page->homeButton());
    settle();
    EXPECT_FALSE(control->notice().isShown());
    EXPECT_EQ(shell->router().currentRoute(), "/Control");
    click(page->homeButton());
    settle();
    EXPECT_EQ(shell->router().currentRoute(), "/");
}

TEST_F(ControlScreen, FilesMenuRunsTheFileActions)
{
    locations->downloadsDir = temp.filePath("Downloads");
    QDir().mkpath(locations->downloadsDir);
    ControlPage *page = open();
    click(page->filesButton());
    ASSERT_TRUE(page->filesMenu()->isOpen());
    QAbstractButton *share = page->filesMenu()->button("ControlMenuShareOpen");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->accessibleName(), tr("Share") + " " + tr("Open"));
    click(share);
    settle();
    EXPECT_FALSE(page->filesMenu()->isOpen());
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked[0][0], tr("Open_control_data"));
    EXPECT_EQ(picker->asked[0][2], "json");

    // A lesson plan is shown on "/Pdf".
    const QString pdf = temp.filePath("plan.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%%EOF\n");
    file.close();
    picker->answer = pdf;
    page->openFilesMenu();
    click(page->filesMenu()->button("ControlMenuLessonPlans"));
    settle();
    EXPECT_EQ(picker->asked.last()[0], tr("Open_lesson_plan"));
    EXPECT_EQ(shell->router().currentRoute(), "/Pdf");
}

TEST_F(ControlScreen, SectionBackClosesANoticeFirst)
{
    startShell();
    auto *section = qobject_cast<LandingView *>(shell->router().push(QStringLiteral("/EngineeringNavigationView")));
    ASSERT_NE(section, nullptr);
    settle();
    control->showMsg("Note", "Stopped");
    click(section->backButton());
    settle();
    EXPECT_FALSE(control->notice().isShown());
    EXPECT_EQ(shell->router().currentRoute(), "/EngineeringNavigationView");
    click(section->backButton());
    settle();
    EXPECT_EQ(shell->router().currentRoute(), "/");
}

// An output's icon holds letters ("R", "L", "AV"): under Arabic and Hebrew the
// chosen output shows its icon as it is, never mirrored.
TEST_F(ControlScreen, RightToLeftShowsTheChosenOutputsIconUnmirrored)
{
    ControlPage *page = open();
    const char *outputs[] = {"Voltage_right", "Servo_left", "Contact_right"};
    for (const char *code : {"ar", "he"}) {
        landing->setLanguage(code);
        control->resetThenItems();
        settle();
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(std::string(code) + " " + outputs[row]);
            if (row > 0) {
                control->addThenItem();
                settle();
            }
            ASSERT_TRUE(chooseItem(thenRow(page, row)->outputDropdown(), QStringLiteral("  ") + tr(outputs[row])));
            settle();
            QWidget *field = thenRow(page, row)->outputDropdown();
            ASSERT_EQ(field->layoutDirection(), Qt::RightToLeft);
            const QImage shown = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The icon stands at the field's centre, 38 × 38.
            const QRect square(int(field->width() / 2.0 - 19), int(field->height() / 2.0 - 19), 38, 38);
            QImage icon(38, 38, QImage::Format_ARGB32);
            icon.fill(Qt::white);
            {
                QPainter p(&icon);
                p.drawPixmap(0, 0, renderSvg(Helpers::getThenIconStrByName(tr(outputs[row])), QSizeF(38, 38)));
            }
            const QImage region = shown.copy(square);
            const double asIs = maskDifference(inkMask(region), inkMask(icon));
            const double mirrored = maskDifference(inkMask(region), inkMask(icon.mirrored(true, false)));
            EXPECT_LT(asIs, mirrored);
        }
    }
    landing->setLanguage("en");
    settle();
}

// Right to left a condition's hint and its chosen value read from the field's
// right edge, as the page's other drop-downs do: on a page opened in the
// language and after a switch to another.
TEST_F(ControlScreen, RightToLeftAConditionsHintAndValueStartAtTheRightOfItsField)
{
    landing->setLanguage("ar");
    ControlPage *page = open();
    for (const char *code : {"ar", "he"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(code);
        control->resetThenItems();
        settle();
        ASSERT_TRUE(chooseItem(thenRow(page, 0)->outputDropdown(), QStringLiteral("  ") + tr("Voltage_right")));
        settle();
        // The gaps between the shown text's ink and the field's right and left edges.
        auto gaps = [](QWidget *field) {
            const QImage shown = field->grab().toImage();
            // Inside the rounded ends and the border.
            const QRect ink = inkBox(shown, QRect(24, shown.height() / 4, shown.width() - 48, shown.height() / 2));
            return std::pair{shown.width() - 1 - ink.right(), ink.isNull() ? -1 : ink.left()};
        };
        QComboBox *condition = thenRow(page, 0)->conditionDropdown();
        ASSERT_TRUE(condition && condition->count() > 0);
        const auto [hintStart, hintEnd] = gaps(condition);
        EXPECT_LT(hintStart, hintEnd) << "the hint stands at the left";
        ASSERT_TRUE(chooseItem(condition, condition->itemText(0)));
        settle();
        const auto [valueStart, valueEnd] = gaps(thenRow(page, 0)->conditionDropdown());
        EXPECT_LT(valueStart, valueEnd) << "the value stands at the left";
    }
    landing->setLanguage("en");
    settle();
}

namespace {

// The ink of a field's text band split into runs of columns with at least
// `gap` blank columns between them (a sign, a number, a unit), left to right.
QList<QRect> inkRuns(const QImage &image, QRect band, int gap = 5)
{
    const QRgb background = image.pixel(band.topLeft());
    QList<QRect> runs;
    int blank = gap;
    for (int x = band.left(); x <= band.right(); ++x) {
        bool ink = false;
        for (int y = band.top(); y <= band.bottom() && !ink; ++y)
            ink = isInk(image.pixel(x, y), background);
        if (!ink) {
            ++blank;
            continue;
        }
        if (blank >= gap || runs.isEmpty())
            runs.append(QRect(x, band.top(), 1, band.height()));
        else
            runs.last().setRight(x);
        blank = 0;
    }
    return runs;
}

// Which comparison sign a bound field draws at one end, its left (atLeft) or
// its right: +1 for ">", -1 for "<", 0 when the ink there is no sign (a unit
// or a number). The ink is matched with the two signs drawn in the field's font.
int signAtEnd(ControlValueField *field, bool atLeft)
{
    const QImage shown = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Inside the rounded border: the text's band.
    const QRect band(20, shown.height() / 4, shown.width() - 40, shown.height() / 2);
    const QList<QRect> runs = inkRuns(shown, band);
    if (runs.size() < 3)
        return 0; // a sign, a number and a unit
    const QImage end = inkMask(shown, atLeft ? runs.first() : runs.last());
    const QFont font = field->findChild<QLabel *>(QStringLiteral("ControlValueSuffix"))->font();
    auto drawn = [&](const QString &sign) { return inkMask(drawnText(sign, font, QSize(40, 40), Qt::LeftToRight)); };
    const QImage greaterSign = drawn(QStringLiteral(">"));
    // A unit or a number is wider or taller than a sign.
    if (std::abs(end.width() - greaterSign.width()) > 3 || std::abs(end.height() - greaterSign.height()) > 3)
        return 0;
    const double greater = maskDifference(end, greaterSign);
    const double less = maskDifference(end, drawn(QStringLiteral("<")));
    if (std::min(greater, less) > 0.4)
        return 0;
    return greater < less ? 1 : -1;
}

} // namespace

// A comparison sign turns with its row: built by clicks in Hebrew and in
// Arabic, the rule's signs point the other way than in English, so the rule
// reads from the right what it reads in English from the left, each bound's
// sign stands at its field's outer end (its number beside its unit), and the
// device is sent the same frame in every language.
TEST_F(ControlScreen, ComparisonSignsTurnWithTheRowAndTheDeviceGetsTheSameRule)
{
    ControlPage *page = open();
    device->setDevice("device", "Velmora", "USB");
    device->setMainMode("00");
    // Play, and the frame of the if rows it sends first.
    auto played = [&] {
        takeWritten(usb);
        click(page->playButton());
        const QStringList written = takeWritten(usb);
        scheduler->advance(ControlView::kEchoTimeoutMs + 1000);
        settle();
        return written.value(0);
    };
    QStringList english;
    for (const char *code : {"en", "he", "ar"}) {
        SCOPED_TRACE(code);
        const bool rtl = std::string(code) != "en";
        landing->setLanguage(code);
        control->resetIfItems();
        control->resetThenItems();
        settle();
        QStringList frames;
        ASSERT_TRUE(chooseItem(thenRow(page, 0)->outputDropdown(), QStringLiteral("  ") + tr("Voltage_right")));
        settle();
        DropdownControl *condition = thenRow(page, 0)->conditionDropdown();
        ASSERT_TRUE(chooseItem(condition, condition->itemText(condition->findText(tr("On")))));
        settle();
        ControlIconDropdown *sensors = ifRow(page, 0)->sensorDropdown();
        ASSERT_TRUE(chooseItem(sensors, sensors->itemText(sensors->findData(QVariant(qint64(54))))));
        settle();
        ASSERT_EQ(ifRow(page, 0)->chooserButtons().size(), 5);
        click(ifRow(page, 0)->chooserButtons()[0]); // ">"
        settle();
        ASSERT_EQ(control->ifItems()[0].chosenCondition, ">");
        typeAndLeave(ifRow(page, 0)->boundFields().value(0), "25");

        // The chosen operator's button: "sensor > 25" from the start edge.
        IconButtonWidget *sign = ifRow(page, 0)->operatorButton();
        ASSERT_NE(sign, nullptr);
        ASSERT_EQ(sign->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QImage drawn = sign->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint centre = drawn.rect().center();
        EXPECT_EQ(pointing(drawn, QRect(centre - QPoint(18, 18), QSize(36, 36))), rtl ? -1 : 1)
            << "the sign of \">\" on its button";
        frames.append(played());

        // "> / <" chosen in the operator's popup: two bounds.
        click(sign);
        settle();
        ASSERT_NE(ifRow(page, 0)->openPopup(), nullptr);
        auto *between = ifRow(page, 0)->openPopup()->layer()->findChild<IconButtonWidget *>(QStringLiteral("Between"));
        ASSERT_NE(between, nullptr);
        click(between);
        settle();
        ASSERT_EQ(ifRow(page, 0)->boundFields().size(), 2);
        typeAndLeave(ifRow(page, 0)->boundFields()[0], "100");
        typeAndLeave(ifRow(page, 0)->boundFields()[1], "500");
        ASSERT_EQ(control->ifItems()[0].valueA, "100");
        ASSERT_EQ(control->ifItems()[0].valueB, "500");
        // "> 100 lx" and "500 lx <" from the start edge: the first sign at the
        // start end of its field, the second at the far end, both turned.
        EXPECT_EQ(signAtEnd(ifRow(page, 0)->boundFields()[0], !rtl), rtl ? -1 : 1) << "the first bound's sign";
        EXPECT_EQ(signAtEnd(ifRow(page, 0)->boundFields()[1], rtl), rtl ? 1 : -1) << "the second bound's sign";
        frames.append(played());

        if (english.isEmpty())
            english = frames;
        EXPECT_EQ(frames, english) << "the rules sent to the device";
    }
    ASSERT_EQ(english.size(), 2);
    EXPECT_TRUE(english[0].contains(QStringLiteral("a136"))) << english[0].toStdString();
    EXPECT_TRUE(english[1].contains(QStringLiteral("a336"))) << english[1].toStdString();
    landing->setLanguage("en");
    settle();
}

namespace {

// The sign drawn at a round operator button's centre: +1 for ">", -1 for "<"
// (inside the ring of a bordered button).
int signOn(IconButtonWidget *button)
{
    const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return pointing(drawn, QRect(drawn.rect().center() - QPoint(13, 13), QSize(27, 27)));
}

} // namespace

// Signs follow the language in force whenever they are drawn, also on a rule
// built before a language switch: rules built by clicks in English, then
// Arabic, Hebrew and English chosen in the landing page's Configuration
// dialog and the page entered again, read as rules built in that language.
TEST_F(ControlScreen, ARuleBuiltBeforeALanguageSwitchReadsInTheLanguageInForce)
{
    ControlPage *page = open();
    device->setDevice("device", "Velmora", "USB");
    device->setMainMode("00");
    // The start step that follows the home page's first frame (the settings file read).
    scheduler->advance(100);
    settle();
    // Home, the language chosen by its name in the Configuration dialog and
    // Apply, then the page entered again.
    auto switchTo = [&](const char *name) -> ControlPage * {
        click(page->homeButton());
        settle();
        EXPECT_EQ(shell->router().currentRoute(), "/");
        if (!chooseLanguageFromHome(QString::fromUtf8(name)))
            return nullptr;
        auto *entered = qobject_cast<ControlPage *>(shell->router().push(QStringLiteral("/Control")));
        settle();
        return entered;
    };
    auto chooseSensor = [&](int row, qint64 id) {
        ControlIconDropdown *sensors = ifRow(page, row)->sensorDropdown();
        return chooseItem(sensors, sensors->itemText(sensors->findData(QVariant(id))));
    };
    const struct {
        const char *code, *name;
    } languages[] = {{"ar", "العربية"}, {"he", "עברית"}, {"en", "English"}};

    // Ext. Temperature > 30, and Light between 100 and 500.
    ASSERT_TRUE(chooseSensor(0, 51));
    settle();
    click(ifRow(page, 0)->chooserButtons().value(0)); // ">"
    settle();
    typeAndLeave(ifRow(page, 0)->boundFields().value(0), "30");
    click(page->ifAddButton());
    settle();
    ASSERT_TRUE(chooseSensor(1, 54));
    settle();
    click(ifRow(page, 1)->chooserButtons().value(2)); // "> / <"
    settle();
    typeAndLeave(ifRow(page, 1)->boundFields().value(0), "100");
    typeAndLeave(ifRow(page, 1)->boundFields().value(1), "500");
    ASSERT_EQ(control->ifItems()[0].chosenCondition, ">");
    ASSERT_EQ(control->ifItems()[1].valueB, "500");
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        page = switchTo(language.name);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(landing->language(), language.code);
        const bool rtl = std::string(language.code) != "en";
        const int greater = rtl ? -1 : 1;
        ASSERT_EQ(ifRow(page, 0)->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        ASSERT_NE(ifRow(page, 1)->orAndButton(), nullptr);
        EXPECT_EQ(ifRow(page, 1)->orAndButton()->text(), tr("Or")) << "the rows' connector";
        EXPECT_EQ(signOn(ifRow(page, 0)->operatorButton()), greater) << "the operator button";
        EXPECT_EQ(signAtEnd(ifRow(page, 1)->boundFields().value(0), !rtl), greater) << "the first bound's sign";
        EXPECT_EQ(signAtEnd(ifRow(page, 1)->boundFields().value(1), rtl), -greater) << "the second bound's sign";
        click(ifRow(page, 0)->operatorButton());
        settle();
        ASSERT_NE(ifRow(page, 0)->openPopup(), nullptr);
        QWidget *popup = ifRow(page, 0)->openPopup()->layer();
        for (const auto &[name, sign] : {std::pair{"Above", greater}, std::pair{"Below", -greater}}) {
            auto *button = popup->findChild<IconButtonWidget *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(signOn(button), sign) << "the popup's " << name;
        }
        pressKey(popup, Qt::Key_Escape);
        settle();
        EXPECT_EQ(ifRow(page, 0)->openPopup(), nullptr);
    }

    // A row with its sensor and no operator yet: the chooser strip.
    click(ifRow(page, 1)->deleteButton());
    settle();
    click(ifRow(page, 0)->deleteButton());
    settle();
    ASSERT_TRUE(chooseSensor(0, 54));
    settle();
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        page = switchTo(language.name);
        ASSERT_NE(page, nullptr);
        const int greater = std::string(language.code) != "en" ? -1 : 1;
        const QList<IconButtonWidget *> chooser = ifRow(page, 0)->chooserButtons();
        ASSERT_EQ(chooser.size(), 5);
        EXPECT_EQ(signOn(chooser[0]), greater) << "the chooser's \">\"";
        EXPECT_EQ(signOn(chooser[1]), -greater) << "the chooser's \"<\"";
    }
}

// Milliseconds read on the control page as on every page: in the language's
// own word, in the sound's duration and the toggle's period alike (outputs
// chosen by clicks; the Sound and Toggle conditions only a file brings in).
TEST_F(ControlScreen, MillisecondsReadInTheLanguage)
{
    ControlPage *page = open();
    struct Case {
        const char *code, *millisecond;
    };
    for (const Case &c : {Case{"ar", "مللي ث"}, Case{"th", "มิลลิวินาที"}, Case{"en", "ms"}}) {
        SCOPED_TRACE(c.code);
        landing->setLanguage(c.code);
        control->resetThenItems();
        settle();
        ASSERT_TRUE(chooseItem(thenRow(page, 0)->outputDropdown(), QStringLiteral("  ") + tr("Sound")));
        settle();
        // The Sound condition comes only from a file.
        ThenObject sound = control->thenItems()[0];
        sound.chosenCondition = tr("Sound");
        control->editThenItem(sound);
        settle();
        DropdownControl *duration = thenRow(page, 0)->durationChoice();
        ASSERT_NE(duration, nullptr);
        ASSERT_TRUE(chooseItem(duration, duration->itemText(6))); // "2500"
        settle();
        EXPECT_EQ(thenRow(page, 0)->durationChoice()->shownSuffix(), QString::fromUtf8(c.millisecond));

        click(page->thenAddButton());
        settle();
        ASSERT_TRUE(chooseItem(thenRow(page, 1)->outputDropdown(), QStringLiteral("  ") + tr("Voltage_right")));
        settle();
        ThenObject toggle = control->thenItems()[1];
        toggle.chosenCondition = tr("Toggle");
        control->editThenItem(toggle);
        settle();
        ASSERT_NE(thenRow(page, 1)->valueField(1), nullptr);
        EXPECT_EQ(thenRow(page, 1)->valueField(1)->suffix(), QString::fromUtf8(c.millisecond));
    }
}

// Right to left every field, list and menu of the page starts at the right
// edge: a list's entries (icon at the right, its name beside it) and a number
// field's typed value, which stands where its hint stood, whatever its unit.
TEST_F(ControlScreen, RightToLeftFieldsAndListsStartAtTheRight)
{
    ControlPage *page = open();
    for (const char *code : {"he", "ar"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(code);
        control->resetThenItems();
        settle();
        for (ControlIconDropdown *list : {ifRow(page, 0)->sensorDropdown(), thenRow(page, 0)->outputDropdown()}) {
            SCOPED_TRACE(list->objectName().toStdString());
            click(list);
            settle();
            QAbstractItemView *view = list->view();
            ASSERT_TRUE(view->isVisible());
            const QImage rows = view->viewport()->grab().toImage();
            const QList<int> shown = shownRows(list);
            for (int r : shown) {
                const QRect row = view->visualRect(list->model()->index(r, 0));
                SCOPED_TRACE(list->itemText(r).trimmed().toStdString());
                const QRect ink = inkBox(rows, row.adjusted(1, 1, -1, -1));
                ASSERT_FALSE(ink.isNull());
                // The icon at the right edge (clear of it by the entries' inset),
                // the name beside it: nothing at the left edge.
                EXPECT_LE(row.right() - ink.right(), 40) << "nothing at the right edge";
                EXPECT_GE(ink.left() - row.left(), 40) << "the icon stands at the left edge";
            }
            EXPECT_GT(shown.size(), 0);
            pressKey(view, Qt::Key_Escape);
            settle();
        }

        // The gaps between a number field's ink and its line's right and left edges.
        // (The line's own background is transparent: the field is read, inside its border.)
        auto gaps = [](ControlValueField *field) {
            const QImage image = field->grab().toImage();
            const QRect line = field->edit()->geometry();
            const QRect ink = inkBox(image, line.adjusted(2, 4, -2, -4));
            return std::pair{line.right() - ink.right(), ink.isNull() ? -1 : ink.left() - line.left()};
        };
        const struct {
            const char *output, *condition;
            int field;
            const char *typed;
        } fields[] = {{"Sound", "Note", 2, "50"}, {"Sound", "Sound_sweep", 1, "80"}, {"Servo_left", "Angle_sweep", 2, "90"}};
        for (const auto &f : fields) {
            SCOPED_TRACE(std::string(f.condition) + " " + std::to_string(f.field));
            control->resetThenItems();
            settle();
            thenRule(0, f.output, f.condition);
            ControlValueField *field = thenRow(page, 0)->valueField(f.field);
            ASSERT_NE(field, nullptr);
            const auto [hintEnd, hintStart] = gaps(field);
            EXPECT_LT(hintEnd, hintStart) << "the hint stands at the left";
            click(field->edit());
            settle();
            typeText(field->edit(), QString::fromLatin1(f.typed));
            settle();
            const auto [typedEnd, typedStart] = gaps(field);
            EXPECT_LT(typedEnd, typedStart) << "the typed value stands at the left";
            pressKey(field->edit(), Qt::Key_Tab);
            settle();
            field = thenRow(page, 0)->valueField(f.field);
            ASSERT_NE(field, nullptr);
            ASSERT_EQ(field->text(), QString::fromLatin1(f.typed));
            const auto [keptEnd, keptStart] = gaps(field);
            EXPECT_LT(keptEnd, keptStart) << "the kept value stands at the left";
        }
    }
    landing->setLanguage("en");
    settle();
}

// The colour panel opens beside its swatch, pointing at it: the swatch, the
// row's delete button and Play stay in sight, left to right and right to left,
// and inside a small window too. In a wide window it leaves every row's
// choosers and the panel's title in sight, also for the second row; in a small
// one a second row's swatch has room neither under nor over it, and the panel
// stands at its side, over the row's choosers. Resized while open, the page
// reflows and the panel follows its swatch.
TEST_F(ControlScreen, ColourPanelOpensBesideItsSwatch)
{
    const struct {
        const char *language;
        QSize window, resized;
        int row;
        bool choosersInSight;
    } cases[] = {{"en", {1400, 760}, {1100, 700}, 0, true},
                 {"he", {1400, 760}, {1100, 700}, 0, true},
                 {"en", {1400, 760}, {1100, 700}, 1, true},
                 {"he", {1400, 760}, {1100, 700}, 1, true},
                 {"ar", {1100, 700}, {1400, 760}, 1, false},
                 {"en", {1100, 700}, {1400, 760}, 1, false}};
    ControlPage *page = open();
    for (const auto &c : cases) {
        const std::string what = std::string(c.language) + " " + std::to_string(c.window.width()) + " row " +
                                 std::to_string(c.row);
        SCOPED_TRACE(what);
        root->resize(c.window);
        landing->setLanguage(QString::fromLatin1(c.language));
        control->resetThenItems();
        settle();
        if (c.row == 1) {
            thenRule(0, "Sound", "Note");
            control->addThenItem();
            settle();
        }
        thenRule(c.row, "Display", "Off");
        ThenObject r = control->thenItems()[c.row];
        r.chosenCondition = tr("Color");
        control->editThenItem(r);
        settle();
        ThenWidget *row = thenRow(page, c.row);
        ASSERT_NE(row->colorButton(), nullptr);
        const QRect swatch = placeInWindow(row->colorButton());
        const QImage before = windowPicture(page);
        click(row->colorButton());
        settle();
        auto *dialog = qobject_cast<ControlColorDialog *>(shell->router().top());
        ASSERT_NE(dialog, nullptr);
        const QImage open = windowPicture(page);
        const QPolygonF pointer = dialog->pointer().translated(placeInWindow(dialog).topLeft());
        expectBeside(what, placeInWindow(dialog->panel()), swatch, page->window()->size(), pointer);
        row = thenRow(page, c.row);
        expectUncovered(what, before, open,
                        {row->colorButton(), row->findChild<QWidget *>(QStringLiteral("ThenDelete")),
                         page->playButton()});
        if (c.choosersInSight) {
            expectUncovered(what, before, open, {page->findChild<QWidget *>(QStringLiteral("ControlThenPanelTitle"))});
            for (int i = 0; i <= c.row; ++i)
                expectUncovered(what + " row " + std::to_string(i), before, open,
                                {thenRow(page, i)->outputDropdown(),
                                 thenRow(page, i)->findChild<QWidget *>(QStringLiteral("ThenCondition"))});
        }

        root->resize(c.resized);
        settle();
        row = thenRow(page, c.row);
        ASSERT_EQ(shell->router().top(), dialog);
        expectBeside(what + " resized", placeInWindow(dialog->panel()), placeInWindow(row->colorButton()),
                     page->window()->size(), dialog->pointer().translated(placeInWindow(dialog).topLeft()));
        pressKey(dialog, Qt::Key_Escape);
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
    settle();
}

// A sensor list opens under (or over) its field's row inside the if panel: it
// covers neither the field, nor the row's operator chooser (under the field
// where the row is narrow), nor the Play and Stop buttons below the panels,
// left to right and right to left, in a wide and a narrow window.
TEST_F(ControlScreen, SensorListOpensBesideItsFieldInsideThePanel)
{
    const struct {
        const char *language;
        QSize window;
    } cases[] = {{"en", {1400, 760}}, {"he", {1400, 760}}, {"en", {900, 600}}, {"he", {900, 600}}, {"en", {760, 520}}, {"he", {760, 520}}};
    ControlPage *page = open();
    for (const auto &c : cases) {
        const std::string what = std::string(c.language) + " " + std::to_string(c.window.width());
        SCOPED_TRACE(what);
        root->resize(c.window);
        landing->setLanguage(QString::fromLatin1(c.language));
        ifRow(page, 0)->chooseSensor(54);
        settle();
        IfWidget *row = ifRow(page, 0);
        ASSERT_EQ(row->chooserButtons().size(), 5);
        ControlIconDropdown *field = row->sensorDropdown();
        const QImage before = screenPicture(page);
        click(field);
        settle();
        ASSERT_TRUE(field->isMenuOpen());
        QWidget *list = field->view()->window();
        const QImage open = screenPicture(page, {list});
        const QPoint origin = page->window()->mapToGlobal(QPoint(0, 0));
        const QRect listPlace = list->geometry().translated(-origin);
        EXPECT_FALSE(listPlace.intersects(placeInWindow(field))) << what << ": the list covers its field";
        EXPECT_TRUE(placeInWindow(page->ifPanel()).contains(listPlace)) << what << ": the list leaves the if panel";
        expectUncovered(what, before, open,
                        {row->chooserButtons().first()->parentWidget(), page->playButton(), page->stopButton()});
        pressKey(list, Qt::Key_Escape);
        settle();
        control->resetIfItems();
        landing->setLanguage(QStringLiteral("en"));
        settle();
    }
}

// The Files menu hangs under its button, its pointer standing on the panel's
// top edge (clear of its rounded corners) and pointing up at the button, in
// English and Arabic, in a wide and a small window.
TEST_F(ControlScreen, FilesMenusPointerStandsOnItsPanel)
{
    const struct {
        const char *language;
        QSize window;
    } cases[] = {{"en", {1400, 760}}, {"ar", {1400, 760}}, {"en", {1100, 700}}, {"ar", {1100, 700}}};
    ControlPage *page = open();
    for (const auto &c : cases) {
        const std::string what = std::string(c.language) + " " + std::to_string(c.window.width());
        SCOPED_TRACE(what);
        root->resize(c.window);
        landing->setLanguage(QString::fromLatin1(c.language));
        settle();
        click(page->filesButton());
        settle();
        CustomPointedPopup2 *popup = page->filesMenu()->popup();
        ASSERT_TRUE(popup && popup->isShown());
        const QRectF panel = popup->panelRect();
        const QRectF button = placeInWindow(page->filesButton());
        const QPolygonF pointer = popup->pointer();
        ASSERT_EQ(pointer.size(), 3);
        EXPECT_TRUE(QRectF(QPointF(0, 0), page->window()->size()).contains(panel)) << "the menu leaves the window";
        EXPECT_GT(panel.top(), button.bottom()) << "the menu covers its button";
        const double r = popup->borderRadius();
        EXPECT_NEAR(pointer[0].y(), panel.top(), 1) << "the pointer does not start at the menu";
        EXPECT_GE(std::min(pointer[0].x(), pointer[1].x()), panel.left() + r) << "the pointer is left of the menu";
        EXPECT_LE(std::max(pointer[0].x(), pointer[1].x()), panel.right() - r) << "the pointer is right of the menu";
        EXPECT_GE(pointer.last().x(), button.left());
        EXPECT_LE(pointer.last().x(), button.right());
        EXPECT_GE(pointer.last().y(), button.bottom()) << "the pointer reaches into its button";
        page->filesMenu()->close();
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
    settle();
}

// The sensor list, opened by a click, has the look of every drop-down's list:
// rounded corners, its entries at the field's text size (18, weight 500), and
// the highlight of the entry under the pointer across the whole row, its
// icon with it.
TEST_F(ControlScreen, TheSensorListHasTheLookOfEveryList)
{
    ControlPage *page = open();
    ControlIconDropdown *field = ifRow(page, 0)->sensorDropdown();
    const QImage before = screenPicture(page);
    click(field);
    settle();
    ASSERT_TRUE(field->isMenuOpen());
    QAbstractItemView *view = field->view();
    QWidget *list = view->window();

    // Rounded: along the diagonal from the top-left corner the outline
    // starts a few pixels in (a square list's frame starts at the corner).
    const QImage card = list->grab().toImage();
    int outline = 0;
    while (outline < 10 && qGray(card.pixel(outline, outline)) > 235)
        ++outline;
    EXPECT_GE(outline, 3) << "the list's corner is square";
    // The page shows through the list window's corners (they were white).
    expectListCard("the sensor list", page, list, before);

    QFont fieldFont = view->font();
    fieldFont.setPixelSize(18);
    fieldFont.setWeight(QFont::Medium);
    const QImage rows = view->viewport()->grab().toImage();
    const QList<int> shown = shownRows(field);
    for (int r : shown) {
        const QRect row = view->visualRect(field->model()->index(r, 0));
        const QString name = field->itemText(r).trimmed();
        SCOPED_TRACE(name.toStdString());
        // Clear of the card's edge, as the field's value is of the field's.
        EXPECT_GE(inkBox(rows, row.adjusted(1, 1, -1, -1)).left() - row.left(), 12) << "the entry touches the edge";
        // The name's ink, past the icon, against the name drawn in the field's font.
        const QRect ink = inkBox(rows, row.adjusted(56, 1, -1, -1));
        const QRect expected = inkBox(drawnText(name, fieldFont, QSize(400, 60), Qt::LeftToRight));
        EXPECT_NEAR(ink.width(), expected.width(), 4) << "the entry's text size";
        EXPECT_NEAR(ink.height(), expected.height(), 2) << "the entry's text size";
    }
    EXPECT_GT(shown.size(), 3);
    // The entry that has the keyboard as the list opens is lit, if at all,
    // across its whole row (the style frames the text's box only).
    const QRect first = view->visualRect(field->model()->index(0, 0));
    EXPECT_EQ(QColor(rows.pixel(first.left() + 2, first.center().y())),
              QColor(rows.pixel(first.right() - 4, first.center().y())))
        << "the current entry's highlight stops short of the icon";

    const QRect second = view->visualRect(field->model()->index(1, 0));
    moveTo(view->viewport(), second.center());
    settle();
    const QImage lit = view->viewport()->grab().toImage();
    const QRgb atIconSide = lit.pixel(second.left() + 2, second.center().y());
    const QRgb pastText = lit.pixel(second.right() - 4, second.center().y());
    EXPECT_NE(QColor(pastText), QColor(Qt::white)) << "the entry under the pointer is not lit";
    EXPECT_EQ(QColor(atIconSide), QColor(pastText)) << "the highlight stops short of the icon";
    pressKey(view, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(field->isMenuOpen());
}
