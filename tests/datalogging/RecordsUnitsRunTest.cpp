/*
 * Pins down how logging records read back from JSON, which time unit a rate and a sample count
 * lead to, and how the logging and device controllers behave over scheduler turns. The usual path
 * is to set a rate, sensors or rows on the device, ask dataLogging for the outcome, and read
 * written frames through takeWritten. Deferred work shows only once the scheduler is advanced or
 * its due tasks are run, so the order of those calls is part of what is checked.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "datalogging/model/SamplesMode.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "settings/FormatError.h"
#include "settings/UnitLabelResolver.h"

#include <nlohmann/json.hpp>

namespace brenlow::test {
namespace {

using OJson = nlohmann::ordered_json;

// Goes through Json::encode and then parses the text again, so fromJson is given what the program
// really writes; ordered_json keeps the keys in their written order.
OJson encoded(const JsonObject &o) { return OJson::parse(Json::encode(o)->toStdString()); }

class RecordsUnitsRunTest : public ModeFixture {};

TEST_F(RecordsUnitsRunTest, RecordsReadBackByTheirRules)
{
    LoggingData joined{1000154, "lx", "Lumière", "#D679B3", false, true, false, true, 0.0, 1000.0, false, "#D679B3", true, 0.0, 1000.0};
    // The written name "Lumière" does not survive the round trip: for this joined id the name
    // comes out as "Light (1)" whatever the record held.
    EXPECT_EQ(LoggingData::fromJson(encoded(joined.toJson())).name, "Light (1)");

    NoteData plain{1.0, 2.0, 1.0, "n", 5, 54, true, false, false, std::nullopt, std::nullopt};
    const QString text = *Json::encode(plain.toJson());
    // An absent imgPath is written as an explicit null and closes the record, with nothing for
    // imgData between it and isEnabled.
    EXPECT_TRUE(text.endsWith(R"("isEnabled":false,"imgPath":null})")) << text.toStdString();
    OJson nullPicture = encoded(plain.toJson());
    // A null imgData must read as no picture, just as the null imgPath reads as no path.
    nullPicture["imgData"] = nullptr;
    const NoteData read = NoteData::fromJson(nullPicture);
    EXPECT_FALSE(read.imgData.has_value());
    EXPECT_FALSE(read.imgPath.has_value());

    OJson marker = encoded(CropData(4, 4.5, 4.5, 1, "lx", 0, 54).toJson());
    // The parser keeps 4 and 4.0 as different number types, and x takes only the floating one: the
    // integer throws FormatError although the value is the same.
    marker["x"] = OJson::parse("4");
    EXPECT_THROW(CropData::fromJson(marker), FormatError);
    marker["x"] = OJson::parse("4.0");
    EXPECT_EQ(CropData::fromJson(marker).x, 4.0);

    EXPECT_EQ(CropData::fromJson(encoded(CropData::empty().toJson())), CropData::empty());
}

TEST_F(RecordsUnitsRunTest, DefaultSeriesTableInFull)
{
    // Rows are compared by position, so the order of this table is the required order of the
    // default series.
    const struct {
        qint64 id;
        const char *color, *barColor;
        double min, max;
    } expected[] = {{20, "#D679B3", "#D679B3", 0, 1000}, {54, "#D679B3", "#D679B3", 0, 1000}, {24, "#D679B3", "#FD9A9E", 0, 240},
                    {23, "#D679B3", "#FD9A9E", 0, 3.3},  {30, "#E7A900", "#E7A900", 0, 50},   {51, "#E7A900", "#E7A900", 0, 50},
                    {33, "#569FA8", "#569FA8", 20, 100}, {21, "#569FA8", "#569FA8", 20, 100}, {27, "#0a6d4e", "#0a6d4e", 0, 3},
                    {64, "#0a6d4e", "#0a6d4e", 0, 3},    {83, "#0a6d4e", "#0a6d4e", 0, 3},    {82, "#0a6d4e", "#0a6d4e", 0, 3},
                    {84, "#565380", "#565380", 0, 450},  {85, "#565380", "#565380", -1100, 1100}};
    const auto list = DataLoggingController::getDefaultLoggingDataArray();
    // Stops the test on a wrong count, since the loop below indexes both lists up to 13.
    ASSERT_EQ(list.size(), 14);
    for (int i = 0; i < 14; ++i) {
        const auto &s = list[i];
        const auto &e = expected[i];
        EXPECT_EQ(s.id, e.id) << i;
        EXPECT_EQ(s.color, e.color) << e.id;
        EXPECT_EQ(s.barColor, e.barColor) << e.id;
        EXPECT_EQ(s.minY, e.min) << e.id;
        EXPECT_EQ(s.maxY, e.max) << e.id;
        // The bar chart starts with the same range as the line chart; only the colours of 24 and
        // 23 differ between the two.
        EXPECT_EQ(s.barMinY, e.min) << e.id;
        EXPECT_EQ(s.barMaxY, e.max) << e.id;
        EXPECT_EQ(s.name, Sensors::getSensorDisplayName(e.id));
        EXPECT_TRUE(!s.isActive && s.isCalculateRange && !s.isPoint && s.isVisible && !s.isBarActive && s.isBarCalculateRange);
    }
}

TEST_F(RecordsUnitsRunTest, TimeUnitAtEveryBound)
{
    // low is the last count still shown in seconds and high the last one in minutes. At code 02,
    // 600 samples give "second", 601 "minute", 18000 "minute" and 18001 "hour".
    const struct {
        const char *code;
        qint64 low, high;
    } bounds[] = {{"02", 600, 18000},           {"03", 6000, 180000},         {"04", 15000, 450000},
                  {"05", 60000, 1800000},       {"06", 600000, 18000000},     {"07", 15000000, 450000000},
                  {"08", 6000000, 180000000}};
    for (const auto &b : bounds) {
        device->setOnlineRate(CommonFunctions::getRate(b.code));
        EXPECT_EQ(dataLogging->samplesMode(b.low - 1), "second") << b.code;
        EXPECT_EQ(dataLogging->samplesMode(b.low), "second") << b.code;
        EXPECT_EQ(dataLogging->samplesMode(b.low + 1), "minute") << b.code;
        EXPECT_EQ(dataLogging->samplesMode(b.high - 1), "minute") << b.code;
        EXPECT_EQ(dataLogging->samplesMode(b.high), "minute") << b.code;
        EXPECT_EQ(dataLogging->samplesMode(b.high + 1), "hour") << b.code;
    }
    device->setOnlineRate(CommonFunctions::getRate("01"));
    // Code 01 has no "second" stage: even 0 samples give "minute", and 300 is the last count
    // before "hour".
    for (qint64 n : {0, 1, 299, 300})
        EXPECT_EQ(dataLogging->samplesMode(n), "minute") << n;
    EXPECT_EQ(dataLogging->samplesMode(301), "hour");
    device->setOnlineRate(CommonFunctions::getRate("00"));
    // With code 00 the count has no say, and a thousand million samples still give "second".
    for (qint64 n : {0, 1, 1000000000})
        EXPECT_EQ(dataLogging->samplesMode(n), "second") << n;
    device->setOnlineRate(Rate());
    // A default Rate yields an empty unit, which the label functions below turn into the label for
    // seconds.
    EXPECT_EQ(dataLogging->samplesMode(100), "");
}

TEST_F(RecordsUnitsRunTest, UnitLabelsAndTimeAxisTitles)
{
    const QString second = UnitLabelResolver::label(UnitKey::second);
    const QString minute = UnitLabelResolver::label(UnitKey::minute);
    const QString hour = UnitLabelResolver::label(UnitKey::hour);
    // Were these two labels equal, the comparisons below could not tell a right unit from a wrong
    // one.
    ASSERT_NE(second, minute);
    EXPECT_EQ(SamplesMode::localizedUnitLabel("minute"), minute);
    EXPECT_EQ(SamplesMode::localizedUnitLabel("hour"), hour);
    EXPECT_EQ(SamplesMode::localizedUnitLabel("second"), second);
    EXPECT_EQ(SamplesMode::localizedUnitLabel(""), second);
    const QString time = translate("Time");

    device->setOnlineRate(CommonFunctions::getRate("02"));
    // 1000 samples at code 02 lie above its bound of 600, so the title carries the minute label.
    EXPECT_EQ(dataLogging->localizedTimeAxisTitle(1000), time + " [" + minute + "]");
    EXPECT_EQ(dataLogging->samplesModeLabel(1000), minute);
    device->setOnlineRate(Rate());
    EXPECT_EQ(dataLogging->samplesModeLabel(1000), second);
    EXPECT_EQ(dataLogging->localizedTimeAxisTitle(1000), time + " [" + second + "]");
}

TEST_F(RecordsUnitsRunTest, SamplesCodeOfTheSetupFrame)
{
    // The set-up dialog's counts come through setOnlineSamples, which keeps 10,
    // 100, 1000 or 10000; a count outside those (500) has the code 00.
    for (auto [count, code] : {std::pair{10, "00"}, {500, "00"}, {100, "01"}, {1000, "02"}, {10000, "03"}})
        EXPECT_EQ(CommonFunctions::samplesNumToCode(count), code) << count;
    device->setSensorsId({20, 54, 24});
    device->setOnlineSensorsIdList({54});
    device->setOnlineRate(CommonFunctions::getRate("02"));
    device->setOnlineSamples(10);
    // Takes away whatever the set-up above has written, so the next takeWritten holds the set-up
    // frame alone.
    takeWritten();
    dataLogging->callSetupCommand();
    EXPECT_EQ(takeWritten(), QStringList{withCs("471411000000020200000000000000000000")});
}

TEST_F(RecordsUnitsRunTest, BaseDataPollEndsWhenTheLinkDrops)
{
    dataLogging->getAgainDeviceBaseData();
    // Long enough for the poll to have written at least once before the link is dropped.
    scheduler->advance(520);
    EXPECT_FALSE(takeWritten().isEmpty());
    device->clearDevice();
    scheduler->advance(500);
    EXPECT_FALSE(dataLogging->isBaseDataPollRunning());
    scheduler->advance(5000);
    // Nothing has been taken since before clearDevice, so this covers the 500 up to the poll's end
    // as well as the 5000 after it.
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(RecordsUnitsRunTest, SeriesHandleIsSetOnTheNextTurn)
{
    // Doubles and halves coordinates so that a stored handle can be recognised by its answer: {1,
    // 2} becomes {2, 4}.
    struct Handle : SeriesController {
        QPointF pointToPixel(const QPointF &p) const override { return p * 2; }
        QPointF pixelToPoint(const QPointF &p) const override { return p / 2; }
    };
    dataLogging->addSeriesControllers(std::make_shared<Handle>());
    // Adding is deferred: the list must still be empty until the scheduler runs its due tasks.
    EXPECT_TRUE(dataLogging->seriesControllers().isEmpty());
    scheduler->runDue();
    dataLogging->addSeriesControllers(std::make_shared<Handle>());
    scheduler->runDue();
    // Two handles were added on separate turns but one remains, so a later handle does not pile up
    // on the earlier one.
    ASSERT_EQ(dataLogging->seriesControllers().size(), 1);
    EXPECT_EQ(dataLogging->seriesControllers()[0]->pointToPixel({1, 2}), QPointF(2, 4));
    EXPECT_TRUE(dataLogging->computationalSensors().isEmpty());
}

TEST_F(RecordsUnitsRunTest, AppendedRowsAreAnnouncedWithTheirPlace)
{
    // Holds the index of the first new row and the number of rows for each signal; two single
    // appends give {0, 1} and then {1, 1}.
    QList<std::pair<qsizetype, qsizetype>> appended;
    QObject::connect(device, &DeviceController::onlineDataAppended, [&](qsizetype first, qsizetype count) {
        appended.append({first, count});
    });
    OnlineData row;
    // A row without any reading still counts as a row and is announced.
    device->addOnlineData(row);
    device->addOnlineData(row);
    EXPECT_EQ(appended, (QList<std::pair<qsizetype, qsizetype>>{{0, 1}, {1, 1}}));
}

} // namespace
} // namespace brenlow::test
