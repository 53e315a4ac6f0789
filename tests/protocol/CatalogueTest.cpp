/*
 * Looks up sensor entries by id and compares them with expected values written out in the tests.
 * The fixture tests go through Sensors, which answers according to the unit settings in force, so
 * a lookup has to come after the settings it is meant to reflect. Two tests stand outside the
 * fixture: one parses the shipped string table itself and checks its unit texts against
 * UnitCatalog in both directions, the other sets up its own registry and a small translation file
 * to check how display names are found.
 */
#include "support/TestPaths.h"
#include "ProtocolFixture.h"

#include "protocol/Sensors.h"
#include "settings/UnitCatalog.h"
#include "settings/UnitLabelResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace brenlow;
using namespace brenlow::test;

using Catalogue = ProtocolFixture;

TEST_F(Catalogue, VelmoraTemperatureAndDistanceEntriesFollowTheSettings)
{
    // The two flags are the settings applied before the lookup; the other fields are what the
    // entry must then hold. An empty altUnitKey means the sensor offers no second unit.
    struct Case {
        qint64 id;
        bool celsius;
        bool centimetres;
        double min;
        double max;
        const char *unit;
        std::optional<UnitKey> unitKey;
        std::optional<UnitKey> altUnitKey;
        const char *nameUnit;
    };
    // Limits are expected in the unit shown: 125 °C becomes 125 * 9 / 5 + 32 = 257 °F, while -40
    // is the same on both scales. 420 cm is about 165.4 in, and the row expects the next whole
    // inch, 166.
    const Case cases[] = {
        {30, true, true, -40, 125, "°C", UnitKey::celsius, UnitKey::fahrenheit, "Amb. Temperature [°C]"},
        {30, false, true, -40, 257, "°F", UnitKey::fahrenheit, UnitKey::celsius, "Amb. Temperature [°F]"},
        {51, true, true, -40, 125, "°C", UnitKey::celsius, UnitKey::fahrenheit, "Ext. Temperature [°C]"},
        {51, false, true, -40, 257, "°F", UnitKey::fahrenheit, UnitKey::celsius, "Ext. Temperature [°F]"},
        {84, true, true, 0, 420, "cm", UnitKey::centimeter, std::nullopt, "Distance [cm]"},
        {84, true, false, 0, 166, "in", UnitKey::inch, std::nullopt, "Distance [in]"},
        {85, true, true, -1100, 1100, "cm/s", UnitKey::centimetersPerSecond, std::nullopt, "Speed [cm/s]"},
        {85, true, false, -1100, 1100, "inch/s", UnitKey::inchesPerSecond, std::nullopt, "Speed [inch/s]"},
        // Their unit follows the setting while their table stays in Celsius.
        {18, false, true, -40, 125, "°F", UnitKey::fahrenheit, UnitKey::celsius, "Ambient temperature [°F]"},
        // The probes are labelled by their string-table unit; only the alternative follows.
        {107, false, true, -10, 110, "°C", UnitKey::celsius, UnitKey::celsius, "Temperature [°C]"},
    };
    for (const auto &c : cases) {
        // Rows with the same id differ by these flags alone, so the entry must be fetched again
        // after each change.
        useUnits(c.celsius, c.centimetres);
        const SensorData d = Sensors::getSensorData(c.id);
        SCOPED_TRACE(testing::Message() << "id " << c.id << " C " << c.celsius << " cm " << c.centimetres);
        EXPECT_EQ(d.ID, c.id);
        EXPECT_EQ(d.min, c.min);
        EXPECT_EQ(d.max, c.max);
        EXPECT_EQ(d.unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(d.unitKey, c.unitKey);
        EXPECT_EQ(d.altUnitKey, c.altUnitKey);
        // In these rows a second unit goes with temperature sensors and no others, so one column
        // settles both checks. A new row for another kind of sensor with a second unit would need
        // a column of its own.
        EXPECT_EQ(d.isTemperature, c.altUnitKey.has_value());
        EXPECT_EQ(d.altUnit.has_value(), c.altUnitKey.has_value());
        EXPECT_EQ(d.nameUnit, QString::fromUtf8(c.nameUnit));
        // The entry describes the sensor; it carries no reading.
        EXPECT_EQ(d.value, std::nullopt);
        EXPECT_EQ(d.iconID, 0);
        EXPECT_EQ(d.isAndroid, false);
    }
}

TEST_F(Catalogue, RowsAndBlankEntries)
{
    const SensorData uv = Sensors::getSensorData(1);
    EXPECT_EQ(uv.name, "UV");
    EXPECT_EQ(uv.unitKey, UnitKey::uv);
    EXPECT_EQ(uv.max, 12.5);
    EXPECT_EQ(uv.precision, 2);
    EXPECT_EQ(Sensors::getSensorData(2).unitKey, UnitKey::ph);
    EXPECT_EQ(Sensors::getSensorData(41).unitKey, UnitKey::milliSiemens) << "mS is not read as ms";
    EXPECT_EQ(Sensors::getSensorData(25).unitKey, UnitKey::meter) << "the distance rule reads m";
    EXPECT_EQ(Sensors::getSensorData(8).bytes, 4);
    EXPECT_EQ(Sensors::getSensorData(8).precision, 8);
    EXPECT_EQ(Sensors::getSensorData(306).max, 125000);
    EXPECT_EQ(Sensors::getSensorData(337).min, -6.25);
    const SensorData pulse = Sensors::getSensorData(23);
    EXPECT_EQ(pulse.name, "Pulse");
    EXPECT_EQ(pulse.typical, 1.5);

    // Composite sensors have no single unit, so the names that would include one equal the plain
    // name. Id 7 splits 12 bytes by 4, which is 3 each; ids 14 and 35 split 6 bytes by 3, which is
    // 2 each.
    for (qint64 composite : {7, 14, 35}) {
        const SensorData d = Sensors::getSensorData(composite);
        EXPECT_EQ(d.unit, "") << composite;
        EXPECT_EQ(d.unitKey, std::nullopt);
        EXPECT_EQ(d.nameUnit, d.name);
        EXPECT_EQ(d.nameNlUnit, d.name);
        EXPECT_EQ(d.splitCount, composite == 7 ? 4 : 3);
        EXPECT_EQ(d.bytes, composite == 7 ? 12 : 6);
    }

    // Zero, negative, unused and very large ids do not fail: each gives a blank entry that keeps
    // the id asked for and has usable defaults, such as a range of 0 to 100.
    for (qint64 id : {0, -1, 22, 43, 48, 86, 100, 115, 249, 255, 299, 338, 100000}) {
        const SensorData d = Sensors::getSensorData(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(d.ID, id);
        EXPECT_EQ(d.name, "");
        EXPECT_EQ(d.unit, "");
        EXPECT_EQ(d.unitKey, std::nullopt);
        EXPECT_EQ(d.nameUnit, "");
        EXPECT_EQ(d.precision, 2);
        EXPECT_EQ(d.min, 0);
        EXPECT_EQ(d.max, 100);
        EXPECT_EQ(d.typical, 50);
        EXPECT_EQ(d.bytes, 2);
        EXPECT_EQ(d.isTemperature, false);
    }
}

TEST_F(Catalogue, EveryRowResolvesItsTextsAndUnit)
{
    int rows = 0;
    for (qint64 id = 0; id <= 400; ++id) {
        const SensorData d = Sensors::getSensorData(id);
        // A blank name marks an id without a row.
        if (d.name->isEmpty())
            continue;
        ++rows;
        SCOPED_TRACE(id);
        // A unit text of the table names its unit, so it comes back as the same label.
        const bool composite = id == 7 || id == 14 || id == 35;
        EXPECT_EQ(d.unitKey.has_value(), !composite);
        if (d.unitKey) {
            EXPECT_EQ(d.unit, UnitLabelResolver::label(d.unitKey));
        }
    }
    // A row whose name no longer resolves is skipped above, so it shows up here as a lower count.
    // Adding or removing a named row up to id 400 means changing this number.
    EXPECT_EQ(rows, 115);
}

TEST(StringTableAsset, UnitTextsAreLabelsOfTheirUnits)
{
    QFile file((brenlow::test::assetsDir() + QStringLiteral("/strings.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = Strings::parse(file.readAll());
    ASSERT_TRUE(table.has_value());
    // The texts the status reply compares with the catalogue's labels.
    const std::pair<const char *, UnitKey> compared[] = {
        {"sensor_unit_temperature", UnitKey::celsius},    {"sensor_unit_ext_temperature", UnitKey::celsius},
        {"sensor_altunit_temperature", UnitKey::fahrenheit}, {"sensor_unit_distance_cm", UnitKey::centimeter},
        {"sensor_unit_distance_inch", UnitKey::inch},     {"speed_unit_cm", UnitKey::centimetersPerSecond},
        {"speed_unit_inch", UnitKey::inchesPerSecond},   {"sec", UnitKey::second},
        {"mSec", UnitKey::millisecond},                  {"minute", UnitKey::minute},
        {"hour", UnitKey::hour},
    };
    for (const auto &[key, unit] : compared) {
        // Checked first so that a missing key is reported as such and not as a wrong text.
        ASSERT_TRUE(table->contains(key)) << key;
        EXPECT_EQ(table->value(key), UnitCatalog::fallbackLabel(unit)) << key;
        EXPECT_EQ(UnitCatalog::inferFromLegacyLabel(table->value(key)), unit) << key;
    }
    for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
        // This also matches keys with altunit_ or speed_unit_, but not sec, mSec, minute or hour,
        // which are covered by the list above alone.
        if (!it.key().contains(QLatin1String("unit_")))
            continue;
        const auto unit = it.key() == "sensor_unit_distance" ? UnitCatalog::inferDistanceFromLegacyLabel(it.value())
                                                             : UnitCatalog::inferFromLegacyLabel(it.value());
        // Stops the test here, since the next line dereferences the unit.
        ASSERT_TRUE(unit.has_value()) << it.key().toStdString();
        EXPECT_EQ(UnitCatalog::fallbackLabel(*unit), it.value()) << it.key().toStdString();
    }
    for (const char *key : {"rate_25KHz_per_sec", "rate_100KHz_per_sec"})
        EXPECT_TRUE(table->contains(key)) << key;
}

// Display names cover less than the catalogue: id 1 has the catalogue name UV but an empty display
// name, like the unused id 22.
TEST_F(Catalogue, DisplayNames)
{
    struct Case {
        qint64 id;
        const char *name;
    };
    const Case cases[] = {
        {30, "Amb. Temperature"}, {12, "Amb. Temperature"}, {19, "Ext. Temperature"}, {20, "Light"},
        {54, "Light"},            {21, "Sound"},            {33, "Microphone"},       {23, "Pulse"},
        {114, "Heart rate"},      {25, "Distance"},         {110, "Voltage"},         {64, "Voltage 5V"},
        {82, "Voltage left"},     {83, "Voltage right"},    {85, "Speed"},            {22, ""},
        {1, ""},                  {0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Sensors::getSensorDisplayName(c.id), c.name) << c.id;
}

// Ids 20 and 54 both show Light in the test above, so a lookup ignoring case would go unnoticed
// there. Giving the two keys different texts exposes it.
TEST(CatalogueKeys, LowerAndUpperCaseLightAreDifferentKeys)
{
    QTemporaryDir dir;
    QFile en(QDir(dir.path()).filePath("en.json"));
    ASSERT_TRUE(en.open(QIODevice::WriteOnly));
    en.write(R"({"light": "Ambient light", "Light": "Light"})");
    // Closing writes out the buffered text before Translations is given the directory.
    en.close();
    // Declared after the directory, so it is destroyed first, while the file still exists.
    Registry registry;
    Registry::create<Translations>(dir.path());
    EXPECT_EQ(Sensors::getSensorDisplayName(20), "Ambient light");
    EXPECT_EQ(Sensors::getSensorDisplayName(54), "Light");
    EXPECT_EQ(Sensors::getSensorDisplayName(21), "Sound") << "a key without a text stays as it is";
}
