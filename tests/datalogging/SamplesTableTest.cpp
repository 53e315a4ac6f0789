/*
 * Exercises the table of recorded samples: its time texts and headers, its columns, cell edits and
 * the growth of rows during a recording. A test sets up sensors and rate with run, feeds rows to
 * the device, and a SamplesTableModel built on top reads them through the shared controllers.
 * Changes made while the model exists reach it by way of the scheduler, so settle comes before its
 * rows or columns are looked at again.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "datalogging/model/SamplesMode.h"
#include "datalogging/table/DataSource.h"
#include "datalogging/table/SamplesTableModel.h"
#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"


namespace brenlow::test {
namespace {

class SamplesTableTest : public ModeFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as dataLogging is used right after it. Without "Table" as
        // the active function, or a split line chart, the model would show no rows.
        ModeFixture::SetUp();
        dataLogging->setActiveFunction(QStringLiteral("Table"));
    }

    void run(const QList<qint64> &ids, const QString &rateCode = QStringLiteral("02"))
    {
        // Puts a run in place from scratch: old sensor data is dropped before the new readings are
        // appended, and initLoggingData comes last, once the sensors, the online list and the rate
        // are all set.
        device->setSensorsId(ids);
        device->resetSensorsData();
        for (qint64 id : ids)
            device->appendSensorData(Sensors::getSensorData(id));
        device->setOnlineSensorsIdList(ids);
        device->setOnlineRate(CommonFunctions::getRate(rateCode));
        dataLogging->initLoggingData();
    }

    OnlineData sample(qint64 number, const QList<QPair<qint64, double>> &values)
    {
        // Each reading starts as the sensor's own record and has just its value replaced, so
        // precision and unit stay those of the sensor. Readings keep the order of the list, which
        // is why data[0] is the first sensor named.
        OnlineData row;
        row.sampleNumber = number;
        for (const auto &[id, value] : values) {
            SensorData reading = Sensors::getSensorData(id);
            reading.value = value;
            row.data.append(reading);
        }
        return row;
    }

    void rows(int count, qint64 id = 54)
    {
        // Numbers start at 0 on each call and values at 10, so row 3 holds 13.
        for (int i = 0; i < count; ++i)
            device->addOnlineData(sample(i, {{id, 10.0 + i}}));
    }

    // One step runs what is due at once yet stays well short of the 33 that the live test uses for
    // a frame.
    void settle() { scheduler->advance(1); }
};

TEST_F(SamplesTableTest, TimeTextsByRateAndUnit)
{
    // n picks the unit and x is the sample to be written. At code 02, 700 samples mean minutes, so
    // 150 becomes 02:30, and 20000 mean hours, so 3900 becomes 01:05. Faster rates get more
    // decimals: 7 samples of 0.04 s are 0.28.
    const struct {
        const char *code;
        qint64 n;
        double x;
        const char *text;
    } cases[] = {
        {"00", 10, 7, "7"},         {"01", 10, 3, "03:00"},   {"02", 10, 7, "7.00"},
        {"03", 10, 7, "0.7"},       {"04", 10, 7, "0.28"},    {"05", 10, 7, "0.070"},
        {"07", 10, 7, "0.000280"},  {"02", 700, 150, "02:30"}, {"02", 20000, 3900, "01:05"},
        // Hours wrap at a day.
        {"02", 20000, 25 * 3600 + 60, "01:01"},
    };
    for (const auto &c : cases) {
        // secondsPerSample is dereferenced unchecked, so a code added to the table must have a
        // value there.
        device->setOnlineRate(Rate{*DataLoggingController::secondsPerSample(c.code), QString(), c.code});
        EXPECT_EQ(DataSource::getColumnTimeValue(c.n, c.x), c.text) << c.code << " " << c.x;
    }
    // The spreadsheet's time stays in seconds.
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    EXPECT_EQ(DataSource::getColumnTimeValueExcel(150), "150.00");
}

TEST_F(SamplesTableTest, TimeHeaderWithNoRows)
{
    // The column header is the axis title with round brackets in place of square ones.
    auto title = [](const char *unit) {
        return SamplesMode::localizedTimeAxisTitle(unit).replace('[', '(').replace(']', ')');
    };
    run({54}, QStringLiteral("00"));
    SamplesTableModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Sample");
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("01")));
    // -1 stands in for the last sample of an empty table: code 01 still yields minutes and code 03
    // seconds.
    EXPECT_EQ(DataSource::getColumnTimeName(-1), title("minute"));
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("03")));
    EXPECT_EQ(DataSource::getColumnTimeName(-1), title("second"));
    EXPECT_FALSE(DataSource::getColumnTimeName(-1).contains('['));
}

TEST_F(SamplesTableTest, FamilyTextsStandUnderTheirOwnSensor)
{
    EXPECT_EQ(DataSource::fixedText(12.5, 2), "12.50");
    EXPECT_EQ(DataSource::fixedText(7.4, 0), "7");
    // The run lists 20 first, the family order puts 27 elsewhere: each value under its header.
    run({20, 27});
    device->addOnlineData(sample(0, {{20, 345}, {27, 1.25}}));
    SamplesTableModel model;
    // One time column and one for each of the two sensors.
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.columns()[1].name, "20");
    EXPECT_EQ(model.columns()[2].name, "27");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), DataSource::sensorHeader(20));
    const SensorData s20 = Sensors::getSensorData(20), s27 = Sensors::getSensorData(27);
    // A sensor without a precision is written with no decimals.
    EXPECT_EQ(model.cellText(0, 1), DataSource::fixedText(345, s20.precision.value_or(0)));
    EXPECT_EQ(model.cellText(0, 2), DataSource::fixedText(1.25, s27.precision.value_or(0)));
    EXPECT_EQ(model.cellText(0, 0), "0.00");
}

TEST_F(SamplesTableTest, ColumnsFollowTheDisplayKindAndJoinedColumnsKeepFullNumbers)
{
    run({21, 54});
    // 54 is listed twice on purpose; the table must give it a single column.
    device->setOnlineSensorsIdList({21, 54, 54, 1000154, 1000121});
    OnlineData row = sample(0, {{21, 22.5}, {54, 300}});
    for (auto [id, value] : {QPair<qint64, double>{1000154, 23.456}, {1000121, 12.0}}) {
        // 1000154 % 1000 is 154, the record the reading starts from; id, name and value are then
        // overwritten with those of the joined column.
        SensorData joined = Sensors::getSensorData(id % 1000);
        joined.ID = id;
        joined.name = DeviceController::idCoefficient_getDisplayName(id);
        joined.value = value;
        row.data.append(joined);
    }
    device->addOnlineData(row);
    SamplesTableModel model;
    ASSERT_EQ(model.columnCount(), 5); // time, 21, 54 once, two joined
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(),
              Sensors::getSensorDisplayName(54) + " (1) (" + Helpers::getSensorUnitBySensorId_coefficient(1000154) + ")");
    // Joined columns show the number in full with at least one decimal, 23.456 and 12.0, and are
    // not rounded to a sensor's precision.
    EXPECT_EQ(model.cellText(0, 3), "23.456");
    EXPECT_EQ(model.cellText(0, 4), "12.0");

    dataLogging->setActiveLoggingDataById(54);
    dataLogging->setActiveFunction(QStringLiteral("Line"));
    // This call takes no argument and toggles: here it opens the split view, where the table keeps
    // the time and the active series, and the second call further down closes it.
    dataLogging->setSplitLineActive();
    settle();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.columns()[1].id, 54);
    EXPECT_EQ(model.rowCount(), 1);
    // Hidden behind a chart that is not split: no rows.
    dataLogging->setSplitLineActive();
    settle();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SamplesTableTest, EditTextsAndTheDecimalCheck)
{
    // Surrounding blanks and exponents are accepted, but the whole text has to be a number: 12a
    // gives nothing, not 12.
    EXPECT_EQ(DataSource::parseEditText("abc"), std::nullopt);
    EXPECT_EQ(DataSource::parseEditText(" 1e3 "), 1000.0);
    EXPECT_EQ(DataSource::parseEditText("-.5"), -0.5);
    EXPECT_EQ(DataSource::parseEditText("12a"), std::nullopt);
    EXPECT_EQ(DataSource::parseEditText(""), std::nullopt);
    EXPECT_TRUE(DataSource::acceptsEdit("7", 1000));
    EXPECT_FALSE(DataSource::acceptsEdit("1000.0", 1000)); // unchanged
    EXPECT_FALSE(DataSource::acceptsEdit("7", 1e25));      // exponent form
    EXPECT_FALSE(DataSource::acceptsEdit("7", 1e-7));
}

TEST_F(SamplesTableTest, AnEditChangesTheSampleAndMovesTheLineNote)
{
    run({54});
    rows(10);
    auto &series = dataLogging->loggingDataRef();
    for (auto &s : series)
        if (s.id == 54) {
            // A range of 0 to 100 fixes the bubble's side later on: 95 lies in the top tenth, 50
            // does not.
            s.minY = 0;
            s.maxY = 100;
        }
    NoteData note;
    // The note is tied to the row by lineId 54 and sample number 3, and its y of 13 is that row's
    // value, so an edit of the row has to carry it along.
    note.x = 3;
    note.y = 13;
    note.sampleNumber = 3;
    note.id = 77;
    note.lineId = 54;
    note.text = "look";
    note.imgPath = "a.png";
    note.imgData = QByteArray("data");
    // Starts hidden so that the edit can be seen to show it again.
    note.isShowBubble = false;
    dataLogging->AddNoteAnnotations(note);
    CropData marker(3, 3, 3, 13, "lx", 5, 54);
    dataLogging->addMarkAnnotations(marker);

    SamplesTableModel model;
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_FALSE(model.setData(model.index(3, 1), QVariant()));  // nothing typed
    EXPECT_FALSE(model.setData(model.index(3, 1), 1e25));       // refused
    EXPECT_TRUE(model.setData(model.index(3, 1), 95.0));
    settle();
    EXPECT_EQ(*device->onlineData()[3].data[0].value, 95.0);
    ASSERT_EQ(dataLogging->noteAnnotations().size(), 1);
    const NoteData &moved = dataLogging->noteAnnotations()[0];
    EXPECT_EQ(moved.y, 95.0);
    // The edit may change the note's height, side and visibility, but its text and picture must
    // come through.
    EXPECT_EQ(moved.text, "look");
    EXPECT_EQ(moved.imgData, QByteArray("data"));
    EXPECT_TRUE(moved.isShowBubble);
    EXPECT_FALSE(moved.isLocationTop); // the top tenth: bubble below the point
    EXPECT_EQ(dataLogging->markAnnotations()[0].y, 95.0);
    EXPECT_EQ(model.cellText(3, 1), DataSource::fixedText(95, Sensors::getSensorData(54).precision.value_or(0)));

    // Back in the middle of the range the bubble returns above the point, so the side is worked
    // out anew for each edit.
    EXPECT_TRUE(model.setData(model.index(3, 1), 50.0));
    settle();
    EXPECT_TRUE(dataLogging->noteAnnotations()[0].isLocationTop);
}

TEST_F(SamplesTableTest, AnEditAfterACropLandsOnItsRow)
{
    run({54});
    rows(10);
    // Both ends are kept: samples 4 to 9 make 6 rows, and row 0 is now sample 4.
    device->cropOnlineData(4, 9);
    SamplesTableModel model;
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.sampleNumber(0), 4);
    EXPECT_TRUE(model.setData(model.index(1, 1), 500.0));
    settle();
    // Row 1 has to write to list index 1, which holds sample 5. Using the sample number as an
    // index would miss the row.
    EXPECT_EQ(*device->onlineData()[1].data[0].value, 500.0);
    EXPECT_EQ(device->onlineData()[1].sampleNumber, 5);
}

TEST_F(SamplesTableTest, NoEditingWhileRecordingOrRunningRules)
{
    run({54});
    rows(2);
    SamplesTableModel model;
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    for (const char *mode : {"01", "02"}) {
        device->setMainMode(mode);
        EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable) << mode;
        // setData refuses on its own and does not rely on the view having asked for the flags.
        EXPECT_FALSE(model.setData(model.index(0, 1), 99.0));
    }
}

TEST_F(SamplesTableTest, LiveSamplesAreInsertedWithoutAResetAtMostOnceAFrame)
{
    run({54});
    rows(3);
    SamplesTableModel model;
    // Recording starts with no rows.
    device->setMainMode(QStringLiteral("01"));
    settle();
    EXPECT_EQ(model.rowCount(), 0);
    rows(3);
    settle();
    // Counting begins once three rows are in, so the totals below cover only the samples added
    // from here on.
    int inserted = 0, reset = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    // One sample a frame: one insert each.
    for (int i = 3; i < 8; ++i) {
        device->addOnlineData(sample(i, {{54, 1.0}}));
        scheduler->advance(33);
    }
    EXPECT_EQ(inserted, 5);
    EXPECT_EQ(model.rowCount(), 8);
    // Ten samples within a frame: one insert of them all, on time.
    for (int i = 8; i < 18; ++i) {
        device->addOnlineData(sample(i, {{54, 1.0}}));
        // Ten settles add up to 10, less than a frame, so the rows wait and the count stays at 8
        // until the clock moves on by 33.
        settle();
    }
    EXPECT_EQ(model.rowCount(), 8);
    scheduler->advance(33);
    EXPECT_EQ(inserted, 6);
    EXPECT_EQ(model.rowCount(), 18);
    EXPECT_EQ(reset, 0);
    // A new experiment resets, rows waiting for their insert included.
    device->addOnlineData(sample(18, {{54, 1.0}}));
    // Sample 18 is still waiting for its insert; the reset drops it, so the insert count stays at
    // 6 while one reset is seen.
    device->resetOnlineData();
    scheduler->advance(33);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(inserted, 6);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace brenlow::test
