// Control files: the established text, reading back, units, folders and dialogs,
// and files that cannot be written or understood.

#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "control/ControlFile.h"
#include "core/SafeFile.h"
#include "support/TempLocations.h"
#include "settings/PdfController.h"
#include "settings/files/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace brenlow::test {
namespace {

// Answers the file dialogs as told and records what they were asked.
class ScriptedPicker : public FilePicker {
public:
    // Records an empty name, so that requests to open and to save can be compared as the same
    // DialogRequest type.
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder, const QStringList &ext) override
    {
        asked.append({title, folder, QString(), ext});
        return answer ? std::optional<PickedFile>(PickedFile{*answer}) : std::nullopt;
    }
    // Hands the answer back exactly as set. Adding the extension is left to ControlFile, which is
    // how the answer "rule" ends up as rule.json.
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &name,
                                    const QStringList &ext) override
    {
        asked.append({title, folder, name, ext});
        return answer;
    }
    // Unset means the user cancelled the dialog, which is also the starting state.
    std::optional<QString> answer;
    // Grows with every dialog, so an empty list proves that none was shown.
    QList<ControlFile::DialogRequest> asked;
};

// The file of the first visit of the Control screen, in English, row ids 1.
const QByteArray kFirstVisitFile =
    R"({"controlController" :{"allowedChosenSensorList":[51,21,54,84,82,83],"allowedOutputChosenList":["6","5","1","8","7","2","4","3"],"ifItems":[{"id":1,"chosenSensor":null,"chosenCondition":null,"orAndStr":null,"valueA":null,"valueB":null}],"thenItems":[{"id":1,"chosenOutput":"Error: output not exist","chosenCondition":"Error: output condition not exist","isFirstItem":false,"value1":null,"value2":null,"value3":null}],"startH":"","startM":"","stopH":"","stopM":""},"landingController" :{"temperatureUnitIsC":"true","distanceIsCm":"true"}})";

// Builds a row without a connector. Leaving out b keeps valueB absent, which is not the same as an
// empty text.
IfObject ifRow(qint64 id, qint64 sensor, const char *op, const char *a, const char *b = nullptr)
{
    IfObject row;
    row.id = id;
    row.chosenSensor = sensor;
    row.chosenCondition = QString::fromLatin1(op);
    row.valueA = QString::fromLatin1(a);
    if (b)
        row.valueB = QString::fromLatin1(b);
    return row;
}

// Runs ControlFile against a temporary folder, with dialogs answered by ScriptedPicker and every
// message of the controller collected as "title: text". Tests set up rows and units, save or read,
// then compare text(), which covers both the rule and the units, so one comparison shows whether
// anything changed.
class ControlFileTest : public ModeFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use control.
        ModeFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        // Kept as a pointer into the locations in use, so a test can redirect a folder halfway
        // through.
        locations = &putTempLocations(temp);
        // The registry takes ownership and picker only borrows. The cast holds because the object
        // is created as a ScriptedPicker in the same statement.
        picker = &static_cast<ScriptedPicker &>(Registry::put<FilePicker>(std::make_unique<ScriptedPicker>()));
        QObject::connect(control, &ControlController::messageRequested,
                         [this](const QString &title, const QString &text) { messages.append(title + ": " + text); });
        control->initAllowedChosenSensorList();
        control->initAllowedOutputChosenList();
    }

    // A failure becomes an empty text, which then shows up as a failed comparison in the test.
    QByteArray text() { return ControlFile::fileText().value_or(QByteArray()); }

    // Takes a file text as an opened file would be, to the end of its pause.
    bool read(const QByteArray &content)
    {
        bool taken = false;
        // The lambda takes parameters instead of captures because a coroutine copies its
        // parameters into its own frame, while captures belong to the lambda object, which is gone
        // after this statement. The pointer to taken is fine as long as the coroutine ends before
        // this function returns.
        [](QByteArray content, bool *taken) -> QCoro::Task<> {
            *taken = co_await ControlFile::readFileText(content);
        }(content, &taken);
        // Time stands still until the test moves it. Without this step the coroutine would stay in
        // its pause and taken would remain false.
        scheduler->advance(10);
        return taken;
    }
    // The same pattern as read(), but starting from a path, so opening and checking the file on
    // disk are covered too.
    bool open(const QString &path)
    {
        bool taken = false;
        [](QString path, bool *taken) -> QCoro::Task<> { *taken = co_await ControlFile::openFromPath(path); }(path, &taken);
        scheduler->advance(10);
        return taken;
    }
    // The file is flushed and closed when it goes out of scope on return, so a reader sees all of
    // it. Opening does not create folders: for a name with subfolders these have to exist already.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // A file that cannot be opened gives an empty result, so callers check for emptiness before
    // comparing.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString controlFolder(const QString &language, const QString &kind) const
    {
        return locations->documentsDir + "/Corbanel/Brenlow/Control/" + language + "/" + kind;
    }

    QTemporaryDir temp;
    TempLocations *locations = nullptr;
    ScriptedPicker *picker = nullptr;
    QStringList messages;
};

TEST_F(ControlFileTest, TheFileOfTheFirstVisitIsTheEstablishedText)
{
    // The controller hands out its own row ids, so the 1 in the constant is replaced by the
    // current ones. Each pattern includes the field after the id, which keeps the if row and the
    // then row apart.
    QByteArray expected = kFirstVisitFile;
    expected.replace(R"({"id":1,"chosenSensor")", QByteArray(R"({"id":)") + QByteArray::number(control->ifItems()[0].id) +
                                                     R"(,"chosenSensor")");
    expected.replace(R"({"id":1,"chosenOutput")", QByteArray(R"({"id":)") +
                                                      QByteArray::number(control->thenItems()[0].id) +
                                                      R"(,"chosenOutput")");
    EXPECT_EQ(text(), expected);

    // Read and written again, byte for byte; the empty rows come back empty.
    ASSERT_TRUE(read(kFirstVisitFile));
    EXPECT_EQ(text(), kFirstVisitFile);
    IfObject firstRow;
    firstRow.id = 1;
    EXPECT_EQ(control->ifItems(), QList<IfObject>{firstRow});
    // The two "Error:" texts in the file are not taken as names: the row comes back equal to a
    // newly built one with id 1.
    ThenObject emptyThen;
    emptyThen.id = 1;
    EXPECT_EQ(control->thenItems(), QList<ThenObject>{emptyThen});
}

TEST_F(ControlFileTest, SaveOpenSaveGivesTheSameBytes)
{
    // The rule combines a pair of bounds, a connector, outputs and a timer, so every part of the
    // file carries something to lose on the way.
    IfObject second = ifRow(2, 54, "> / <", "10", "500");
    second.orAndStr = translate("And");
    control->setIfItems({ifRow(1, 51, ">", "25"), second});
    control->getDataFromDevice_thenWidget(QStringLiteral("0bb30503d8fbf6"));
    control->getDataFromDevice_timer(QStringLiteral("081e00110500"));
    picker->answer = temp.filePath("rule");
    ASSERT_TRUE(ControlFile::shareSave());
    const QByteArray saved = readAll(temp.filePath("rule.json"));
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved, text());

    // Clears the rows first, so that equal text afterwards has to come from the file and not from
    // rows still in place.
    control->resetIfItems();
    control->resetThenItems();
    ASSERT_TRUE(open(temp.filePath("rule.json")));
    EXPECT_EQ(text(), saved);
    EXPECT_EQ(control->thenItems()[1].chosenOutput, translate("Servo_left"));
    // Hex 11 in the timer payload above, shown as decimal 17.
    EXPECT_EQ(control->stopH(), "17");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ControlFileTest, BoundsFollowTheUnitsTheFileWasMadeWith)
{
    // The units are switched before the rows are set, so 77 and 10 are Fahrenheit and inches when
    // the file text is made.
    landing->setTemperatureUnitIsC(false);
    landing->setDistanceIsCm(false);
    control->setIfItems({ifRow(1, 51, ">", "77"), ifRow(2, 84, ">", "10")});
    const QByteArray file = text();
    landing->setTemperatureUnitIsC(true);
    landing->setDistanceIsCm(true);

    // A device is connected: the units stay, the bounds are converted.
    ASSERT_TRUE(read(file));
    // (77 - 32) * 5 / 9 = 25 exactly, while the distance below is 10 * 2.54 = 25.4, kept as the
    // whole number 25.
    EXPECT_EQ(control->ifItems()[0].valueA, "25");
    EXPECT_EQ(control->ifItems()[1].valueA, "25");
    EXPECT_TRUE(landing->temperatureUnitIsC());

    // No device: the file's units are taken and the bounds kept.
    device->clearDevice();
    ASSERT_TRUE(read(file));
    EXPECT_EQ(control->ifItems()[0].valueA, "77");
    EXPECT_FALSE(landing->temperatureUnitIsC());
    EXPECT_FALSE(landing->distanceIsCm());
}

TEST_F(ControlFileTest, AFileWithTheUnitsAloneSetsTheUnitsOnly)
{
    // With a device connected the file's units would not be taken, so there would be nothing to
    // see here.
    device->clearDevice();
    const auto rows = control->ifItems();
    ASSERT_TRUE(read(R"({"landingController" :{"temperatureUnitIsC":"false","distanceIsCm":"true"}})"));
    EXPECT_FALSE(landing->temperatureUnitIsC());
    EXPECT_EQ(control->ifItems(), rows);
}

TEST_F(ControlFileTest, AFileThatCannotBeTakenChangesNothing)
{
    // Without a device a file may change the units, so units taken from a refused file would show
    // up in text().
    device->clearDevice();
    control->setIfItems({ifRow(1, 51, ">", "25")});
    const QByteArray before = text();
    QByteArray badOutput = kFirstVisitFile;
    badOutput.replace(R"(["6","5")", R"(["9","5")");
    QByteArray wrongKind = kFirstVisitFile;
    // A number where the format has a text. The file is still valid JSON, so only a check of the
    // kinds can refuse it.
    wrongKind.replace(R"("startH":"")", R"("startH":8)");
    // Fahrenheit in each, so a units half taken too early would show.
    const QByteArray cases[] = {
        "not json at all",
        kFirstVisitFile.left(kFirstVisitFile.size() / 2),
        R"({"dataLoggingController" :{},"deviceController" :{}})",
        badOutput.replace(R"("temperatureUnitIsC":"true")", R"("temperatureUnitIsC":"false")"),
        wrongKind.replace(R"("temperatureUnitIsC":"true")", R"("temperatureUnitIsC":"false")"),
        R"({"controlController" :[],"landingController" :{"temperatureUnitIsC":"false","distanceIsCm":"true"}})",
        R"({"landingController" :{"temperatureUnitIsC":false,"distanceIsCm":"true"}})",
    };
    // Each file has to be refused, leave rule and units untouched and give exactly one message.
    // The messages are cleared per file so that one extra or one missing is noticed.
    for (const QByteArray &content : cases) {
        messages.clear();
        EXPECT_FALSE(open(write("bad.json", content))) << content.constData();
        EXPECT_EQ(text(), before) << content.constData();
        EXPECT_EQ(messages, QStringList{"Error: The file could not be read"}) << content.constData();
    }
    messages.clear();
    EXPECT_FALSE(open(temp.filePath("missing.json")));
    EXPECT_EQ(messages, QStringList{"Error: The file could not be read"});

    // Nesting deep enough to exhaust the stack when copied, a pipe that would
    // block the reader for ever, a file far larger than any rule.
    const QString deep = write("deep.json", R"({"controlController" :{"a":)" + QByteArray(47702, '[') +
                                                QByteArray(47702, ']') + R"(,"b":0},"landingController" :)" +
                                                R"({"temperatureUnitIsC":"false","distanceIsCm":"true"}})");
    const QString fifo = temp.filePath("pipe.json");
    // Nobody ever opens the pipe for writing, so a plain blocking open would wait without end and
    // the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = write("huge.json", "");
    // One byte over the limit, set by resizing, so the content need not be written out.
    ASSERT_TRUE(QFile(huge).resize(SafeFile::kProjectFileBytes + 1));
    for (const QString &path : {deep, fifo, huge}) {
        messages.clear();
        EXPECT_FALSE(open(path)) << path.toStdString();
        EXPECT_EQ(text(), before) << path.toStdString();
        EXPECT_EQ(messages, QStringList{"Error: The file could not be read"}) << path.toStdString();
    }
}

TEST_F(ControlFileTest, AFileThatCannotBeWrittenGivesTheError)
{
    // An ordinary file used as a folder makes every write below it fail, whatever rights the tests
    // run with.
    const QString notAFolder = write("plain", "x");
    EXPECT_FALSE(ControlFile::saveToPath(notAFolder + "/rule"));
    EXPECT_FALSE(QFile::exists(notAFolder + "/rule.json"));
    // Documents is a file: the local folder cannot be made.
    locations->documentsDir = notAFolder;
    EXPECT_FALSE(ControlFile::localSave());
    // The missing folder is noticed before the dialog, so the user is not asked for a name that
    // could not be used.
    EXPECT_TRUE(picker->asked.isEmpty());
    EXPECT_EQ(messages, (QStringList{"Error: The file could not be saved", "Error: The file could not be saved"}));
    // In the user's language, as every file error of the modes.
    messages.clear();
    landing->setLanguage("ru");
    EXPECT_FALSE(ControlFile::localSave());
    EXPECT_EQ(messages, (QStringList{"Error: Не удалось сохранить файл"}));
}

TEST_F(ControlFileTest, JsonIsAppendedUnlessTheNameEndsWithIt)
{
    // The ending is compared with its case, so "rule.JSON" gets a second one. The first pair fixes
    // the element type for the braces after it.
    for (const auto &[chosen, path] : {std::pair{"rule", "rule.json"}, {"rule.json", "rule.json"},
                                       {"rule.JSON", "rule.JSON.json"}})
        EXPECT_EQ(ControlFile::withJsonExtension(QString::fromLatin1(chosen)), QString::fromLatin1(path));
}

TEST_F(ControlFileTest, DialogsAskWithTheirTitlesNamesFoldersAndFilters)
{
    // The suggested name is the clock's time in local time. Converting the expected value the same
    // way keeps the test right in every time zone; in UTC it is 13.07.09_05.03.2024.json.
    const QString name = QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC)
                             .toLocalTime()
                             .toString("HH.mm.ss_dd.MM.yyyy") +
                         ".json";
    const QStringList json{"json"};
    EXPECT_EQ(ControlFile::localSaveRequest(),
              (ControlFile::DialogRequest{"Save control data", controlFolder("en", "Data"), name, json}));
    // Asking for the local save request has already created the folder, before any dialog is
    // shown.
    EXPECT_TRUE(QDir(controlFolder("en", "Data")).exists());
    EXPECT_EQ(ControlFile::shareSaveRequest(),
              (ControlFile::DialogRequest{"Save control data", locations->downloadsDir, name, json}));
    EXPECT_EQ(ControlFile::shareOpenRequest(),
              (ControlFile::DialogRequest{"Open control data", locations->downloadsDir, QString(), json}));

    // The language's own folder once it holds files, English before.
    landing->setLanguage("de");
    EXPECT_EQ(ControlFile::localOpenRequest()->folder, controlFolder("en", "Data"));
    // The folder has to be made here because write() does not create one.
    ASSERT_TRUE(QDir().mkpath(controlFolder("de", "Data")));
    write("Documents/Corbanel/Brenlow/Control/de/Data/rule.json", kFirstVisitFile);
    EXPECT_EQ(ControlFile::localOpenRequest()->folder, controlFolder("de", "Data"));
    EXPECT_EQ(ControlFile::localSaveRequest()->folder, controlFolder("de", "Data"));

    // Lesson plans: a PDF for the viewer.
    auto &pdf = Registry::create<PdfController>();
    // The title is already German, but the folder is the English one, as no German folder for
    // lesson plans exists at this point.
    EXPECT_EQ(ControlFile::lessonPlanRequest(),
              (ControlFile::DialogRequest{"Unterrichtsplan öffnen", controlFolder("en", "Lesson plans"), QString(), {"pdf"}}));
    picker->answer = "/plans/lesson.pdf";
    EXPECT_TRUE(ControlFile::openLessonPlan());
    EXPECT_EQ(pdf.pdfPath(), "/plans/lesson.pdf");

    // A cancelled dialog does nothing.
    picker->answer.reset();
    const QByteArray before = text();
    EXPECT_FALSE(ControlFile::localSave());
    // Starts as true, so a false afterwards proves that the coroutine ran to its end. No time is
    // advanced: a cancelled dialog returns without the pause.
    bool opened = true;
    [](bool *opened) -> QCoro::Task<> { *opened = co_await ControlFile::shareOpen(); }(&opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace brenlow::test
