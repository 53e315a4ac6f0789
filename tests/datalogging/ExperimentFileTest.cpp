/*
 * Exercises how a recorded experiment is turned into JSON text and read back into the two
 * controllers that hold it. A run is built either directly through the controllers or from device
 * frames pushed through the parser; then ExperimentFile writes it, opens it or joins a second one
 * to it. Much of the checking compares text: saving after an open has to give the same bytes, and
 * saving after a refused open or join has to give the text from before. The helpers work on the
 * fixture's shared controllers, so steps within a test depend on what ran before them.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "datalogging/file/ExperimentFile.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "settings/FormatError.h"
#include "support/Replies.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <functional>
#include <utility>

#include <sys/stat.h>

namespace brenlow::test {
namespace {

using OJson = nlohmann::ordered_json;

// Starts from the catalogue entry, so the id, name and conversion data are the real ones, and then
// overwrites the value. Passing nullopt gives a sensor with no reading, which is saved as null and
// is not the same as zero.
SensorData reading(qint64 id, std::optional<double> value)
{
    SensorData r = Sensors::getSensorData(id);
    r.value = value;
    return r;
}

// Holds one ExperimentFile bound to the controllers of the base fixture. Helpers that use ASSERT
// end only themselves on failure, so a test that calls one goes on with whatever state was
// reached.
class ExperimentFileTest : public ModeFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because the next line dereferences the device and dataLogging
        // pointers that the fixture supplies.
        ModeFixture::SetUp();
        file.emplace(*device, *dataLogging);
    }

    // A run of `ids` at rate "02": `rows` samples, value i + offset + id / 100.
    void record(const QList<qint64> &ids, int rows, double offset = 0)
    {
        // Columns, catalogue and rows are replaced on each call, so a test can record twice.
        // Annotations are not touched by name here: the join test resets them itself before its
        // second run.
        device->setSensorsId(ids);
        device->replaceSensorsData({});
        // The catalogue gets an entry for each column without a value. Rows are checked against
        // both lists: a column with no entry here makes a save fail.
        for (qint64 id : ids)
            device->appendSensorData(reading(id, std::nullopt));
        device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
        device->replaceOnlineDataList({});
        // With offset 100, row 5 of sensor 30 holds 100 + 5 + 0.30 = 105.3 and of sensor 21 holds
        // 105.21. The whole part tells the row and the run, the decimals tell the sensor, so a
        // value that lands in the wrong place shows at once.
        for (int i = 0; i < rows; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (qint64 id : ids)
                row.data.append(reading(id, offset + i + id / 100.0));
            device->addOnlineData(row);
        }
        dataLogging->setDefaultLoggingDataArray();
        dataLogging->setDefaultActiveLoggingData();
    }

    // A refused text is reported as a test failure with its message, and the caller receives an
    // empty string. Use this only where saving is expected to work; refusals are tested through
    // file->save().
    QString save()
    {
        QString error;
        const auto text = file->text(&error);
        EXPECT_TRUE(text.has_value()) << error.toStdString();
        return text.value_or(QString());
    }

    // Goes through UTF-8 bytes as a file on disk would, which matters for text such as the °C of
    // the marks.
    ExperimentFile::Result open(const QString &text) { return file->open(text.toUtf8()); }

    // Every kind of record: joined columns, markers, locked markers, notes with
    // and without picture on both charts, regressions, two predicted rows.
    void fullExperiment()
    {
        // The run to be joined is saved first, since the second record() replaces its rows. It has
        // 6 rows against 8 for the main run, so the two differ in length as well as in values.
        record({30, 21}, 6, 100);
        const QString other = save();
        record({30, 21}, 8);
        dataLogging->addMarkAnnotations(CropData(1, 1, 1, 1.3, QStringLiteral("°C"), 0, 30));
        dataLogging->addMarkAnnotations(CropData(2, 2, 2, 2.3, QStringLiteral("°C"), 1, 30));
        dataLogging->addStayMarkAnnotations(CropData(3, 3, 3, 3.3, QStringLiteral("°C"), 0, 30));
        // The last two fields are the picture's path and its bytes. Both are left empty here, so
        // this note must be written with a null imgPath and without an imgData key.
        NoteData plain{2.0, 2.21, 2.0, QStringLiteral("rise"), 1700000000001, 21, true, true, false, std::nullopt, std::nullopt};
        NoteData pictured = plain;
        pictured.id = 1700000000002;
        pictured.imgPath = QStringLiteral("/tmp/leaf.png");
        // The length is given explicitly so that exactly these 8 bytes are stored. In the file
        // they become the base64 text iVBORw0KGgo=.
        pictured.imgData = QByteArray("\x89PNG\r\n\x1a\n", 8);
        dataLogging->AddNoteAnnotations(plain);
        dataLogging->AddNoteAnnotations(pictured);
        dataLogging->AddBarNoteAnnotations(pictured);
        // The numbers agree with the run: y = 1x + 0.3 taken at x = 0, 3.5 and 7 gives 0.3, 3.8
        // and 7.3, and x runs from 0 to 7 over the 8 rows of sensor 30.
        dataLogging->addRegressionList(Regression{1700000000003, 30, 1, 0.3, 0, 3.5, 7, 0.3, 3.8, 7.3, QStringLiteral("y = 1x + 0.3")});
        OnlineData predicted;
        predicted.sampleNumber = 9;
        predicted.data = {reading(30, 9.5), reading(21, 9.25)};
        dataLogging->addPredictionData(predicted);
        predicted.sampleNumber = 10;
        // The second predicted row lacks a value for sensor 21, so the saved text has to carry
        // "[10.5,null]" and keep the position of the missing value.
        predicted.data = {reading(30, 10.5), reading(21, std::nullopt)};
        dataLogging->addPredictionData(predicted);
        dataLogging->setSeriesActiveDataYIndex(0);
        // Quotes, a backslash, a line break and a leading bracket each need care: the first three
        // must be escaped, and the bracket must not make the title be taken for a list.
        dataLogging->setLoggingChartTitle(QStringLiteral("[\"wet\" \\ dry\nleaves"));
        scheduler->runDue();
        // The join comes last, because another record() would replace the joined columns. After it
        // the columns are 30, 21, 1000130 and 1000121, and each row holds four values, which the
        // edits in later tests rely on.
        ASSERT_TRUE(file->add(other.toUtf8()).ok);
    }

    // Optional because the object is built from the controllers, which are ready only after the
    // base SetUp has run.
    std::optional<ExperimentFile> file;
};

TEST_F(ExperimentFileTest, StartStateIsTheWorkedExampleByteForByte)
{
    // Key order and spacing are part of the expectation, down to the space before the colon after
    // each half's name. Flags and axis limits are texts ("false", "100.0") while the rate value is
    // a number. The key seriesActiveDataYIndex does not appear here; it shows up in the next test,
    // once an index has been set.
    EXPECT_EQ(save(),
              R"({"dataLoggingController" :{"predictionData":[],"loggingData":[],"loggingChartTitle":"New experiment","activeFunction":"Line","lineChartMaximumX":"100.0","lineChartMinimumX":"0.0","isCroped":"false","noteActive":"false","markAnnotations":[],"stayMarkAnnotations":[],"noteAnnotations":[],"markActive":"false","markBarActive":"false","splitLineActive":"false","splitBarActive":"false","isBarNeedReset":"false","barChartMaximumX":"10.0","barChartMinimumX":"0.0","barNoteActive":"false","barNoteAnnotations":[],"regressionList":[]},"deviceController" :{"onlineData":[],"sensorsData":[],"onlineSensorsId":[],"onlineRate":{"value":0.0,"str":"","code":""},"temperatureUnitIsC":"true","distanceIsCm":"true"}})");
}

TEST_F(ExperimentFileTest, EveryKindOfRecordSurvivesOpenAndSaveByteForByte)
{
    fullExperiment();
    const QString first = save();
    // These fragments pin the layout before the round trip, because a round trip alone would also
    // pass if writer and reader shared the same wrong format.
    EXPECT_TRUE(first.contains(R"("data":"[9.5,9.25]"}, {"sampleNumber":"10","data":"[10.5,null]"}])")) << "rows joined by \", \"";
    EXPECT_TRUE(first.contains(R"("relatedId":30},{"sampleNumber":2.0)")) << "records joined by \",\"";
    EXPECT_TRUE(first.contains(R"("imgPath":null},{)")) << "a note without picture has no \"imgData\"";
    EXPECT_TRUE(first.contains(R"("imgData":"iVBORw0KGgo=")"));
    EXPECT_TRUE(first.contains(R"("loggingChartTitle":"[\"wet\" \\ dry\nleaves")"));
    // Joined columns have ids of their own. Those used in these tests fit 1000000 + 100 × join
    // number + sensor id, so sensor 30 of the first join is 1000130 and of a second join 1000230.
    EXPECT_TRUE(first.contains(R"("onlineSensorsId":[30,21,1000130,1000121])"));
    EXPECT_TRUE(first.contains(R"("seriesActiveDataYIndex":"0")"));

    // Both controllers are emptied and due work is run before the open, so that what is checked
    // below comes from the text and not from the state that produced it.
    dataLogging->clearExp();
    device->clearDevice();
    scheduler->runDue();
    ASSERT_TRUE(open(first).ok);
    EXPECT_EQ(dataLogging->loggingChartTitle(), "[\"wet\" \\ dry\nleaves");
    EXPECT_EQ(dataLogging->noteAnnotations()[1].imgData, QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(dataLogging->noteAnnotations()[0].imgPath.has_value());
    EXPECT_EQ(dataLogging->predictionData()[1].data[0].ID, 30) << "prediction rows keep the catalogue's ids";
    // Rows in the file hold only a sample number and values. The name of the fourth value
    // therefore has to be restored from its column, 1000121, which is sensor 21 of the first join.
    EXPECT_EQ(device->onlineData()[2].data[3].name, "Sound (1)");
    EXPECT_EQ(save(), first);
    // This second open lands on a loaded experiment. Lists must be replaced and not appended to,
    // or the text would grow.
    ASSERT_TRUE(open(save()).ok);
    EXPECT_EQ(save(), first);
}

TEST_F(ExperimentFileTest, OpeningLaysTheFileOverTheStartValues)
{
    record({30, 21}, 3);
    // Set before the text is made, so the file carries #123456. The controller is given another
    // colour further down, which lets the test tell the two sources apart.
    dataLogging->setColorLoggingDataById(30, QStringLiteral("#123456"));
    OJson text = OJson::parse(save().toStdString());
    auto &half = text["dataLoggingController"];
    // Notes stored as a text holding the list read like the list.
    NoteData note{1.0, 2.0, 1.0, QStringLiteral("n"), 7, 30, true, false, true, std::nullopt, std::nullopt};
    // Builds a JSON string whose content is a list with one note, "[{...}]", where the usual form
    // is a plain list. Both forms have to open alike.
    half["noteAnnotations"] = "[" + Json::encode(note.toJson())->toStdString() + "]";
    // The two keys removed here are optional: the open succeeds without them. Contrast isCroped,
    // whose absence makes an open fail in the next test.
    half.erase("lineChartMaximumX");
    half.erase("barNoteAnnotations");
    // Entry 4 of the default series belongs to sensor 30. The copy keeps everything of it but the
    // id, and so the file gets one series that matches a default and one that matches none.
    LoggingData joined = dataLogging->loggingData()[4];
    joined.id = 1000121;
    half["loggingData"] = OJson::array({OJson::parse(Json::encode(dataLogging->loggingData()[4].toJson())->toStdString()),
                                        OJson::parse(Json::encode(joined.toJson())->toStdString())});

    // Made after the text, so 321 is only in the controller. It must survive because the file
    // lacks the maximum, whereas the colour set on the next line must give way to the file's.
    dataLogging->setLineMinMaxX(5, 321);
    dataLogging->setColorLoggingDataById(30, QStringLiteral("#000000"));
    ASSERT_TRUE(file->open(QByteArray::fromStdString(text.dump())).ok);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 321) << "an absent optional key keeps the value";
    ASSERT_EQ(dataLogging->noteAnnotations().size(), 1);
    EXPECT_EQ(dataLogging->noteAnnotations()[0], note);
    // 14 default series, one of them replaced in place by the file's, plus 1 for the joined column
    // make 15.
    ASSERT_EQ(dataLogging->loggingData().size(), 15);
    EXPECT_EQ(dataLogging->loggingData()[4].id, 30);
    EXPECT_EQ(dataLogging->loggingData()[4].color, "#123456") << "the file's series replaces the default";
    EXPECT_EQ(dataLogging->loggingData()[14].id, 1000121) << "a series of a joined column comes after the defaults";
    // The series was copied from sensor 30, yet it is named after sensor 21: the name follows from
    // the id 1000121.
    EXPECT_EQ(dataLogging->loggingData()[14].name, "Sound (1)");
}

TEST_F(ExperimentFileTest, ABadFileChangesNothingAndSaysWhy)
{
    fullExperiment();
    // Puts the unit in a state other than the start value "true", so that an open which resets it
    // before failing would be noticed.
    landing->setTemperatureUnitIsC(false);
    const QString before = save();
    const OJson good = OJson::parse(before.toStdString());
    // Each case edits its own copy of the good document, so a case has a single defect and defects
    // do not add up.
    auto edited = [&](const std::function<void(OJson &)> &edit) {
        OJson j = good;
        edit(j);
        return QString::fromStdString(j.dump());
    };
    // The brackets balance, so this is well-formed JSON nested 20000 lists deep. The open has to
    // come back with an error for it.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // Most cases change one thing in a text that otherwise opens. 1e400 and 1e999 are valid JSON
    // numbers in form but exceed the largest double, about 1.8e308. The last case cuts the closing
    // brace and appends a second deviceController; the last of two equal keys counts, so the good
    // half is replaced by an empty one.
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"not JSON", QStringLiteral("experiment")},
        {"truncated", before.left(before.size() / 2)},
        {"empty", QString()},
        {"a list", QStringLiteral("[1,2]")},
        {"half missing", edited([](OJson &j) { j.erase("deviceController"); })},
        {"required key missing", edited([](OJson &j) { j["dataLoggingController"].erase("isCroped"); })},
        {"device key missing", edited([](OJson &j) { j["deviceController"].erase("onlineRate"); })},
        {"integer for a double", edited([](OJson &j) { j["dataLoggingController"]["loggingData"][0]["minY"] = 0; })},
        {"text for a list", edited([](OJson &j) { j["dataLoggingController"]["markAnnotations"] = "none"; })},
        {"notes text not a list", edited([](OJson &j) { j["dataLoggingController"]["noteAnnotations"] = "{}"; })},
        {"boolean literal for a flag", edited([](OJson &j) { j["dataLoggingController"]["markActive"] = true; })},
        {"more values than columns", edited([](OJson &j) { j["deviceController"]["onlineData"][1]["data"] = "[1.0,2.0,3.0,4.0,5.0]"; })},
        {"prediction wider than the columns", edited([](OJson &j) { j["dataLoggingController"]["predictionData"][0]["data"] = "[1.0,2.0,3.0,4.0,5.0]"; })},
        {"column without catalogue entry", edited([](OJson &j) { j["deviceController"]["onlineSensorsId"][1] = 99; })},
        {"columns that no row reaches", edited([](OJson &j) {
             // The rows carry four values each, so nothing ever stands under the fifth and sixth
             // column.
             j["deviceController"]["onlineSensorsId"] = OJson::array({30, 21, 1000130, 1000121, 54, 82});
         })},
        {"rows narrower than their columns", edited([](OJson &j) {
             // Two values in every row against four columns: no row reaches the joined columns.
             for (auto &row : j["deviceController"]["onlineData"])
                 row["data"] = "[1.0,2.0]";
         })},
        {"catalogue id a text", edited([](OJson &j) { j["deviceController"]["sensorsData"][0]["ID"] = "30"; })},
        {"deep nesting", QStringLiteral("{\"dataLoggingController\":") + QString::fromStdString(deep) + QStringLiteral(",\"deviceController\":{}}")},
        {"huge value", edited([](OJson &j) { j["deviceController"]["onlineData"][0]["data"] = "[1e400,1.0,1.0,1.0]"; })},
        {"huge sample number", edited([](OJson &j) { j["deviceController"]["onlineData"][0]["sampleNumber"] = "99999999999999999999999"; })},
        {"huge x range", edited([](OJson &j) { j["dataLoggingController"]["lineChartMaximumX"] = "1e999"; })},
        {"huge id", edited([](OJson &j) { j["dataLoggingController"]["regressionList"][0]["id"] = OJson::parse("123456789012345678901234567890"); })},
        {"sample number not decimal", edited([](OJson &j) { j["deviceController"]["onlineData"][0]["sampleNumber"] = "0x10"; })},
        {"sample number a number", edited([](OJson &j) { j["deviceController"]["onlineData"][1]["sampleNumber"] = 1; })},
        {"sample row a list", edited([](OJson &j) { j["deviceController"]["onlineData"][1] = OJson::array({"1", "[1.0]"}); })},
        {"sample row without values", edited([](OJson &j) { j["deviceController"]["onlineData"][1].erase("data"); })},
        {"rows not a list", edited([](OJson &j) { j["deviceController"]["onlineData"] = "[]"; })},
        {"a later half without rows", before.chopped(1) + QStringLiteral(R"(,"deviceController":{}})")},
    };
    // The loaded experiment is never rebuilt between cases. Equal text after each one shows that a
    // file is checked in full before anything is taken over; a half-applied file would fail its
    // own case and those after it.
    for (const auto &c : cases) {
        const ExperimentFile::Result result = open(c.text);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_FALSE(result.message.isEmpty()) << c.what;
        EXPECT_EQ(save(), before) << c.what;
    }
    EXPECT_FALSE(landing->temperatureUnitIsC());
}

// Rows of any layout that JSON allows open as the general reader reads them:
// keys in another order or repeated (the last counts), keys besides the two,
// escapes inside the values, a repeated half (the last counts).
TEST_F(ExperimentFileTest, EveryRowLayoutOpensAsJsonReadsIt)
{
    record({30, 21}, 3);
    const QString good = save();
    // Row 0 at offset 0: 0 + 30 / 100 = 0.3 and 0 + 21 / 100 = 0.21.
    const QString firstRow = QStringLiteral(R"({"sampleNumber":"0","data":"[0.3,0.21]"})");
    // Needed because replace() leaves the text alone when it finds no match, and the cases built
    // from it would then pass without testing anything.
    ASSERT_TRUE(good.contains(firstRow));
    auto withFirstRow = [&](const char *row) { return QString(good).replace(firstRow, QString::fromUtf8(row)); };
    // Each text must open to the same experiment. With sampleNumber given as "7" and then "0" the
    // row is sample 0; in the repeated half, the one-row deviceController stands first and loses
    // to the full one behind it.
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"keys swapped", withFirstRow(R"({"data":"[0.3,0.21]","sampleNumber":"0"})")},
        {"a key repeated", withFirstRow(R"({"sampleNumber":"7","sampleNumber":"0","data":"[0.3,0.21]"})")},
        {"another key", withFirstRow(R"({"sampleNumber":"0","note":{"a":[1]},"data":"[0.3,0.21]"})")},
        {"escapes and spaces in the values", withFirstRow(R"({"sampleNumber":"0","data":" [0.3,0.21 ]"})")},
        {"a repeated half", QString(good).replace(QStringLiteral(R"({"dataLoggingController" :)"),
                                                  QStringLiteral(R"({"deviceController":{"onlineData":[{"sampleNumber":"1","data":"[5.0]"}]},"dataLoggingController":)"))},
    };
    for (const auto &c : cases) {
        // Clears the rows of the case before, so a text that opened without filling them could not
        // pass on leftovers.
        device->clearDevice();
        ASSERT_TRUE(open(c.text).ok) << c.what;
        EXPECT_EQ(save(), good) << c.what;
    }
}

TEST_F(ExperimentFileTest, SavingRefusesValuesWithoutJsonFormAndWritesNoFile)
{
    record({30}, 2);
    OnlineData predicted;
    // JSON has no notation for infinity, so one such value has to stop the whole save.
    predicted.data = {reading(30, std::numeric_limits<double>::infinity())};
    dataLogging->addPredictionData(predicted);
    // The process id in the name keeps test processes that run at the same time from using each
    // other's files.
    const QString path = QDir::temp().filePath(QStringLiteral("brenlow-refused-%1.json").arg(QCoreApplication::applicationPid()));
    // Removes a leftover of an earlier run; otherwise the check that no file exists could fail for
    // the wrong reason.
    QFile::remove(path);
    const ExperimentFile::Result result = file->save(path);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // Dropping the infinite prediction is enough to make the same experiment saveable, which shows
    // that it was the cause of the refusal.
    dataLogging->resetPredictionData();
    ASSERT_TRUE(file->save(path).ok);
    const QString saved = save();
    device->clearDevice();
    ASSERT_TRUE(file->openFile(path).ok);
    EXPECT_EQ(save(), saved);
    QFile::remove(path);
    EXPECT_FALSE(file->openFile(path).ok);

    // A pipe in a file's place is refused unread (opening it would block).
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(file->openFile(path).ok);
    // Neither the absent file nor the pipe may disturb the experiment that is open.
    EXPECT_EQ(save(), saved);
    QFile::remove(path);
}

// Written, such an experiment would read back with its values under other
// sensors: it is not written at all, and the user is told why.
TEST_F(ExperimentFileTest, SavingRefusesRowsThatDoNotMatchTheSensorsAndWritesNoFile)
{
    const QString path = QDir::temp().filePath(QStringLiteral("brenlow-mismatch-%1.json").arg(QCoreApplication::applicationPid()));
    const QList<qint64> placeholders{54, 82, 83, 51, 23, 84, 21, 33, 33, 30, 85, 24};
    // Each function spoils a sound two-sensor run in one way. The order case keeps the number of
    // columns, {54, 30} for rows recorded as 30, 54, so counting is not enough and the ids must be
    // compared. The width case leaves one column for two values.
    const struct {
        const char *what;
        std::function<void()> spoil;
    } cases[] = {
        {"placeholder sensors over a two-sensor run", [&] {
             device->setOnlineSensorsIdList(placeholders);
             QList<SensorData> catalogue;
             for (qint64 id : placeholders)
                 catalogue.append(reading(id, std::nullopt));
             device->replaceSensorsData(catalogue);
         }},
        {"columns in another order", [&] { device->setOnlineSensorsIdList({54, 30}); }},
        {"rows wider than the columns", [&] { device->setOnlineSensorsIdList({30}); }},
        {"a column without catalogue entry", [&] { device->replaceSensorsData({reading(30, std::nullopt)}); }},
    };
    for (const auto &c : cases) {
        // Recorded anew for each case, since the previous spoil changed the columns or the
        // catalogue.
        record({30, 54}, 3);
        c.spoil();
        QFile::remove(path);
        const ExperimentFile::Result result = file->save(path);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.refused) << c.what;
        EXPECT_EQ(result.message, "The experiment cannot be saved: its sensors do not match its recorded values") << c.what;
        EXPECT_FALSE(QFile::exists(path)) << c.what;
    }

    // A sample cut short still has its values under the right sensors.
    record({30, 54}, 3);
    OnlineData shortRow;
    shortRow.sampleNumber = 3;
    // One value for two columns: 4.5 stands under sensor 30 and the column of 54 is empty in this
    // row. Being short at the end moves no value to another sensor, so the save goes through.
    shortRow.data = {reading(30, 4.5)};
    device->addOnlineData(shortRow);
    ASSERT_TRUE(file->save(path).ok);
    const QString saved = save();
    device->clearDevice();
    ASSERT_TRUE(file->openFile(path).ok);
    EXPECT_EQ(save(), saved);
    QFile::remove(path);
}

TEST_F(ExperimentFileTest, JoiningTwiceAddsNumberedColumnsAndTheirAnnotations)
{
    // The run that will be joined has 80 rows and values from 100 up; the base run recorded later
    // has 100 rows and values from 0 up. Row count and value thus tell which run a sample came
    // from.
    record({30, 21}, 80, 100);
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 1, QStringLiteral("°C"), 3, 30));
    dataLogging->AddNoteAnnotations(NoteData{1.0, 1.0, 1.0, QStringLiteral("peak"), 9, 21, true, true, false, std::nullopt, std::nullopt});
    // A marker of a sensor outside the base columns has nowhere to go.
    dataLogging->addStayMarkAnnotations(CropData(1, 1, 1, 1, QString(), 0, 54));
    const QString other = save();
    // The annotations are now only in the saved text. Those found after the join must therefore
    // have come from it.
    dataLogging->resetMarkAnnotations();
    dataLogging->resetNoteAnnotations();
    dataLogging->resetStayMarkAnnotations();
    record({30, 21}, 100);

    ASSERT_TRUE(file->add(other.toUtf8()).ok);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 1000130, 1000121}));
    ASSERT_EQ(device->onlineData().size(), 80) << "cut to the joined file's rows";
    const auto &row = device->onlineData()[5].data;
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[2].ID, 1000130);
    // Row 5 of the joined run: 100 + 5 + 0.3. It stands at index 2, behind the base run's own two
    // values.
    EXPECT_EQ(row[2].value, 105.3);
    EXPECT_EQ(row[3].name, "Sound (1)");
    // 14 default series plus one for each of the two joined columns. The new ones start inactive.
    ASSERT_EQ(dataLogging->loggingData().size(), 16);
    EXPECT_EQ(dataLogging->loggingData()[14].id, 1000130);
    EXPECT_EQ(dataLogging->loggingData()[14].name, "Amb. Temperature (1)");
    EXPECT_FALSE(dataLogging->loggingData()[14].isActive);
    ASSERT_EQ(dataLogging->markAnnotations().size(), 1);
    // Marks and notes are moved to the joined copy of their sensor, 30 to 1000130 and 21 to
    // 1000121, so that they do not end up on the base run's lines.
    EXPECT_EQ(dataLogging->markAnnotations()[0].relatedId, 1000130);
    EXPECT_EQ(dataLogging->noteAnnotations()[0].lineId, 1000121);
    EXPECT_TRUE(dataLogging->stayMarkAnnotations().isEmpty());

    ASSERT_TRUE(file->add(other.toUtf8()).ok);
    // The same text joined again takes the next number, while the columns of the first join keep
    // their ids and places.
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 1000130, 1000121, 1000230, 1000221}));
    EXPECT_EQ(device->onlineData()[0].data[5].name, "Sound (2)");

    // A joined experiment can be opened but not added.
    const QString joined = save();
    // Only the incoming text has to be free of joined columns. The open experiment may have them
    // already, as the second join above shows.
    const auto refused = file->add(joined.toUtf8());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "can't open concatenated file");
    device->clearDevice();
    ASSERT_TRUE(open(joined).ok);
    EXPECT_EQ(device->onlineData()[0].data[5].ID, 1000221);
    EXPECT_EQ(save(), joined);
}

// A join keeps the rule a save and an open keep: the second experiment's rows
// stand under its own columns, a row of this one cut short is filled up to its
// last column before the joined values, and a file whose rows break the rule
// is not joined at all.
TEST_F(ExperimentFileTest, AJoinKeepsRowsUnderTheirColumnsOrChangesNothing)
{
    record({30, 21}, 6, 100);
    const QString other = save();
    const OJson good = OJson::parse(other.toStdString());
    // Puts the same values into every row, leaving the two columns as they are: four values are
    // too wide, and a single one never reaches sensor 21.
    auto withRows = [&](const char *values) {
        OJson j = good;
        for (auto &row : j["deviceController"]["onlineData"])
            row["data"] = values;
        return QString::fromStdString(j.dump());
    };
    record({30, 21}, 6);
    ASSERT_TRUE(file->add(other.toUtf8()).ok);
    const QString once = save();
    const struct {
        const char *what;
        QString text;
    } refused[] = {
        {"rows wider than their columns", withRows("[1.0,2.0,3.0,4.0]")},
        {"columns that no row reaches", withRows("[1.0]")},
    };
    // The open comes first to show that both operations refuse the same text. The state is then
    // rebuilt from the saved join, so that the add is judged from a known start.
    for (const auto &c : refused) {
        ASSERT_FALSE(open(c.text).ok) << c.what << ": an open refuses it too";
        device->clearDevice();
        ASSERT_TRUE(open(once).ok);
        const ExperimentFile::Result result = file->add(c.text.toUtf8());
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_FALSE(result.message.isEmpty()) << c.what;
        EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 1000130, 1000121})) << c.what;
        EXPECT_EQ(save(), once) << c.what;
    }

    // A sample of this experiment cut short after its first value.
    record({30, 21}, 6);
    QList<OnlineData> rows = device->onlineData();
    // Row 2 now ends after sensor 30. Without filling up, the joined value of 1000130 would slide
    // to index 1, under sensor 21.
    rows[2].data = {reading(30, 7.5)};
    device->replaceOnlineDataList(rows);
    ASSERT_TRUE(file->add(other.toUtf8()).ok);
    const SampleReadings &row = device->onlineData()[2].data;
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[1].ID, 21);
    // The gap is filled with an empty reading and not with a number, so the table shows no value
    // that was never measured.
    EXPECT_EQ(row[1].value, std::nullopt);
    EXPECT_EQ(row[2].ID, 1000130);
    // The joined run's row 2: 100 + 2 + 0.3.
    EXPECT_EQ(row[2].value, 102.3);
    EXPECT_EQ(row[3].ID, 1000121);
    const QString path = QDir::temp().filePath(QStringLiteral("brenlow-joined-%1.json").arg(QCoreApplication::applicationPid()));
    const ExperimentFile::Result saved = file->save(path);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    const QString joined = save();
    device->clearDevice();
    ASSERT_TRUE(file->openFile(path).ok);
    EXPECT_EQ(save(), joined);
    QFile::remove(path);
}

// A run's samples carry their own sensor bits: a device that never reads the
// last sensor of the run sends rows that end before the last column. Such a
// run is the application's own, so it is saved, and it opens as it was.
TEST_F(ExperimentFileTest, ARunWhoseLastSensorNeverHasAReadingSavesAndOpens)
{
    // Formats a value as four hex digits with leading zeros, so 200 becomes 00c8.
    const auto hex4 = [](int v) { return QString::number(v, 16).rightJustified(4, QLatin1Char('0')); };
    parser->pushBuffer(sensorIdsReply({30, 21, 54}));
    StatusFields status;
    // Three bits set, one for each of the three sensors announced above. The samples below carry
    // 0003 instead, so the run has three columns but two readings per sample.
    status.sensorsMask = QStringLiteral("0007");
    status.mainMode = QStringLiteral("01");
    parser->pushBuffer(status.frame());
    scheduler->advance(10);
    ASSERT_EQ(device->mainMode(), "01");
    ASSERT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 54}));
    for (int n = 0; n < 4; ++n) {
        // Sensor bits 0003: the first two of the three.
        const QString body = QStringLiteral("0003") + hex4(n) + hex4(200 + n) + hex4(300 + n);
        // The length byte follows from the body: 16 hex digits are 8 bytes, plus 5 gives 13,
        // written as 0d.
        parser->pushBuffer(replyFrame(0x84, QString::number(body.size() / 2 + 5, 16).rightJustified(2, QLatin1Char('0')) + body));
    }
    status.mainMode = QStringLiteral("00");
    parser->pushBuffer(status.frame());
    scheduler->advance(10);
    ASSERT_EQ(device->onlineData().size(), 4);
    // The recorded rows end after two values; they are not filled up while the run is recorded.
    ASSERT_EQ(device->onlineData()[0].data.size(), 2);

    const QList<OnlineData> recorded = device->onlineData();
    const QString path = QDir::temp().filePath(QStringLiteral("brenlow-last-unread-%1.json").arg(QCoreApplication::applicationPid()));
    const ExperimentFile::Result result = file->save(path);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    device->clearDevice();
    const ExperimentFile::Result opened = file->openFile(path);
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 54}));
    ASSERT_EQ(device->onlineData().size(), recorded.size());
    for (qsizetype i = 0; i < recorded.size(); ++i) {
        const SampleReadings &row = device->onlineData()[i].data;
        // After opening, a row reaches the last column, with an empty reading for sensor 54. The
        // first two readings are unchanged.
        ASSERT_EQ(row.size(), 3) << "row " << i;
        EXPECT_EQ(row.value(0), recorded[i].data.value(0)) << "row " << i;
        EXPECT_EQ(row.value(1), recorded[i].data.value(1)) << "row " << i;
        EXPECT_EQ(row.value(2), std::nullopt) << "row " << i << ": the sensor never read";
    }
    QFile::remove(path);
}

// A run of the device's sensors 30, 21 and 54 whose samples lack one of them
// (their own sensor bits): each reading stands under its own sensor's column,
// an empty reading where the sample has none, and the run saves and opens with
// every value where it was.
TEST_F(ExperimentFileTest, EachReadingOfALiveSampleStandsUnderItsOwnSensor)
{
    const auto hex4 = [](int v) { return QString::number(v, 16).rightJustified(4, QLatin1Char('0')); };
    using Values = QList<std::optional<double>>;
    struct Case {
        const char *what;
        QString bits;  // the samples' sensor bits
        Values raw;    // each column's raw reading, or none
    };
    // The bits count from the lowest, in column order: 0005 is binary 101, the first and third
    // sensor, and 0006 is 110, the second and third. The raw list must have a value exactly where
    // a bit is set.
    const Case cases[] = {
        {"the middle sensor missing", "0005", {200, std::nullopt, 400}},
        {"the first sensor missing", "0006", {std::nullopt, 300, 400}},
        {"only the last sensor", "0004", {std::nullopt, std::nullopt, 400}},
        {"every sensor", "0007", {200, 300, 400}},
    };
    const QList<qint64> columns{30, 21, 54};
    bool first = true;
    for (const Case &c : cases) {
        // exchange() returns the old flag and sets it to false, so clearing is skipped only for
        // the first case, which starts on a fresh fixture.
        if (!std::exchange(first, false)) {
            dataLogging->clearExp();
            device->clearDevice();
        }
        parser->pushBuffer(sensorIdsReply({30, 21, 54}));
        StatusFields status;
        status.sensorsMask = QStringLiteral("0007");
        status.mainMode = QStringLiteral("01");
        parser->pushBuffer(status.frame());
        scheduler->advance(10);
        ASSERT_EQ(device->onlineSensorsId(), columns) << c.what;
        for (int n = 0; n < 3; ++n) {
            // A missing sensor is left out of the body altogether, with no filler in its place.
            // Sample 1 of the first case is 0005, 0001, 00c9 and 0191: bits, number, 201 and 401.
            // The parser can tell that 0191 belongs to sensor 54 only from the bits.
            QString body = c.bits + hex4(n);
            for (const auto &raw : c.raw)
                if (raw)
                    body += hex4(int(*raw) + n);
            // The length differs between cases because the body does: one reading gives 6 bytes
            // and 0b, two give 8 bytes and 0d.
            parser->pushBuffer(replyFrame(0x84, QString::number(body.size() / 2 + 5, 16).rightJustified(2, QLatin1Char('0')) + body));
        }
        status.mainMode = QStringLiteral("00");
        parser->pushBuffer(status.frame());
        scheduler->advance(10);
        ASSERT_EQ(device->onlineData().size(), 3) << c.what;
        // What each column holds, as the table reads it.
        const auto byColumn = [&] {
            QList<Values> out(columns.size());
            for (const OnlineData &row : device->onlineData())
                for (qsizetype k = 0; k < columns.size(); ++k) {
                    // A row may end early, but each entry it has must carry the id of the column
                    // it stands in. A reading that slipped to the left is caught here even if its
                    // value looked plausible.
                    EXPECT_TRUE(k >= row.data.size() || row.data.id(k) == columns[k]) << c.what << ": column " << k;
                    // Past the end of a row counts as empty, so a short recorded row and a
                    // filled-up reopened one compare equal.
                    out[k].append(k < row.data.size() ? row.data.value(k) : std::nullopt);
                }
            return out;
        };
        const QList<Values> recorded = byColumn();
        for (qsizetype k = 0; k < columns.size(); ++k) {
            Values expected;
            // Expected values go through the same conversion as the sensor's catalogue entry
            // prescribes, from raw + n, matching what was put into the frame for sample n.
            for (int n = 0; n < 3; ++n)
                expected.append(c.raw[k] ? std::optional<double>(Sensors::convert(*c.raw[k] + n, Sensors::getSensorData(columns[k])))
                                         : std::nullopt);
            EXPECT_EQ(recorded[k], expected) << c.what << ": column " << columns[k];
        }

        const QString path = QDir::temp().filePath(QStringLiteral("brenlow-sample-bits-%1.json").arg(QCoreApplication::applicationPid()));
        const ExperimentFile::Result saved = file->save(path);
        ASSERT_TRUE(saved.ok) << c.what << ": " << saved.message.toStdString();
        device->clearDevice();
        const ExperimentFile::Result opened = file->openFile(path);
        ASSERT_TRUE(opened.ok) << c.what << ": " << opened.message.toStdString();
        EXPECT_EQ(device->onlineSensorsId(), columns) << c.what;
        EXPECT_EQ(byColumn(), recorded) << c.what << ": opened";
        QFile::remove(path);
    }
}

TEST_F(ExperimentFileTest, OpeningNotifiesEachListOnce)
{
    fullExperiment();
    const QString text = save();
    int rows = 0, series = 0, annotations = 0, computed = 0;
    // Connected after the experiment was built and saved, so the counters see only what the open
    // itself emits.
    QObject::connect(device, &DeviceController::onlineDataChanged, [&] { ++rows; });
    QObject::connect(dataLogging, &DataLoggingController::loggingDataChanged, [&] { ++series; });
    QObject::connect(dataLogging, &DataLoggingController::annotationsChanged, [&] { ++annotations; });
    QObject::connect(dataLogging, &DataLoggingController::computationalSensorsChanged, [&] { ++computed; });
    ASSERT_TRUE(open(text).ok);
    // The text holds two marks, a locked mark, two notes on the line chart and one on the bar
    // chart. One signal per record would give at least 6, so exactly one shows that the lists are
    // set as a whole.
    EXPECT_EQ(annotations, 1);
    EXPECT_EQ(computed, 1);
    EXPECT_LE(rows, 2) << "the rows once, the label refresh once";
    EXPECT_LE(series, 2);
}

} // namespace
} // namespace brenlow::test
