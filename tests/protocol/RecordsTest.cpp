/*
 * Pins down how the protocol's records are written to and read from JSON, and how a status payload
 * is cut into fields. Tests named Records use the fixture, because sensor entries take their names
 * and labels from the string table, translations and unit settings; the plain tests run without
 * it. Writers are compared as exact text, so key order and number format count. Readers are given
 * good, incomplete and wrong input, and must either fill the record or throw FormatError.
 */
#include "ProtocolFixture.h"

#include "protocol/DeviceStatus.h"
#include "protocol/ExperimentInformation.h"
#include "protocol/OnlineData.h"
#include "protocol/Rate.h"
#include "protocol/Sensors.h"
#include "settings/FormatError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// A failed encode is recorded as a test failure and yields empty text, so the caller's comparison
// fails as well instead of reading an empty optional.
QString encoded(const JsonObject &map)
{
    auto text = Json::encode(map);
    EXPECT_TRUE(text.has_value());
    return text.value_or(QString());
}

nlohmann::ordered_json parsed(const QString &text) { return nlohmann::ordered_json::parse(text.toStdString()); }

// Malformed JSON would throw the library's own parse error here, not FormatError, so the refusal
// tests pass only when the record reader itself rejects well-formed input.
SensorData fromText(const char *json) { return SensorData::fromJson(nlohmann::ordered_json::parse(json)); }

} // namespace

using Records = ProtocolFixture;

TEST_F(Records, SensorDataMapFormIsExact)
{
    // Inside the raw string, \n is the two-character JSON escape and not a line break. The entry
    // has no reading yet, so its value is null while its range and labels are filled.
    EXPECT_EQ(encoded(Sensors::getSensorData(30).toJson()),
              QString::fromUtf8(
                  R"({"min":-40.0,"max":125.0,"typical":23.0,"name":"Amb. Temperature","unit":"°C","unitKey":"celsius",)"
                  R"("nameUnit":"Amb. Temperature [°C]","nameNlUnit":"Amb. Temperature\n[°C]","iconID":0,"splitCount":0,)"
                  R"("precision":1,"isAndroid":false,"ID":30,"isTemperature":true,"altUnit":"°F","altUnitKey":"fahrenheit",)"
                  R"("nameAltUnit":"Amb. Temperature [°F]","nameNlAltUnit":"Amb. Temperature\n[°F]","value":null,"bytes":2})"));

    // Unset fields are written as null rather than left out, so the map has the same keys in the
    // same order whatever is known.
    SensorData sparse;
    sparse.ID = 7;
    sparse.value = 21.5;
    EXPECT_EQ(encoded(sparse.toJson()),
              R"({"min":null,"max":null,"typical":null,"name":null,"unit":null,"unitKey":null,"nameUnit":null,)"
              R"("nameNlUnit":null,"iconID":null,"splitCount":null,"precision":null,"isAndroid":null,"ID":7,)"
              R"("isTemperature":null,"altUnit":null,"altUnitKey":null,"nameAltUnit":null,"nameNlAltUnit":null,)"
              R"("value":21.5,"bytes":null})");
}

// Reading back must give an equal entry although names and combined labels are rebuilt on the way
// in. That holds only if the rebuilt texts match those of the sensor table under the same
// settings.
TEST_F(Records, VelmoraEntriesReadBackUnchanged)
{
    for (bool metric : {true, false}) {
        // The units are switched before the entries are fetched, so both the entry and its
        // read-back copy are made under one setting.
        useUnits(metric, metric);
        for (qint64 id : {21, 23, 24, 30, 33, 51, 54, 82, 83, 84, 85}) {
            SensorData entry = Sensors::getSensorData(id);
            entry.value = 12.25;
            EXPECT_EQ(SensorData::fromJson(parsed(encoded(entry.toJson()))), entry) << id << " metric " << metric;
        }
    }
}

TEST_F(Records, SensorDataFromOlderMaps)
{
    // Names come from the id, never from the map.
    EXPECT_EQ(fromText(R"({"ID":54,"name":"Anything"})").name, "Light");
    EXPECT_EQ(fromText(R"({"ID":999,"name":"Light"})").name, "___");

    // No unit key: the distance sensors read their label by the distance rule.
    struct Case {
        const char *json;
        std::optional<UnitKey> unitKey;
        const char *unit;
    };
    // A recognised key wins over the label: "Lux" with luxShort becomes "lx". Keys are matched by
    // exact case, so "LuxShort" is passed over, as is the number 12, and the label decides
    // instead. Labels are matched without regard to case or outer spaces, so " LUX " becomes
    // "lux". "m" gives a key for sensor 84 but not for 21. An unmatched label such as "furlong" is
    // kept as it is, without a key.
    const Case cases[] = {
        {R"({"ID":84,"unit":"cm"})", UnitKey::centimeter, "cm"},
        {R"({"ID":21,"unit":"cm"})", UnitKey::centimeter, "cm"},
        {R"({"ID":84,"unit":"m"})", UnitKey::meter, "m"},
        {R"({"ID":21,"unit":"m"})", std::nullopt, "m"},
        {R"({"ID":41,"unit":"mS"})", UnitKey::milliSiemens, "mS"},
        {R"({"ID":54,"unit":" LUX "})", UnitKey::luxLong, "lux"},
        {R"({"ID":54,"unit":"Lux","unitKey":"luxShort"})", UnitKey::luxShort, "lx"},
        {R"({"ID":54,"unit":"lux","unitKey":"LuxShort"})", UnitKey::luxLong, "lux"},
        {R"({"ID":54,"unit":"lx","unitKey":12})", UnitKey::luxShort, "lx"},
        {R"({"ID":54,"unit":"furlong"})", std::nullopt, "furlong"},
        {R"({"ID":54,"unit":null})", std::nullopt, nullptr},
    };
    for (const auto &c : cases) {
        const SensorData d = fromText(c.json);
        EXPECT_EQ(d.unitKey, c.unitKey) << c.json;
        EXPECT_EQ(d.unit, c.unit ? std::optional<QString>(QString::fromUtf8(c.unit)) : std::nullopt) << c.json;
    }

    // The alternative unit: its key, else its label, with no distance rule.
    EXPECT_EQ(fromText(R"({"ID":30,"altUnitKey":"","altUnit":"°F"})").altUnitKey, UnitKey::fahrenheit);
    EXPECT_EQ(fromText(R"({"ID":30,"altUnitKey":"kelvin","altUnit":"°C"})").altUnitKey, UnitKey::celsius);
    EXPECT_EQ(fromText(R"({"ID":84,"altUnit":"m"})").altUnitKey, std::nullopt);

    // Integers widen into reals; the combined names are rebuilt.
    const SensorData d = fromText(R"({"ID":84,"min":0,"max":420,"value":3,"unitKey":"centimeter","unit":"x",
                                      "nameUnit":"stale","nameNlUnit":"stale","bytes":2,"precision":1})");
    EXPECT_EQ(d.min, 0.0);
    EXPECT_EQ(d.max, 420.0);
    EXPECT_EQ(d.value, 3.0);
    // The key decides the label, so the stored "x" is replaced before the combined names are built
    // from it.
    EXPECT_EQ(d.unit, "cm");
    EXPECT_EQ(d.nameUnit, "Distance [cm]");
    EXPECT_EQ(d.nameNlUnit, "Distance\n[cm]");
    // With no alternative unit the combined name is the bare name, without empty brackets.
    EXPECT_EQ(d.nameAltUnit, "Distance");
}

TEST_F(Records, SensorDataRefusesValuesOfTheWrongKind)
{
    // The ID is required and must be an integer that fits a signed 64-bit number: 30.0 is refused
    // for its type, and 18446744073709551615 (2^64 - 1) for its size. Other fields may be missing
    // but not of another kind; nothing is converted from text, and 1 does not stand for true.
    const char *refused[] = {
        R"([])",
        R"("entry")",
        R"({})",
        R"({"ID":null})",
        R"({"ID":"30"})",
        R"({"ID":30.0})",
        R"({"ID":18446744073709551615})",
        R"({"ID":30,"min":"0"})",
        R"({"ID":30,"max":true})",
        R"({"ID":30,"unit":5})",
        R"({"ID":30,"nameUnit":[]})",
        R"({"ID":30,"iconID":1.5})",
        R"({"ID":30,"precision":"1"})",
        R"({"ID":30,"isAndroid":"false"})",
        R"({"ID":30,"isTemperature":1})",
        R"({"ID":30,"altUnit":{}})",
        R"({"ID":30,"value":"1.5"})",
        R"({"ID":30,"bytes":2.0})",
    };
    for (const char *json : refused)
        EXPECT_THROW(fromText(json), FormatError) << json;

    // Absent and null fields stay absent.
    const SensorData d = fromText(R"({"ID":-3,"min":null,"value":null})");
    // Negative ids are accepted, and an ID alone is enough for an entry.
    EXPECT_EQ(d.ID, -3);
    EXPECT_EQ(d.min, std::nullopt);
    EXPECT_EQ(d.value, std::nullopt);
    EXPECT_EQ(d.bytes, std::nullopt);
}

// Refreshing rebuilds the four combined names from the name and the unit labels, after each label
// that has a key has been replaced by that key's own text.
TEST_F(Records, UnitLabelsRefresh)
{
    SensorData d;
    d.name = "Sound";
    // An empty label counts as no unit, so no brackets are added.
    d.unit = "";
    d.refreshLocalizedUnitLabels();
    EXPECT_EQ(d.nameUnit, "Sound");
    EXPECT_EQ(d.nameNlUnit, "Sound");

    SensorData nameless;
    nameless.unit = "cm";
    nameless.refreshLocalizedUnitLabels();
    // A missing name is treated as empty text, which leaves the separator in front of the bracket.
    // The name itself stays absent.
    EXPECT_EQ(nameless.nameUnit, " [cm]");
    EXPECT_EQ(nameless.nameNlUnit, "\n[cm]");
    EXPECT_EQ(nameless.name, std::nullopt);

    SensorData keyed;
    keyed.name = "T";
    keyed.unit = "old";
    keyed.unitKey = UnitKey::fahrenheit;
    keyed.altUnitKey = UnitKey::celsius;
    keyed.refreshLocalizedUnitLabels();
    // The key overrules the label "old", so a stale label cannot reach the combined names.
    EXPECT_EQ(keyed.unit, "°F");
    EXPECT_EQ(keyed.altUnit, "°C");
    EXPECT_EQ(keyed.nameAltUnit, "T [°C]");
    EXPECT_EQ(keyed.nameNlAltUnit, "T\n[°C]");
}

// Both members are JSON strings: the number is quoted, and the list is itself JSON text inside a
// string. Only the values go into it, not the ids, and an entry without a value keeps its place as
// null.
TEST(OnlineDataMap, SampleNumberAndValuesAsTexts)
{
    OnlineData row;
    row.sampleNumber = 7;
    SensorData a;
    a.value = 1.5;
    a.ID = 30;
    SensorData b;
    b.ID = 54;
    row.data = {a, b};
    EXPECT_EQ(encoded(row.toJson()), R"({"sampleNumber":"7","data":"[1.5,null]"})");

    OnlineData empty;
    EXPECT_EQ(encoded(empty.toJson()), R"({"sampleNumber":"0","data":"[]"})");

    OnlineData odd;
    odd.sampleNumber = 12;
    // Whole numbers keep their ".0" and small ones use an exponent. NaN has no JSON form and
    // becomes null, so in this text it can't be told from an absent value.
    for (double v : {23.0, -0.5, 1e-7, std::numeric_limits<double>::quiet_NaN()}) {
        SensorData e;
        e.value = v;
        odd.data.append(e);
    }
    EXPECT_EQ(encoded(odd.toJson()), R"({"sampleNumber":"12","data":"[23.0,-0.5,1e-7,null]"})");
}

// Rows hold their values separately but share the descriptive part of each column. The tests below
// check that this sharing can't be seen when one row is changed.
TEST(SampleReadings, RowsShareTheirEntriesYetChangeAlone)
{
    OnlineData first, second;
    for (double v : {1.0, 2.0}) {
        for (OnlineData *row : {&first, &second}) {
            SensorData entry = Sensors::getSensorData(54);
            // The second row gets one more than the first, giving 1 and 2 against 2 and 3, so a
            // value leaking between rows would show.
            entry.value = v + double(row == &second);
            row->data.append(entry);
        }
    }
    EXPECT_EQ(first.data.size(), 2);
    EXPECT_EQ(first.data[1].value, 2.0);
    EXPECT_EQ(second.data[1].value, 3.0);
    // Comparing addresses proves real sharing; equal contents would also pass with two copies.
    EXPECT_EQ(&first.data.column(0), &second.data.column(0)) << "one entry for the column of both rows";
    EXPECT_EQ(first.data[0].name, Sensors::getSensorData(54).name);

    // A new label on one row's entry, and its value, stay that row's.
    SensorData relabelled = second.data[0];
    relabelled.unit = QStringLiteral("lx!");
    relabelled.value = 9;
    // Writing back a changed entry must detach this column for the second row only. The first row
    // keeps its label and 1.0, and column 1 is unaffected.
    second.data.set(0, relabelled);
    EXPECT_EQ(second.data[0].unit, "lx!");
    EXPECT_EQ(second.data[0].value, 9.0);
    EXPECT_EQ(first.data[0].unit, Sensors::getSensorData(54).unit);
    EXPECT_EQ(first.data[0].value, 1.0);
    EXPECT_EQ(second.data[1].unit, first.data[1].unit);

    // Absent and not-a-number are different values.
    SampleReadings readings;
    SensorData absent, nan;
    nan.value = std::numeric_limits<double>::quiet_NaN();
    readings.append(absent);
    readings.append(nan);
    EXPECT_FALSE(readings.value(0).has_value());
    // NaN is unequal to itself, so it is tested with isnan, once the optional is known to hold
    // something.
    ASSERT_TRUE(readings.value(1).has_value());
    EXPECT_TRUE(std::isnan(*readings.value(1)));
    EXPECT_EQ(readings.toList().first(), absent);
}

// Unlike a sensor entry, a rate takes no integer for its value: 1 is refused where 1.0 is read.
// All three members are required and may not be null.
TEST(RateMap, KeysInOrderAndReadBack)
{
    struct Case {
        Rate rate;
        const char *json;
    };
    const Case cases[] = {
        {Rate{23, "23_Sec", "02"}, R"({"value":23.0,"str":"23_Sec","code":"02"})"},
        {Rate{0.01, "100/sec", "05"}, R"({"value":0.01,"str":"100/sec","code":"05"})"},
        {Rate{}, R"({"value":0.0,"str":"","code":""})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encoded(c.rate.toJson()), c.json);
        EXPECT_EQ(Rate::fromJson(nlohmann::ordered_json::parse(c.json)), c.rate) << c.json;
    }

    for (const char *refused : {R"({"value":1,"str":"1_Sec","code":"02"})", R"({"value":"1.0","str":"1_Sec","code":"02"})",
                                R"({"value":null,"str":"1_Sec","code":"02"})", R"({"value":1.0,"code":"02"})",
                                R"({"value":1.0,"str":"1_Sec","code":2})", R"({"value":1.0,"str":null,"code":"02"})",
                                R"([1.0,"1_Sec","02"])", "null"})
        EXPECT_THROW(Rate::fromJson(nlohmann::ordered_json::parse(refused)), FormatError) << refused;
}

// The payload is 58 hex digits cut at fixed positions. Fields stay as hex text, except the
// experiment count, which becomes a number.
TEST(DeviceStatusRecord, EmptyStatusAndCutFields)
{
    const DeviceStatus empty;
    EXPECT_EQ(empty.experimentsCount, 0);
    EXPECT_EQ(empty.animationSlot, "-1");
    for (const QString &field : {empty.eventCode, empty.devTypeCode, empty.firmwareVersion, empty.mainMode,
                                 empty.sensorsMask, empty.rateCode, empty.samplesCode, empty.snPart1, empty.snPart2,
                                 empty.snPart3, empty.uploadAck, empty.settingsByte1, empty.settingsByte2})
        EXPECT_EQ(field, "");

    //                   ev ty fw   mo ex mask rt sm  unused           sn1sn2 sn3  ak sl unused sb1 sb2
    const QString payload = "34a301050102000302" "03" "0000000000000000" "2307" "0001" "0107" "000000" "05" "2b";
    ASSERT_EQ(payload.size(), DeviceStatus::payloadLength);
    // Digits beyond the fixed length are ignored, so the extra "ffff" changes nothing.
    const auto status = DeviceStatus::fromPayload(payload + "ffff");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->eventCode, "34");
    EXPECT_EQ(status->devTypeCode, "a3");
    EXPECT_EQ(status->firmwareVersion, "0105");
    EXPECT_EQ(status->mainMode, "01");
    EXPECT_EQ(status->experimentsCount, 2);
    EXPECT_EQ(status->sensorsMask, "0003");
    EXPECT_EQ(status->rateCode, "02");
    EXPECT_EQ(status->samplesCode, "03");
    // The serial number is "20" followed by its three parts: 23, 07 and 0001.
    EXPECT_EQ(status->serialNumber(), "2023070001");
    EXPECT_EQ(status->uploadAck, "01");
    EXPECT_EQ(status->animationSlot, "07");
    EXPECT_EQ(status->settingsByte1, "05");
    EXPECT_EQ(status->settingsByte2, "2b");

    // One digit too few is refused, not read as a partial status. In the next case, offset 10 is
    // the experiment count, and "zz" there is not hex.
    EXPECT_EQ(DeviceStatus::fromPayload(payload.left(57)), std::nullopt);
    EXPECT_EQ(DeviceStatus::fromPayload(QString(payload).replace(10, 2, "zz")), std::nullopt);
    EXPECT_EQ(DeviceStatus::fromPayload(u""), std::nullopt);
}

TEST(ExperimentInformationRecord, HoldsItsRate)
{
    ExperimentInformation info;
    info.rateData = Rate{1, "1_Sec", "02"};
    info.sensIds = {30, 54};
    EXPECT_EQ(info.samples, 0);
    EXPECT_EQ(info.rateData.code, "02");
    EXPECT_EQ(info.sensIds.size(), 2);
}
