// The rule's names in the display language: the output kinds, and rows made in
// one language after a change to another.

#include "support/ModeFixture.h"
#include "support/TestPaths.h"

#include "app/Composition.h"
#include "control/ControlView.h"
#include "control/OutputTypes.h"
#include "settings/ControlRuleIcons.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace brenlow::test {
namespace {

// A few German texts, beside the shipped English ones.
const char *const kGerman = R"({
  "Display": "Anzeige", "Sound": "Ton", "Servo_left": "Servo links", "Servo_right": "Servo rechts",
  "Contact_left": "Kontakt links", "Contact_right": "Kontakt rechts", "Voltage_left": "Spannung links",
  "Voltage_right": "Spannung rechts", "Off": "Aus", "On": "Ein", "Toggle": "Umschalten", "Color": "Farbe",
  "Animation": "Animation", "Animation_speed": "Animationstempo", "Animation_frame": "Animationsbild",
  "Note": "Note", "Sound_sweep": "Tonverlauf", "Volume_sweep": "Lautstärkeverlauf", "Open": "Offen",
  "Close": "Geschlossen", "Angle": "Winkel", "Speed": "Geschwindigkeit", "Angle_sweep": "Winkelverlauf",
  "Speed_sweep": "Geschwindigkeitsverlauf", "Or": "Oder", "And": "Und"
})";

// Composes the whole application over a temporary assets folder with two languages, the shipped
// English and the short German table above. Tests switch the language through landing and check
// how control's names, rows, files and payloads follow.
class ControlLanguage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        const QString i18n = temp.filePath("i18n");
        ASSERT_TRUE(QDir().mkpath(i18n));
        // The application is pointed at the temporary folder for its assets, so the shipped files
        // it needs are copied there.
        ASSERT_TRUE(QFile::copy(assetsDir() + "/i18n/en.json", i18n + "/en.json"));
        ASSERT_TRUE(QFile::copy(assetsDir() + "/strings.json", temp.filePath("strings.json")));
        QFile de(i18n + "/de.json");
        ASSERT_TRUE(de.open(QIODevice::WriteOnly));
        de.write(kGerman);
        // Closed before the application is composed, so the German texts are completely on disk
        // when they are read.
        de.close();

        CompositionParts parts;
        auto manual = std::make_unique<ManualScheduler>(QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC));
        // The plain pointer is taken before the move below, which leaves manual empty. The tests
        // need it later to advance the time.
        scheduler = manual.get();
        parts.scheduler = std::move(manual);
        parts.usbLink = &usb;
        parts.assetsDir = temp.path();
        // A fixed locale keeps the starting language independent of the machine running the tests.
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        composeApplication(std::move(parts));
        // Both controllers are looked up only after composing.
        landing = &Registry::get<LandingController>();
        control = &Registry::get<ControlController>();
    }

    // Takes the map by value, so it lives in the coroutine's frame across the pause. The bool
    // behind opened has to outlive the coroutine, so callers advance the time before leaving their
    // scope.
    QCoro::Task<> openFile(nlohmann::ordered_json map, bool *opened)
    {
        *opened = co_await control->getDataFromFile(std::move(map), QStringLiteral("00"));
    }

    QTemporaryDir temp;
    ManualScheduler *scheduler = nullptr;
    RecordingLink usb;
    // Declared after temp and usb and therefore destroyed before them, while the link and the
    // assets folder handed to the application still exist.
    Registry registry;
    LandingController *landing = nullptr;
    ControlController *control = nullptr;
};

TEST_F(ControlLanguage, OutputKindsAreTheTextsOfTheLanguageInForce)
{
    // Holds the function and not its text, because the text has to be fetched again after every
    // change of language.
    struct Case {
        QString (*getter)();
        const char *english;
        const char *german;
    };
    const Case cases[] = {
        {AllowedOutputTypes::DISPLAY, "Display", "Anzeige"},
        {AllowedOutputTypes::SERVO_L, "Servo left", "Servo links"},
        {AllowedOutputTypes::CONTACT_R, "Contact right", "Kontakt rechts"},
        {OutputDisplayTypes::ANIMATION_SPEED, "Animation speed", "Animationstempo"},
        {OutputSoundTypes::VOLUME_SWEEP, "Volume sweep", "Lautstärkeverlauf"},
        {Output5VOutputsTypes::ON, "On", "Ein"},
        {OutputContactTypes::CLOSE, "Close", "Geschlossen"},
        {OutputServoTypes::SPEED_SWEEP, "Speed sweep", "Geschwindigkeitsverlauf"},
    };
    // English runs first and German second through the same functions, so a text remembered from
    // the first pass would fail in the second.
    for (bool german : {false, true}) {
        landing->setLanguage(german ? "de" : "en");
        for (const Case &c : cases)
            EXPECT_EQ(c.getter(), QString::fromUtf8(german ? c.german : c.english));
        const QString off = OutputDisplayTypes::OFF();
        EXPECT_EQ(off, german ? "Aus" : "Off");
        // Several groups share one text for off, and the contact and 5V groups share one for
        // toggle. A condition's text alone therefore does not tell which output it belongs to.
        for (auto getter : {OutputSoundTypes::OFF, Output5VOutputsTypes::OFF, OutputServoTypes::OFF})
            EXPECT_EQ(getter(), off);
        EXPECT_EQ(Output5VOutputsTypes::TOGGLE(), OutputContactTypes::TOGGLE());
        EXPECT_EQ(Output5VOutputsTypes::TOGGLE(), german ? "Umschalten" : "Toggle");
    }
}

TEST_F(ControlLanguage, ARuleMadeInOneLanguageIsReExpressedInTheNext)
{
    // The lists are filled while English is in force, so the German entries checked below have to
    // come from the change of language.
    control->initAllowedOutputChosenList();
    control->initOutputServoList();
    // Adds a second if row, as only rows after the first need a connector. It is the one expected
    // to read "Oder" below.
    control->addIfItem();
    ThenObject row = control->thenItems()[0];
    row.chosenOutput = AllowedOutputTypes::SERVO_L();
    row.chosenCondition = OutputServoTypes::ANGLE();
    control->editThenItem(row, true);
    row.value1 = QStringLiteral("10");
    control->editThenItem(row);

    landing->setLanguage("de");
    // Nothing is edited between the change of language and these checks, so the stored rows were
    // rewritten by the change itself. Only names are translated; the value stays 10.
    const ThenObject &now = control->thenItems()[0];
    EXPECT_EQ(now.chosenOutput, "Servo links");
    EXPECT_EQ(now.chosenCondition, "Winkel");
    EXPECT_EQ(now.value1, "10");
    EXPECT_EQ(control->ifItems()[1].orAndStr, "Oder");
    EXPECT_TRUE(control->allowedOutputChosenList().contains("Anzeige"));
    // The row is using this output, so it stays out of the free list under its new name too.
    EXPECT_FALSE(control->allowedOutputChosenList().contains("Servo links"));
    EXPECT_EQ(control->outputServoList(), (QStringList{"Winkel", "Geschwindigkeit", "Winkelverlauf",
                                                       "Geschwindigkeitsverlauf"}));
    // The rule still saves its ids and still goes on the wire.
    EXPECT_TRUE(Helpers::MapToJson(*control->getDataToFile())->contains(R"("allowedOutputChosenList":["6","5","1","7","2","4","3"])"));
    // The payload is built while the row holds German names, so the output and its condition have
    // to be recognised in the language in force.
    EXPECT_EQ(ControlView::outputsPayload(), "07d30a");

    landing->setLanguage("en");
    EXPECT_EQ(control->thenItems()[0].chosenOutput, "Servo left");
}

TEST_F(ControlLanguage, AFileSavedInAnotherLanguageOpensWithItsConnectorsInTheLanguageInForce)
{
    struct Case {
        const char *savedIn;
        const char *openedIn;
        const char *connectors[2];
        const char *expected[2];
    };
    // The first connector goes to the second row and the other to the third, since the first row
    // has none. In the last case "nonsense" matches no connector and opens as "Or".
    const Case cases[] = {
        {"en", "de", {"And", "Or"}, {"Und", "Oder"}},
        {"de", "en", {"Und", "Oder"}, {"And", "Or"}},
        {"de", "de", {"Und", "Oder"}, {"Und", "Oder"}},
        {"en", "en", {"And", "nonsense"}, {"And", "Or"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.savedIn) + " opened in " + c.openedIn + ", " + c.connectors[1]);
        landing->setLanguage(c.savedIn);
        control->initAllowedChosenSensorList();
        control->initAllowedOutputChosenList();
        // The fields are given by position: id, sensor, operator, connector, then the two bounds.
        // The connector comes before the bound it stands next to, and all of them are texts, so
        // swapping them would still compile.
        control->setIfItems({IfObject{1, 51, QStringLiteral(">"), std::nullopt, QStringLiteral("10"), std::nullopt},
                             IfObject{2, 21, QStringLiteral("<"), QString::fromUtf8(c.connectors[0]),
                                      QStringLiteral("55"), std::nullopt},
                             IfObject{3, 54, QStringLiteral(">"), QString::fromUtf8(c.connectors[1]),
                                      QStringLiteral("20"), std::nullopt}});
        // The text is made while savedIn is in force, so it carries the connectors of that
        // language.
        const auto text = Helpers::MapToJson(*control->getDataToFile());
        ASSERT_TRUE(text);
        const auto map = nlohmann::ordered_json::parse(text->toStdString());

        landing->setLanguage(c.openedIn);
        // Cleared after the change of language, because rows still in place would be translated by
        // the controller and could hide a file read wrongly.
        control->resetIfItems();
        bool opened = false;
        openFile(map, &opened);
        // The coroutine waits in its pause until the time moves on; opened means nothing before
        // this.
        scheduler->advance(10);
        ASSERT_TRUE(opened);
        ASSERT_EQ(control->ifItems().size(), 3);
        EXPECT_EQ(control->ifItems()[1].orAndStr, QString::fromUtf8(c.expected[0]));
        EXPECT_EQ(control->ifItems()[2].orAndStr, QString::fromUtf8(c.expected[1]));
        // "And" still goes on the wire as "And", whatever language the file was saved in.
        const auto payload = ControlView::conditionsPayload();
        ASSERT_TRUE(payload);
        // The last two digits are the row's sensor in hex, 15 for 21 and 36 for 54. So ff goes
        // with the "And" row and 00 with the "Or" row, in all four cases.
        EXPECT_TRUE(payload->contains("ffa215")) << payload->toStdString();
        EXPECT_TRUE(payload->contains("00a136")) << payload->toStdString();
    }
}

TEST_F(ControlLanguage, DirectionIconsFollowTheOutputKindInEveryLanguage)
{
    // The helpers below receive the name as displayed. In German a match against fixed English
    // names would find nothing.
    landing->setLanguage("de");
    const QString then = "assets/svg/Control/then/", ops = "assets/svg/Control/operators/";
    // Value "00" selects the first icon and "ff" the second. Contact outputs start with under
    // where voltage outputs start with above, and the servo icons use a scale of 0.7 instead of
    // 0.5.
    const struct {
        const char *key;
        QString first, second;
        double scale;
    } cases[] = {
        {"Servo_right", then + "clockwise.svg", then + "counter_clockwise.svg", 0.7},
        {"Voltage_left", ops + "above.svg", ops + "under.svg", 0.5},
        {"Contact_right", ops + "under.svg", ops + "above.svg", 0.5},
    };
    for (const auto &c : cases) {
        const QString name = translate(QString::fromLatin1(c.key));
        EXPECT_EQ(Helpers::getConditionsThenIconByName(name, "00"), c.first) << c.key;
        EXPECT_EQ(Helpers::getConditionsThenIconByName(name, "ff"), c.second) << c.key;
        EXPECT_EQ(Helpers::getConditionsThenIconScaleByName(name), c.scale) << c.key;
    }
}

} // namespace
} // namespace brenlow::test
