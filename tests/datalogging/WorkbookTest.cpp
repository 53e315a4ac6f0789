// The spreadsheet export, read back by a spreadsheet reader (openpyxl).

#include "support/ModeFixture.h"
#include "support/QtPrinters.h"
#include "support/TestPaths.h"

#include "datalogging/export/ExperimentWorkbook.h"
#include "datalogging/table/DataSource.h"
#include "device/DeviceSensorTables.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"

#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace brenlow::test {
namespace {

using OJson = nlohmann::ordered_json;

// Builds a sampling rate for the device. The code doubles as the display string, and `seconds` is
// the time between two samples, with 0 used for the manual rate "00".
Rate rate(const QString &code, double seconds)
{
    Rate r;
    r.value = seconds;
    r.str = code;
    r.code = code;
    return r;
}

// Readings are matched to sensors by position, in the order given to setOnlineSensorsIdList. An
// empty optional still takes its place as a reading without a value, while a list shorter than the
// sensors leaves the last ones with no entry at all.
OnlineData row(qint64 sampleNumber, const QList<std::optional<double>> &values)
{
    OnlineData r;
    r.sampleNumber = sampleNumber;
    for (const auto &v : values) {
        SensorData reading;
        reading.value = v;
        r.data.append(reading);
    }
    return r;
}

// Each test writes its workbooks into a folder of its own and then reads them all back with one
// run of the Python reader.
class WorkbookTest : public ModeFixture {
protected:
    void SetUp() override
    {
        ModeFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no workbook is written
        // without a folder.
        ASSERT_TRUE(temp.isValid());
    }

    QString path(const QString &name) const { return temp.filePath(name + ".xlsx"); }

    // The assertion leaves only this helper, not the calling test, which carries on to its own
    // checks after a failed write.
    void write(const ExperimentWorkbook::Content &content, const QString &name)
    {
        const auto result = ExperimentWorkbook::write(content, path(name));
        ASSERT_TRUE(result.ok) << result.message.toStdString();
    }

    // The workbooks as the reader sees them, in the order asked.
    OJson readBack(const QStringList &names)
    {
        // The script comes first, then one path per name, so a test finds each workbook at the
        // index its name has in `names`.
        QStringList arguments{sourceDir() + "/tests/datalogging/dump_workbook.py"};
        for (const QString &name : names)
            arguments.append(path(name));
        QProcess reader;
        reader.start(QStringLiteral(BRENLOW_PYTHON3), arguments);
        // Two minutes in place of Qt's default 30 seconds. The check does not stop the test, so
        // the exit code and the reader's error text are still reported.
        EXPECT_TRUE(reader.waitForFinished(120000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        // The last argument turns exceptions off: output that is not JSON gives a discarded value
        // instead of throwing.
        return OJson::parse(reader.readAllStandardOutput().toStdString(), nullptr, false);
    }

    // Pixels of the longest text of a column.
    static int longest(const QStringList &texts, const QList<double> &numbers)
    {
        int pixels = 0;
        for (const QString &t : texts)
            pixels = std::max(pixels, ExperimentWorkbook::textPixels(t));
        // Numbers are measured in the text form the export itself gives them, so callers must pass
        // them already rounded.
        for (double n : numbers)
            pixels = std::max(pixels, ExperimentWorkbook::textPixels(ExperimentWorkbook::numberText(n)));
        return pixels;
    }

    QTemporaryDir temp;
};

TEST_F(WorkbookTest, HeldExperimentReadsBackWithItsHeadersRoundedReadingsAndFittedWidths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At this size neighbouring doubles are 1/64 apart, just fine enough to keep two decimals, so
    // the same value can be expected back.
    const double longReading = -98765432109876.54;
    device->setOnlineRate(rate("03", 0.1));
    // 1000154 is a second sensor of kind 54: its header is expected to carry the same name and
    // unit, with " (1)" between them.
    device->setOnlineSensorsIdList({30, 54, 1000154});
    device->replaceOnlineDataList({row(0, {21.456, 1.5e22, nan}),
                                   row(1, {20, 0.004, std::numeric_limits<double>::infinity()}),
                                   // The last row: the longest text of its column, and a missing reading.
                                   row(2, {-3.5, longReading})});
    const auto content = ExperimentWorkbook::ofHeldExperiment();
    write(content, "held");
    auto shorter = content;
    // Without this row column C loses its longest text, so comparing the two workbooks shows that
    // the last row counts towards the width.
    shorter.rows.removeLast();
    write(shorter, "without-last-row");

    const OJson books = readBack({"held", "without-last-row"});
    ASSERT_EQ(books.size(), 2u);
    const OJson &book = books[0];
    EXPECT_EQ(book["sheets"], OJson::parse(R"(["Experiment"])"));
    const OJson &rows = book["rows"];
    // One header row and three samples.
    ASSERT_EQ(rows.size(), 4u);
    const QString light = Sensors::getSensorDisplayName(54);
    const QString lux = Helpers::getSensorUnitBySensorId_coefficient(54);
    const QStringList headers = {"Time (s)",
                                 Sensors::getSensorDisplayName(30) + " [" + Helpers::getSensorUnitBySensorId_coefficient(30) + "]",
                                 light + " [" + lux + "]", light + " (1) [" + lux + "]"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(QString::fromStdString(rows[0][k].get<std::string>()), headers[k]);

    // Times by the rate, readings rounded to two decimals, 1e21 and above intact,
    // no cell for not-a-number, an infinity or a missing reading.
    EXPECT_EQ(rows[1], OJson::parse("[0, 21.46, 1.5e22, null]"));
    EXPECT_EQ(rows[2][0].get<double>(), 0.1);
    EXPECT_EQ(rows[2][1].get<double>(), 20);
    // 0.004 rounds to zero and is still written as a number, unlike the readings that get no cell.
    EXPECT_EQ(rows[2][2].get<double>(), 0);
    EXPECT_TRUE(rows[2][3].is_null());
    EXPECT_EQ(rows[3][0].get<double>(), 0.2);
    EXPECT_EQ(rows[3][2].get<double>(), -98765432109876.54);
    // This row holds two readings for three sensors, and the absent third reads back just as the
    // not-a-number one does.
    EXPECT_TRUE(rows[3][3].is_null());

    // Columns A to D (the first row's three readings + 1) fit their longest
    // text with 7 pixels of room (a stored width w is 7 w pixels, digits 7 wide).
    const OJson &widths = book["widths"];
    // The numbers are those in the cells, so 21.46 and not 21.456. Column D has no number in any
    // row, which leaves its header alone to set the width.
    const std::vector<std::pair<std::string, int>> expected = {
        {"A", longest({headers[0]}, {0, 0.1, 0.2})},
        {"B", longest({headers[1]}, {21.46, 20, -3.5})},
        {"C", longest({headers[2]}, {1.5e22, 0, longReading})},
        {"D", longest({headers[3]}, {})}};
    EXPECT_EQ(widths.size(), 4u);
    for (const auto &[column, pixels] : expected)
        EXPECT_NEAR(widths[column].get<double>() * 7, pixels + 7, 0.5) << column;
    // Two width units are 14 pixels, well beyond the half pixel allowed above.
    EXPECT_GT(widths["C"].get<double>(), books[1]["widths"]["C"].get<double>() + 2);
}

TEST_F(WorkbookTest, TimeHeaderAndTimeValuesFollowTheRate)
{
    // The sheet's header takes the row count: at one minute with exactly 301
    // rows it names hours, where the table (n - 1) still names minutes.
    device->setOnlineSensorsIdList({54});
    device->setOnlineRate(rate("01", 60));
    QList<OnlineData> rows;
    for (int i = 0; i < 301; ++i)
        rows.append(row(i, {double(i)}));
    device->replaceOnlineDataList(rows);
    write(ExperimentWorkbook::ofHeldExperiment(), "minutes");
    EXPECT_EQ(DataSource::getColumnTimeName(300), "Time (min)");

    // Manual rate: "Sample"; one sample row gives two rows.
    device->setOnlineRate(rate("00", 0));
    device->replaceOnlineDataList({row(4, {12.0})});
    write(ExperimentWorkbook::ofHeldExperiment(), "manual");

    // The time number of sample 7 by rate code, whatever the chart's unit.
    const std::vector<std::tuple<QString, double, double>> rates = {
        {"02", 1, 7}, {"03", 0.1, 0.7}, {"04", 0.04, 0.28}, {"05", 0.01, 0.07},
        {"06", 0.001, 0.007}, {"07", 0.00004, 0.00028}, {"08", 0.00001, 0.00007}};
    // The order matters: the two workbooks already written come first, so the one for rates[i] is
    // at index i + 2.
    QStringList names{"minutes", "manual"};
    // Set only after the first two workbooks are written, so their headers are chosen without it.
    dataLogging->setForceSamplesMode(QStringLiteral("hour"));
    for (const auto &[code, seconds, time] : rates) {
        device->setOnlineRate(rate(code, seconds));
        device->replaceOnlineDataList({row(7, {1.0})});
        // Each workbook is complete on disk before the next turn replaces the device's rate and
        // samples.
        write(ExperimentWorkbook::ofHeldExperiment(), "rate" + code);
        names.append("rate" + code);
    }
    // The device still holds the last rate of the loop: 7 * 0.00001 s, as text with six decimals.
    EXPECT_EQ(DataSource::getColumnTimeValueExcel(7), "0.000070");

    const OJson books = readBack(names);
    ASSERT_EQ(books.size(), size_t(names.size()));
    // 301 samples under one header row.
    EXPECT_EQ(books[0]["rows"].size(), 302u);
    EXPECT_EQ(books[0]["rows"][0][0], "Time (h)");
    EXPECT_EQ(books[0]["rows"][301][0], 300);
    ASSERT_EQ(books[1]["rows"].size(), 2u);
    EXPECT_EQ(books[1]["rows"][0][0], "Sample");
    // At the manual rate the sample's own number, 4, stands in the first column.
    EXPECT_EQ(books[1]["rows"][1], OJson::parse("[4, 12]"));
    for (size_t i = 0; i < rates.size(); ++i)
        EXPECT_DOUBLE_EQ(books[i + 2]["rows"][1][0].get<double>(), std::get<2>(rates[i])) << std::get<0>(rates[i]).toStdString();
}

TEST_F(WorkbookTest, RightToLeftHeadersReachTheSheetWithoutTheScreensIsolates)
{
    // The table isolates its units for Hebrew; the sheet gets plain headers,
    // as in every other language.
    landing->setLanguage(QStringLiteral("he"));
    device->setOnlineSensorsIdList({30});
    device->setOnlineRate(rate("02", 1));
    device->replaceOnlineDataList({row(0, {21.0}), row(1, {22.0})});
    // Shows that the isolates are in use for this language, without which the plain headers below
    // would prove nothing.
    EXPECT_TRUE(DataSource::getColumnTimeName(1).contains(UnitText::kFirstStrongIsolate));
    const auto content = ExperimentWorkbook::ofHeldExperiment();
    // The comparison is exact, so one invisible isolate character left in the header would fail
    // it.
    EXPECT_EQ(content.timeHeader, translate("Time") + " (שנ')");
    ASSERT_EQ(content.headers.size(), 1);
    EXPECT_EQ(content.headers[0], Sensors::getSensorDisplayName(30) + " [" + Helpers::getSensorUnitBySensorId_coefficient(30) + "]");
}

TEST_F(WorkbookTest, UnusableSheetNameAndUnwritablePathAreHandled)
{
    ExperimentWorkbook::Content content;
    content.sheetName = QStringLiteral("'Exp: [1]/2?*\\ with a name far too long for a sheet'");
    content.timeHeader = QStringLiteral("Sample");
    content.timeText = [](double x) { return QString::number(x); };
    content.rows = {row(0, {1.0})};
    write(content, "named");
    const OJson books = readBack({"named"});
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]["sheets"][0], "Exp 12 with a name far too long");

    // The parent folders do not exist and the export is expected not to create them. The failure
    // comes back in the result, with a message whose wording is left open here.
    const auto failed = ExperimentWorkbook::write(content, temp.filePath("missing/folder/x.xlsx"));
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.message.isEmpty());
}

} // namespace
} // namespace brenlow::test
