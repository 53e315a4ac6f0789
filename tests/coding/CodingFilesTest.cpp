/*
 * Saving and opening coding programs, as Python text or as block workspaces, is driven here
 * through the CodingFiles functions against a fake page and folders inside a temporary directory.
 * Each save has two steps: preparing gives a job with the dialog's request, and finishing takes
 * the chosen path, or nothing on cancel. Opening follows the same pattern, and the tests supply
 * the path themselves, so no dialog is needed. The fixture also fixes the clock and collects the
 * controller's messages, which lets a test tell a silent cancel from a reported failure. The last
 * tests cover the lesson plan and the menu shown over the page.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "coding/CodingFiles.h"
#include "coding/CodingPage.h"
#include "core/Registry.h"
#include "core/SafeFile.h"
#include "core/Scheduler.h"
#include "support/TempLocations.h"
#include "settings/PdfController.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace brenlow::test {
namespace {

using namespace CodingFiles;

// The coding page as the logic sees it: a workspace to give, what was loaded.
class FakePage : public CodingPage {
public:
    // As the real page, the workspace comes on a later turn, never inside the call.
    QCoro::Task<std::optional<QString>> workspace() override
    {
        // Suspends even for a zero delay, so the caller gets no answer until the scheduler is
        // advanced. workspaceText is read after the wait, and its value at that moment is what
        // counts.
        co_await Registry::get<Scheduler>().delay(0);
        co_return workspaceText;
    }
    // Appends instead of overwriting, so a test can check how often the page was loaded as well as
    // with what.
    void loadWorkspace(const QString &json) override { loaded.append(json); }
    bool isShown() const override { return shown; }
    std::optional<Capture> grabContentArea() override { return capture; }

    // Empty means the page has no workspace to give, which is the state at the start of every
    // test.
    std::optional<QString> workspaceText;
    QStringList loaded;
    bool shown = true;
    std::optional<Capture> capture;
};

class CodingFilesTest : public ModeFixture {
protected:
    void SetUp() override
    {
        ModeFixture::SetUp();
        ASSERT_TRUE(temp.isValid());
        // The downcast holds because the object just registered is a TempLocations; the tests need
        // that type to point the folders into the temporary directory.
        auto &locations = static_cast<TempLocations &>(Registry::put<Locations>(std::make_unique<TempLocations>()));
        locations.documentsDir = temp.path() + QStringLiteral("/Documents");
        locations.downloadsDir = temp.path() + QStringLiteral("/Downloads");
        // Only Downloads is made here. Documents does not exist until a test or a local save
        // creates it, and the tests on missing folders depend on that.
        QDir().mkpath(locations.downloadsDir);
        downloads = locations.downloadsDir;
        Registry::create<PdfController>();
        // The controller gets a pointer to the fixture's own page, so a test changes the page's
        // answers simply by setting its fields.
        coding->setCodingPage(&page);
        QObject::connect(coding, &CodingController::message, [this](const QString &text) { notices << text; });
        // 09:30:00 on 1 February 2025, local time.
        scheduler->setDateTimeUtc(QDateTime(QDate(2025, 2, 1), QTime(9, 30), Qt::LocalTime).toUTC());
    }

    // Only builds the path and creates nothing: "pl" and "Python" give a folder ending in
    // Coding/pl/Data/Python. Tests can therefore also use it to check that a folder is absent.
    QString coding_(const QString &language, const QString &kind) const
    {
        return temp.path() + QStringLiteral("/Documents/Corbanel/Brenlow/Coding/") + language + QStringLiteral("/Data/") +
               kind;
    }

    // Passes the result out by reference because prepared() is not a coroutine and cannot await.
    // The referenced job must outlive the coroutine.
    static QCoro::Task<> prepareInto(std::optional<SaveJob> &job, Form form, Place place)
    {
        job = co_await prepareSave(form, place);
    }
    // The save's preparation, the page's answer awaited.
    std::optional<SaveJob> prepared(Form form, Place place)
    {
        std::optional<SaveJob> job;
        // The task starts running at once and goes on after the returned object is dropped. It
        // stops at the page's delay, and advance(0) resumes it, so job may only be read after
        // that.
        prepareInto(job, form, place);
        scheduler->advance(0);
        return job;
    }

    // The marker for a file that cannot be opened keeps a missing file distinct from an empty one.
    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }
    // Creates the parent folders first and replaces an existing file. It returns void because
    // ASSERT_TRUE leaves the function with a plain return.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir temp;
    QString downloads;
    FakePage page;
    QStringList notices;
};

TEST_F(CodingFilesTest, PythonProgramIsSavedAsPlainTextInTheLanguagesPythonFolder)
{
    landing->setLanguage(QStringLiteral("pl"));
    // Letters outside ASCII show that the text survives the trip to disk as UTF-8.
    coding->pythonSource = QString::fromUtf8("print(\"zażółć\")\nx = 1\n");
    const auto job = prepared(Form::Python, Place::Local);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->request.titleKey, "Save_python_coding_data");
    // Built from the fixture's clock: 09:30:00 on 1 February 2025 becomes 09.30.00_01.02.2025,
    // time first and then day, month and year.
    EXPECT_EQ(job->request.suggestedName, "09.30.00_01.02.2025.json");
    EXPECT_EQ(job->request.folder, coding_(QStringLiteral("pl"), QStringLiteral("Python")));
    EXPECT_EQ(job->request.extensions, QStringList{"json"});
    EXPECT_TRUE(QDir(job->request.folder).exists()) << "each level is created";

    ASSERT_TRUE(finishSave(*job, job->request.folder + QLatin1Char('/') + job->request.suggestedName));
    // The file holds the bare source, not wrapped in JSON, in spite of its extension.
    EXPECT_EQ(read(job->request.folder + QStringLiteral("/09.30.00_01.02.2025.json")), *coding->pythonSource);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(CodingFilesTest, JsonExtensionIsAddedUnlessThePathEndsWithItExactly)
{
    EXPECT_EQ(withJsonExtension(QStringLiteral("/d/test")), "/d/test.json");
    EXPECT_EQ(withJsonExtension(QStringLiteral("/d/test.json")), "/d/test.json");
    // The comparison is case sensitive, so .JSON does not count and a second extension follows it.
    EXPECT_EQ(withJsonExtension(QStringLiteral("/d/test.JSON")), "/d/test.JSON.json");

    page.workspaceText = QStringLiteral("{\"blocks\":{}}");
    const auto job = prepared(Form::Blocks, Place::Share);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->request.titleKey, "Save_coding_data");
    EXPECT_EQ(job->request.folder, downloads);
    // The path comes without an extension, and finishSave adds it before writing: test is written
    // as test.json.
    ASSERT_TRUE(finishSave(*job, downloads + QStringLiteral("/test")));
    EXPECT_EQ(read(downloads + QStringLiteral("/test.json")), "{\"blocks\":{}}");
}

// An account without a Downloads folder: the share dialogs start in the
// user's Documents folder, or at home without one, never where the program runs.
TEST_F(CodingFilesTest, ShareWithoutADownloadsFolderStartsInAFolderOfTheUser)
{
    // SetUp made this folder, so it has to go before the fallback can be seen.
    ASSERT_TRUE(QDir(downloads).removeRecursively());
    landing->setLanguage(QStringLiteral("en"));
    page.workspaceText = QStringLiteral("{}");
    coding->pythonSource = QStringLiteral("x = 1");
    const QString documents = temp.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    for (const auto &[form, kind] : {std::pair{Form::Python, "Python"}, std::pair{Form::Blocks, "Blockly"}}) {
        SCOPED_TRACE(kind);
        const auto job = prepared(form, Place::Share);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->request.folder, documents);
        const auto request = openRequest(form, Place::Share);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->folder, documents);
        EXPECT_FALSE(QFileInfo::exists(coding_(QStringLiteral("en"), QLatin1String(kind))))
            << "no folder is made for a share";
    }
    // No Documents folder either: home.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    // A plain file under the name of the Documents folder means the path exists but is no folder,
    // and none can be created there.
    write(documents, "not a folder");
    const auto job = prepared(Form::Blocks, Place::Share);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->request.folder, QDir::homePath());
    EXPECT_FALSE(QFileInfo::exists(downloads)) << "the user's folders are not made behind their back";
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(CodingFilesTest, CancelledAndFailedSavesChangeNothing)
{
    coding->pythonSource = QStringLiteral("x = 1");
    // The same job serves the cancel and the failed write below, since finishing a save does not
    // use it up.
    const auto job = prepared(Form::Python, Place::Share);
    ASSERT_TRUE(job);
    EXPECT_FALSE(finishSave(*job, std::nullopt));
    EXPECT_TRUE(notices.isEmpty()) << "a cancelled dialog says nothing";

    // The chosen folder does not exist: nothing written, and the user is told.
    EXPECT_FALSE(finishSave(*job, temp.path() + QStringLiteral("/gone/away/x")));
    EXPECT_EQ(notices, QStringList{"The file could not be saved"});
    // A file stands where the save folder would be created.
    write(temp.path() + QStringLiteral("/Documents/Corbanel"), "not a folder");
    // A local save has to create its folders and fails at the file in the way. No job comes back,
    // and the second message is sent.
    EXPECT_FALSE(prepared(Form::Python, Place::Local));
    EXPECT_EQ(notices.size(), 2);
    // The page gives no workspace.
    page.workspaceText.reset();
    // Sharing creates no folders, so the file left in the way above plays no part; only the
    // missing workspace can stop this one.
    EXPECT_FALSE(prepared(Form::Blocks, Place::Share));
    EXPECT_EQ(notices.size(), 3);
}

TEST_F(CodingFilesTest, OpeningAProgramWhilePastedLeavesPasteModeOnce)
{
    const QString path = downloads + QStringLiteral("/program.json");
    write(path, "print(1)\n");
    int opened = 0;
    QObject::connect(coding, &CodingController::pythonSourceOpened, [&] { ++opened; });

    coding->setTerminalText(QStringLiteral(">>> \r\n=== "));
    coding->setIsInsertedCode(true);
    // Discards what has been sent so far, so that the later check sees only what opening the file
    // sends.
    takeWritten();
    ASSERT_TRUE(finishOpen(Form::Python, Place::Share, path));
    EXPECT_EQ(coding->pythonSource, QStringLiteral("print(1)\n"));
    // One entry means the paste was ended by a single write; the flag checked next drops with it.
    EXPECT_EQ(takeWritten(), QStringList{"03"});
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_EQ(opened, 1);

    // An error report on show gives way to the prompt; nothing is sent.
    coding->setTerminalText(QStringLiteral(">>> f()\r\nTraceback (most recent call last):\r\nNameError: f\r\n>>> "));
    // Confirms the report is really showing, as otherwise the change to the prompt would prove
    // nothing.
    ASSERT_TRUE(coding->terminalStatus().startsWith("Traceback"));
    ASSERT_TRUE(finishOpen(Form::Python, Place::Local, path));
    EXPECT_EQ(coding->terminalStatus(), ">>>");
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(CodingFilesTest, UnreadableFilesAndCancelledOpensLeaveTheProgram)
{
    coding->pythonSource = QStringLiteral("kept");
    EXPECT_FALSE(finishOpen(Form::Python, Place::Local, std::nullopt));
    EXPECT_FALSE(finishOpen(Form::Python, Place::Local, temp.path() + QStringLiteral("/missing.json")));
    // In UTF-8 the byte E9 starts a longer sequence, but nothing follows it, so the text cannot be
    // decoded.
    write(downloads + QStringLiteral("/latin1.json"), "caf\xe9");
    EXPECT_FALSE(finishOpen(Form::Python, Place::Share, downloads + QStringLiteral("/latin1.json")));
    EXPECT_EQ(coding->pythonSource, QStringLiteral("kept"));
    // Three failed opens give two messages: the cancel is silent, while the missing file and the
    // undecodable one each report.
    EXPECT_EQ(notices, (QStringList{"The file could not be read", "The file could not be read"}));

    // From Downloads, a page that has gone meanwhile takes nothing.
    write(downloads + QStringLiteral("/ok.json"), "x = 2");
    // The file itself is readable, so the hidden page is the only reason for the refusal.
    page.shown = false;
    EXPECT_FALSE(finishOpen(Form::Python, Place::Share, downloads + QStringLiteral("/ok.json")));
    EXPECT_EQ(coding->pythonSource, QStringLiteral("kept"));
}

TEST_F(CodingFilesTest, OnlyJsonWorkspacesReachThePageOnce)
{
    write(downloads + QStringLiteral("/blocks.json"), "{\"blocks\": {\"languageVersion\": 0, \"x\": [1, 2.5]}}");
    write(downloads + QStringLiteral("/broken.json"), "{\"blocks\": ");
    const auto request = openRequest(Form::Blocks, Place::Share);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->titleKey, "Open_coding_data");
    EXPECT_EQ(request->folder, downloads);

    ASSERT_TRUE(finishOpen(Form::Blocks, Place::Share, downloads + QStringLiteral("/blocks.json")));
    // The spaces of the file are gone: the workspace is parsed and written out again in compact
    // form, not passed on as read.
    EXPECT_EQ(page.loaded, QStringList{"{\"blocks\":{\"languageVersion\":0,\"x\":[1,2.5]}}"});
    EXPECT_FALSE(finishOpen(Form::Blocks, Place::Share, downloads + QStringLiteral("/broken.json")));
    EXPECT_EQ(page.loaded.size(), 1) << "the page keeps its workspace";
    EXPECT_EQ(notices, QStringList{"The file is not a block workspace"});

    // Nesting that would exhaust the stack when written back out is no
    // workspace; a stack of a thousand blocks is one.
    write(downloads + QStringLiteral("/deep.json"), QByteArray(65581, '[') + QByteArray(65581, ']'));
    EXPECT_FALSE(finishOpen(Form::Blocks, Place::Share, downloads + QStringLiteral("/deep.json")));
    // With its first block the stack is four levels deep, and each of the thousand rounds adds
    // two, one for next and one for block. That makes 2004 levels, which must be accepted, against
    // 65581 in the refused file.
    QByteArray stack = "{\"blocks\":{\"languageVersion\":0,\"blocks\":[{\"type\":\"text_print\"";
    for (int i = 0; i < 1000; ++i)
        stack += ",\"next\":{\"block\":{\"type\":\"text_print\"";
    // Closes the first block and the two braces of each round, 1 + 2 * 1000 = 2001. The array and
    // the two outer objects are closed after that.
    stack += QByteArray(2001, '}') + "]}}";
    write(downloads + QStringLiteral("/stack.json"), stack);
    EXPECT_TRUE(finishOpen(Form::Blocks, Place::Share, downloads + QStringLiteral("/stack.json")));
    EXPECT_EQ(page.loaded.size(), 2);

    // A pipe would block the reader for ever; a file far larger than any program.
    const QString fifo = downloads + QStringLiteral("/pipe.json");
    // Mode 0600 lets the owner read the pipe, so permissions are not what makes the open fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = downloads + QStringLiteral("/huge.json");
    write(huge, "");
    // Stretches the empty file to one byte over the limit without writing that much content.
    ASSERT_TRUE(QFile(huge).resize(SafeFile::kProjectFileBytes + 1));
    notices.clear();
    coding->pythonSource = QStringLiteral("kept");
    for (const QString &path : {fifo, huge}) {
        EXPECT_FALSE(finishOpen(Form::Blocks, Place::Share, path));
        EXPECT_FALSE(finishOpen(Form::Python, Place::Share, path));
    }
    EXPECT_EQ(page.loaded.size(), 2);
    EXPECT_EQ(coding->pythonSource, QStringLiteral("kept"));
    // Two paths tried in two forms make four messages, counted from the clear above.
    EXPECT_EQ(notices, QStringList(4, "The file could not be read"));
}

TEST_F(CodingFilesTest, EmptyLanguageFolderOpensInEnglishWhileSavesStayInTheLanguage)
{
    landing->setLanguage(QStringLiteral("de"));
    // Only the English folder holds a file, so the German one has nothing to offer when the dialog
    // is requested.
    write(coding_(QStringLiteral("en"), QStringLiteral("Blockly")) + QStringLiteral("/sample.json"), "{}");
    const auto request = openRequest(Form::Blocks, Place::Local);
    ASSERT_TRUE(request);
    // Cleaned before comparing, so another spelling of the same folder does not fail the test.
    EXPECT_EQ(QDir::cleanPath(request->folder), coding_(QStringLiteral("en"), QStringLiteral("Blockly")));

    page.workspaceText = QStringLiteral("{}");
    const auto job = prepared(Form::Blocks, Place::Local);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->request.folder, coding_(QStringLiteral("de"), QStringLiteral("Blockly")));

    // Once the language's folder holds a file, it opens there.
    write(coding_(QStringLiteral("de"), QStringLiteral("Blockly")) + QStringLiteral("/mine.json"), "{}");
    EXPECT_EQ(QDir::cleanPath(openRequest(Form::Blocks, Place::Local)->folder),
              coding_(QStringLiteral("de"), QStringLiteral("Blockly")));
}

TEST_F(CodingFilesTest, LessonPlanKeepsTheMenuFlagUntilTheDocumentCloses)
{
    const auto request = lessonPlanRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->titleKey, "Open_lesson_plan");
    EXPECT_EQ(request->extensions, QStringList{"pdf"});
    EXPECT_TRUE(QDir(request->folder).exists());

    std::function<void()> closePdf;
    // The second argument stands for showing the document and receives the function to call when
    // it closes. On a cancel the menu flag stays down.
    EXPECT_FALSE(finishLessonPlan(std::nullopt, [&](std::function<void()> closed) { closePdf = closed; }));
    EXPECT_FALSE(coding->isMenuOpened());
    ASSERT_TRUE(finishLessonPlan(QStringLiteral("/plans/one.pdf"),
                                 [&](std::function<void()> closed) { closePdf = std::move(closed); }));
    EXPECT_EQ(Registry::get<PdfController>().pdfPath(), "/plans/one.pdf");
    EXPECT_TRUE(coding->isMenuOpened());
    // Calling an empty std::function throws, so the test stops here if no close function was
    // handed over.
    ASSERT_TRUE(closePdf);
    closePdf();
    EXPECT_FALSE(coding->isMenuOpened());
}

TEST_F(CodingFilesTest, MenuOverAPageTakesTheGrabbedPictureFirst)
{
    // The fake page starts without a capture, so the call fails and must leave the menu closed.
    EXPECT_FALSE(coding->handleCodingViewInWin()) << "nothing to grab";
    EXPECT_FALSE(coding->isMenuOpened());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Four different numbers for position and size, so that mixed-up overlay fields would show in
    // the checks below.
    page.capture = CodingPage::Capture{picture, QRectF(10, 20, 40, 30)};
    ASSERT_TRUE(coding->handleCodingViewInWin());
    EXPECT_TRUE(coding->isMenuOpened());
    EXPECT_EQ(coding->overlayImage, picture);
    EXPECT_EQ(coding->overlayLeft, 10.0);
    EXPECT_EQ(coding->overlayTop, 20.0);
    EXPECT_EQ(coding->overlayWidth, 40.0);
    EXPECT_EQ(coding->overlayHeight, 30.0);
}

} // namespace
} // namespace brenlow::test
