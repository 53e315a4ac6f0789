// The coding page on the real widgets, offscreen, in virtual time; the block
// editor's page is a fake that records the scripts evaluated in it.
#include "shell/ShellFixture.h"
#include "support/QtPrinters.h"
#include "support/UserInput.h"

#include "coding/screens/BlockEditor.h"
#include "coding/screens/CodingFilesMenu.h"
#include "coding/screens/CodingHeaderBar.h"
#include "coding/screens/CodingView.h"
#include "coding/screens/PythonEditor.h"
#include "core/Hex.h"
#include "device/ConnectionReset.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"
#include "shell/DialogFilePicker.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace brenlow;
using namespace brenlow::test;


class CodingPageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('hi')\n");
    }

    void TearDown() override
    {
        scheduler->advance(10'000);
        ShellFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CodingView *open(QSize window = {1400, 760})
    {
        if (!root)
            startShell();
        root->resize(window);
        auto *page = qobject_cast<CodingView *>(shell->router().push(QStringLiteral("/CodingView")));
        settle();
        scheduler->advance(0);
        settle();
        return page;
    }

    void leave()
    {
        shell->router().maybePop();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // A file in the local coding folder of a kind ("Python" or "Blockly"),
    // picked by the open dialog of Files, Local Open, clicked on the page.
    void localOpen(CodingView *page, const QString &kind, const QByteArray &content)
    {
        const QString folder = temp.filePath(QStringLiteral("Documents/Corbanel/Brenlow/Coding/en/Data/") + kind);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/opened.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        picker->answer = file.fileName();
        click(page->header()->filesButton());
        settle();
        scheduler->advance(0);
        settle();
        ASSERT_TRUE(page->filesMenu()->button("CodingMenuLocalOpen"));
        click(page->filesMenu()->button("CodingMenuLocalOpen"));
        settle();
    }

    // Upload clicked on a page just opened, over a shell that prints nothing:
    // the walk's Enter, the silent shell's Enter and its first Ctrl-C go out.
    void startWalkOverASilentShell(CodingView *page)
    {
        scheduler->advance(2500);
        settle();
        CodingHeaderBar *header = page->header();
        ASSERT_TRUE(header->uploadButton()->isEnabled());
        click(header->uploadButton());
        // The program is asked of the page, which answers on a later turn.
        settle();
        scheduler->advance(1100);
        settle();
        ASSERT_TRUE(header->percentCircle()->isVisible());
        ASSERT_EQ(takeWritten(), (QStringList{"0d", "0d", "03"}));
    }
};

TEST_F(CodingPageTest, FetchesTheCodeFromTheFifthTickAndRewritesOnlyOnChange)
{
    CodingView *page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(blocks->loads, QStringList{"en"});
    // The unit goes first, as a JSON string.
    EXPECT_EQ(blocks->take("window.sendTempUnit"), QStringList{"window.sendTempUnit(\"°C\")"});
    int rewrites = 0;
    QObject::connect(page->editor(), &QsciScintilla::textChanged, page, [&] { ++rewrites; });

    scheduler->advance(2499);
    EXPECT_TRUE(blocks->take("window.getCode").isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(blocks->take("window.getCode").size(), 1);
    EXPECT_TRUE(page->editor()->text().isEmpty()) << "the page answers on a later turn";
    settle();
    EXPECT_EQ(page->editor()->text(), "print('hi')\n");
    EXPECT_EQ(rewrites, 1);
    // The same code again leaves the editor alone; a failed fetch too.
    scheduler->advance(500);
    settle();
    blocks->answers.remove(BlockEditor::getCodeScript());
    scheduler->advance(500);
    settle();
    EXPECT_EQ(blocks->take("window.getCode").size(), 2);
    EXPECT_EQ(rewrites, 1);
    EXPECT_FALSE(coding->pythonSource);

    // Python takes the generated code as its start (the page asked anew
    // answers on a later turn), and the fetch stops.
    click(page->header()->layoutButton());
    settle();
    EXPECT_EQ(page->mode(), CodeModes::PYTHON);
    EXPECT_EQ(coding->pythonSource, "print('hi')\n");
    blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('other')\n");
    scheduler->advance(2000);
    EXPECT_TRUE(blocks->take("window.getCode").isEmpty());
    EXPECT_EQ(page->editor()->text(), "print('hi')\n");
    // Both shows the generated code again; pythonSource keeps the program.
    click(page->header()->layoutButton());
    EXPECT_EQ(page->mode(), CodeModes::BOTH);
    scheduler->advance(500);
    settle();
    EXPECT_EQ(page->editor()->text(), "print('other')\n");
    EXPECT_EQ(coding->pythonSource, "print('hi')\n");
    click(page->header()->layoutButton());
    EXPECT_EQ(page->mode(), CodeModes::BLOCKLY);
}

TEST_F(CodingPageTest, KeepsTheWorkspaceWhenLeftOutsidePythonAndReloadsItAfter250Ms)
{
    open();
    QPointer<QWidget> firstView = blocks->view();
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral(R"({"blocks": {"x": 1}})");
    leave();
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"x": 1}})");
    // Leaving ends the block page; the next visit starts it again.
    EXPECT_EQ(blocks->releases, 1);
    EXPECT_TRUE(firstView.isNull());

    CodingView *page = open();
    EXPECT_EQ(blocks->loads, (QStringList{"en", "en"}));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("FakeBlockView")));
    blocks->take("");
    scheduler->advance(249);
    EXPECT_TRUE(blocks->take("window.readJsonFromHost").isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(blocks->take("window.readJsonFromHost"), QStringList{R"(window.readJsonFromHost({"blocks":{"x":1}}))"});

    // Leaving in Python keeps the blocks behind the editor too: the page ends
    // with the visit, and they would be gone.
    click(page->header()->layoutButton());
    settle();
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral(R"({"blocks": {"y": 2}})");
    leave();
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"y": 2}})");
    // A page that gives no workspace keeps the one before, and the window
    // says the blocks were not kept; a page still starting had none to keep.
    int said = 0;
    QObject::connect(coding, &CodingController::windowMessage, [&] { ++said; });
    open();
    blocks->answers.remove(BlockEditor::sendJsonToHostScript());
    leave();
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"y": 2}})");
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(shell->messageBar()->isVisible());
    EXPECT_EQ(shell->messageBar()->text(), translate(QStringLiteral("Blocks_not_kept")));
    open();
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral("null");
    leave();
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"y": 2}})");
    EXPECT_EQ(said, 1);
    EXPECT_EQ(blocks->releases, 4);
}

// The block editor answers the workspace of the page just left only after
// the next visit has opened (a slow computer): the answer is kept, and the
// next visit loads it once it has come, never the older workspace before it.
TEST_F(CodingPageTest, AWorkspaceThatComesLateIsKeptAndTheNextVisitLoadsIt)
{
    CodingView *page = open();
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral(R"({"blocks": {"x": 1}})");
    click(page->header()->homeButton());
    settle();
    ASSERT_EQ(coding->keptWorkspace, R"({"blocks": {"x": 1}})");

    page = open();
    blocks->holdsAnswers = true;
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral(R"({"blocks": {"y": 2}})");
    click(page->header()->homeButton());
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(shell->router().currentRoute(), "/CodingView") << "the window does not wait for the page";
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"x": 1}})");

    open();
    blocks->take("");
    scheduler->advance(5000);
    settle();
    EXPECT_TRUE(blocks->take("window.readJsonFromHost").isEmpty()) << "the older workspace was loaded";
    blocks->answerHeld();
    settle();
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"y": 2}})");
    EXPECT_EQ(blocks->take("window.readJsonFromHost"), QStringList{R"(window.readJsonFromHost({"blocks":{"y":2}}))"});
}

// A program typed into the Python layout, and the layout itself, come back
// after leaving the page by Home or by Escape and after cycling the layouts
// while the blocks stay as they were; the Python layout starts from the
// blocks only while nothing was typed.
class CodingPageComesBackTest : public CodingPageTest,
                                public testing::WithParamInterface<std::tuple<const char *, bool>> {};

TEST_P(CodingPageComesBackTest, ATypedProgramAndItsLayout)
{
    const auto [language, byEscape] = GetParam();
    startShell();
    landing->setLanguage(QString::fromLatin1(language));
    shell->router().setLocale(QString::fromLatin1(language));
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    const auto cycleToPython = [&](const QString &blocksCode) {
        blocks->answers[BlockEditor::getCodeScript()] = blocksCode;
        click(page->header()->layoutButton());
        ASSERT_EQ(page->mode(), CodeModes::BOTH);
        // The fetch's first ticks are idle on a page just opened.
        scheduler->advance(2500);
        settle();
        ASSERT_EQ(page->editor()->text(), blocksCode) << "both shows the blocks' code";
        click(page->header()->layoutButton());
        click(page->header()->layoutButton());
        settle();
        ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    };

    // Nothing typed: Python starts from the blocks as they are now.
    click(page->header()->layoutButton());
    settle();
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    EXPECT_EQ(page->editor()->text(), "print('hi')\n");
    cycleToPython(QStringLiteral("print('other')\n"));
    EXPECT_EQ(page->editor()->text(), "print('other')\n");

    // Typed: the program stays through the layouts.
    click(page->editor());
    typeText(page->editor(), "x = 1");
    const QString typed = page->editor()->text();
    ASSERT_TRUE(typed.contains("x = 1"));
    cycleToPython(QStringLiteral("print('other')\n"));
    EXPECT_EQ(page->editor()->text(), typed);

    // And through leaving the page.
    if (byEscape)
        pressKey(page->editor(), Qt::Key_Escape);
    else
        click(page->header()->homeButton());
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(shell->router().currentRoute(), "/CodingView");
    page = open();
    EXPECT_EQ(page->mode(), CodeModes::PYTHON);
    EXPECT_EQ(page->header()->layoutButton()->property("codeMode").toString(), "CodeModes.PYTHON");
    EXPECT_TRUE(page->editor()->isVisible());
    EXPECT_FALSE(page->editor()->isReadOnly());
    EXPECT_EQ(page->editor()->text(), typed);
    EXPECT_EQ(page->program(), typed) << "Upload sends the typed program";
    cycleToPython(QStringLiteral("print('other')\n"));
    EXPECT_EQ(page->editor()->text(), typed);
}

INSTANTIATE_TEST_SUITE_P(HomeAndEscape, CodingPageComesBackTest,
                         testing::Combine(testing::Values("en", "he"), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<const char *, bool>> &info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "ByEscape" : "ByHome");
                         });

// A program typed into the Python layout gives way to the blocks once they
// change after it: a block file opened by Files, Local Open, or a block
// dragged in (the page gives another program). The Python layout then shows
// the blocks' program, which Upload sends, and says so; Ctrl+Z brings the
// typed program back. An emptied editor starts from the blocks again.
TEST_F(CodingPageTest, ThePythonLayoutFollowsTheBlocksOnceTheyChangeAfterTyping)
{
    const QString workspace = QStringLiteral(R"({"blocks":{"languageVersion":0,"opened":1}})");
    blocks->codeOfWorkspace[workspace] = QStringLiteral("print('opened')\n");
    CodingView *page = open();
    PythonEditor *editor = page->editor();
    scheduler->advance(2500);
    settle();
    const auto layoutTo = [&](CodeModes mode) {
        for (int presses = 0; presses < 3 && page->mode() != mode; ++presses) {
            click(page->header()->layoutButton());
            // The code fetch's turn in the layouts that show the blocks.
            scheduler->advance(CodingView::kFetchPeriodMs);
            settle();
        }
        ASSERT_EQ(page->mode(), mode);
    };

    layoutTo(CodeModes::PYTHON);
    click(editor);
    typeText(editor, "x = 1");
    const QString typed = editor->text();
    ASSERT_EQ(typed, "print('hi')\nx = 1");

    // Blocks, Files, Local Open of a block file, Python.
    layoutTo(CodeModes::BLOCKLY);
    localOpen(page, QStringLiteral("Blockly"), workspace.toUtf8());
    ASSERT_EQ(blocks->take("window.readJsonFromHost").size(), 1);
    scheduler->advance(CodingView::kFetchPeriodMs);
    settle();
    layoutTo(CodeModes::PYTHON);
    EXPECT_EQ(editor->text(), "print('opened')\n");
    EXPECT_EQ(page->program(), "print('opened')\n") << "Upload sends the blocks' program";
    ASSERT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), translate(QStringLiteral("Python_follows_the_blocks")));
    click(editor);
    pressKey(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), typed);
    EXPECT_EQ(page->program(), typed);

    // The typed program is back; a block dragged in after it.
    layoutTo(CodeModes::BOTH);
    EXPECT_EQ(editor->text(), "print('opened')\n");
    blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('dragged')\n");
    scheduler->advance(CodingView::kFetchPeriodMs);
    settle();
    layoutTo(CodeModes::PYTHON);
    EXPECT_EQ(editor->text(), "print('dragged')\n");
    EXPECT_EQ(page->program(), "print('dragged')\n");

    // Emptied, the editor holds nothing to keep.
    click(editor);
    pressKey(editor, Qt::Key_A, Qt::ControlModifier);
    pressKey(editor, Qt::Key_Delete);
    ASSERT_TRUE(editor->text().isEmpty());
    layoutTo(CodeModes::BOTH);
    layoutTo(CodeModes::PYTHON);
    EXPECT_EQ(editor->text(), "print('dragged')\n");
}

// Files, Local Open in the Python layout refuses a block workspace with a
// word: the typed program stays, as the program Upload sends.
TEST_F(CodingPageTest, PythonOpenRefusesABlockFile)
{
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    click(page->header()->layoutButton());
    settle();
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    click(page->editor());
    typeText(page->editor(), "x = 1");
    const QString typed = page->editor()->text();

    localOpen(page, QStringLiteral("Python"),
              R"({"blocks":{"languageVersion":0,"blocks":[{"type":"text_print","x":20,"y":20}]}})");
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked.first().value(0), translate(QStringLiteral("Open_python_coding_data")));
    EXPECT_EQ(page->editor()->text(), typed);
    EXPECT_EQ(page->program(), typed);
    ASSERT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), translate(QStringLiteral("File_holds_blocks_not_python")));
}

// The page's sentences that say what happened and what to do stay while
// their words are read, on the scheduler's time: the refusal of a block file
// by the Python layout's Open, and the word that the blocks replaced the typed
// program and how to get it back. Both are still there after 5 s, and go by
// themselves once read.
TEST_F(CodingPageTest, ItsSentencesStayUntilTheirWordsCanBeRead)
{
    const QString workspace = QStringLiteral(R"({"blocks":{"languageVersion":0,"opened":1}})");
    blocks->codeOfWorkspace[workspace] = QStringLiteral("print('opened')\n");
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    MessageBar *bar = page->messageBar();
    const auto expectRead = [&](const char *key) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(bar->text(), translate(QLatin1String(key)));
        scheduler->advance(5000);
        settle();
        EXPECT_TRUE(bar->isVisible()) << "gone before its " << bar->text().split(u' ').size() << " words were read";
        scheduler->advance(20000);
        settle();
        EXPECT_FALSE(bar->isVisible());
    };
    click(page->header()->layoutButton());
    settle();
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    click(page->editor());
    typeText(page->editor(), "x = 1");
    ASSERT_EQ(page->editor()->text(), "print('hi')\nx = 1");
    localOpen(page, QStringLiteral("Python"), workspace.toUtf8());
    expectRead("File_holds_blocks_not_python");

    // Blocks (by Python, Blocks - Python), Local Open of the block file, Python.
    for (int presses = 0; presses < 2; ++presses) {
        click(page->header()->layoutButton());
        scheduler->advance(CodingView::kFetchPeriodMs);
        settle();
    }
    ASSERT_EQ(page->mode(), CodeModes::BLOCKLY);
    localOpen(page, QStringLiteral("Blockly"), workspace.toUtf8());
    scheduler->advance(CodingView::kFetchPeriodMs);
    settle();
    click(page->header()->layoutButton());
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    expectRead("Python_follows_the_blocks");
}

// A left page is deleted a turn after it leaves: a visit that starts in
// between takes the block editor over, and the old page's end leaves it alone.
TEST_F(CodingPageTest, AVisitStartedBeforeTheLeftPageIsDeletedKeepsTheEditor)
{
    open();
    shell->router().maybePop();
    auto *page = qobject_cast<CodingView *>(shell->router().push(QStringLiteral("/CodingView")));
    ASSERT_NE(page, nullptr);
    scheduler->advance(0); // the new page's set-up takes the editor's view
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(blocks->releases, 0);
    QWidget *view = page->findChild<QWidget *>(QStringLiteral("FakeBlockView"));
    ASSERT_NE(view, nullptr) << "the new visit's editor was ended by the page that left";
    EXPECT_FALSE(view->isHidden());
    leave();
    EXPECT_EQ(blocks->releases, 1);
}

TEST_F(CodingPageTest, LeavingInPythonWithNothingKeptKeepsTheBlocksBehindTheEditor)
{
    CodingView *page = open();
    test::click(page->header()->layoutButton());
    settle();
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral(R"({"blocks": {"z": 3}})");
    leave();
    EXPECT_EQ(coding->keptWorkspace, R"({"blocks": {"z": 3}})");
}

TEST_F(CodingPageTest, ShowsTheLoaderUntilThePageHasLoadedAndHomeEndsThePercentage)
{
    startShell();
    root->resize(1400, 760);
    blocks->holdsLoading = true;
    auto *page = qobject_cast<CodingView *>(shell->router().push(QStringLiteral("/CodingView")));
    settle();
    EXPECT_TRUE(page->loader()->isVisible());
    EXPECT_FALSE(page->blockView());
    scheduler->advance(0);
    settle();
    // Requested and still loading: the blank page has the loader over it, centred.
    ASSERT_TRUE(page->loader()->isVisible());
    const QPoint off = page->loader()->geometry().center() - QRect(QPoint(0, 0), page->contentArea()->size()).center();
    EXPECT_LE(off.manhattanLength(), 2);
    EXPECT_TRUE(assertHitOwner(page->loader()));
    blocks->finishLoading();
    settle();
    EXPECT_FALSE(page->loader()->isVisible());
    ASSERT_TRUE(page->blockView());
    EXPECT_TRUE(page->blockView()->isVisible());
    EXPECT_EQ(page->blockView()->geometry(), QRect(QPoint(0, 0), page->contentArea()->size()));
    // The frame: 60 narrower than the window, the header 120 high, a gap of 30 below.
    EXPECT_EQ(page->contentArea()->geometry(), QRect(30, 120, 1340, 760 - 150));

    coding->setUploadPercent(40);
    settle();
    EXPECT_TRUE(page->header()->percentCircle()->isVisible());
    EXPECT_EQ(page->header()->percentCircle()->text(), "40%");
    click(page->header()->homeButton());
    settle();
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_EQ(shell->router().currentRoute(), "/");
}

TEST_F(CodingPageTest, HeaderButtonsFollowTheFlags)
{
    using F = CodingHeaderBar::Flags;
    struct Case {
        const char *name;
        F flags;
        bool upload, play, stop, percent;
    };
    const F ready{true, true, false, false, false, false, -1};
    auto with = [&](auto change) {
        F f = ready;
        change(f);
        return f;
    };
    for (const Case &c : {
             Case{"ready", ready, true, false, false, false},
             Case{"no device", with([](F &f) { f.connected = false; f.isInsertedCode = true; f.isPythonMode = true; }),
                  false, false, false, false},
             Case{"no program", with([](F &f) { f.hasProgram = false; }), false, false, false, false},
             Case{"pasted", with([](F &f) { f.isInsertedCode = true; f.isPythonMode = true; }), true, true, true, false},
             Case{"running", with([](F &f) { f.isInsertedCode = true; f.isPythonMode = true; f.isRunning = true; }),
                  false, false, true, false},
             Case{"stopping", with([](F &f) { f.isInsertedCode = true; f.isPythonMode = true; f.stopInAction = true; }),
                  false, false, false, false},
             Case{"uploading", with([](F &f) { f.uploadPercent = 30; f.isInsertedCode = true; f.isPythonMode = true; }),
                  true, false, true, true},
             Case{"the page asked for the program shown",
                  with([](F &f) { f.askingProgram = true; f.isInsertedCode = true; f.isPythonMode = true; }), false,
                  false, true, false},
         }) {
        SCOPED_TRACE(c.name);
        const auto e = CodingHeaderBar::enabling(c.flags);
        EXPECT_EQ(e.upload, c.upload);
        EXPECT_EQ(e.play, c.play);
        EXPECT_EQ(e.stop, c.stop);
        EXPECT_EQ(e.showPercent, c.percent);
    }

    const auto error = CodingHeaderBar::statusLine(
        "Traceback (most recent call last):\r\n  File \"<stdin>\", line 3, in <module>\r\nNameError: x\r\n");
    EXPECT_TRUE(error.error);
    EXPECT_EQ(error.text, "line 3, in <module> NameError: x ");
    EXPECT_EQ(CodingHeaderBar::statusLine("Traceback\nboom"), (CodingHeaderBar::StatusLine{"Traceback boom", true}));
    EXPECT_EQ(CodingHeaderBar::statusLine(">>>"), (CodingHeaderBar::StatusLine{">>>", false}));
}

TEST_F(CodingPageTest, UploadSendsOnlyToADeviceAtRestInTheVariantOfItsLink)
{
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    takeWritten();
    auto *upload = page->header()->uploadButton();
    ASSERT_TRUE(upload->isEnabled());

    // Recording: the stop-first notice, and nothing goes out.
    device->setMainMode(QStringLiteral("01"));
    click(upload);
    EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
    scheduler->advance(5000);
    // Nothing of the program goes out; no sample comes while the device is
    // taken to record, so only its status may be asked.
    QStringList written = takeWritten();
    written.removeAll(Command::frame(Command::GET_STATUS));
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
    EXPECT_EQ(coding->uploadPercent(), -1);
    control->closeNotice();
    device->setMainMode(QStringLiteral("00"));

    struct Case {
        const char *firmware;
        const char *link;
        bool acknowledged;
    };
    for (const Case &c : {Case{"1.06", "BLE", true}, Case{"1.05", "BLE", false}, Case{"1.06", "USB", false},
                          Case{"1.10", "USB", false}}) {
        SCOPED_TRACE(std::string(c.firmware) + " " + c.link);
        // A new connection starts without a status.
        device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QString::fromLatin1(c.link));
        DeviceStatus status = device->deviceStatus();
        status.firmwareVersion = QString::fromLatin1(c.firmware);
        device->setDeviceStatus(status);
        EXPECT_EQ(CodingHeaderBar::acknowledgedLink(), c.acknowledged);
    }

    // At rest over USB: the timed walk starts and reports its progress.
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    DeviceStatus status = device->deviceStatus();
    status.firmwareVersion = QStringLiteral("1.06");
    status.mainMode = QStringLiteral("00");
    device->setDeviceStatus(status);
    device->setMainMode(QStringLiteral("00"));
    settle();
    click(page->header()->uploadButton());
    settle();
    EXPECT_FALSE(takeWritten().isEmpty());
    EXPECT_EQ(control->notice().kind, Notice::Kind::None);
}

// Upload, the layout switch and Play take the blocks as they are at the
// press, asked anew of the page (where a field's editor left open closes with
// its value kept), never the program the code fetch brought last. The page
// answers on a later turn: until then Upload shows the press and nothing goes
// to the device, and a second press of Upload or of the switch acts once.
TEST_F(CodingPageTest, PressesTakeTheBlocksAsTheyAreAndActOnce)
{
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    CodingHeaderBar *header = page->header();
    ASSERT_EQ(page->editor()->text(), "print('hi')\n");
    takeWritten();
    blocks->take("");
    // A field typed into since the last fetch; the page is slow to answer.
    blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('edited')\n");
    blocks->holdsAnswers = true;

    click(header->uploadButton());
    click(header->uploadButton());
    settle();
    EXPECT_EQ(blocks->take("window."), QStringList{"window.takeCode()"});
    EXPECT_FALSE(header->uploadButton()->isEnabled()) << "Upload does not show the press";
    EXPECT_TRUE(takeWritten().isEmpty()) << "the walk began before the page answered";
    EXPECT_EQ(coding->uploadPercent(), -1);
    blocks->answerHeld();
    settle();
    EXPECT_EQ(takeWritten(), QStringList{"0d"}) << "one walk, with the program just taken";
    EXPECT_GE(coding->uploadPercent(), 0);
    EXPECT_EQ(page->editor()->text(), "print('edited')\n");
    click(header->stopButton());
    scheduler->advance(30000);
    settle();
    ASSERT_EQ(coding->uploadPercent(), -1);
    takeWritten();

    // Play after an edit: the field's editor closes, and what the blocks
    // now give shows. The device holds the program uploaded before the
    // edit: while the page answers, Play and Upload show the press and
    // nothing goes out; then nothing runs, and the page says to upload the
    // program shown first.
    coding->setIsInsertedCode(true);
    coding->setInsertedProgram(QStringLiteral("print('edited')\n"));
    settle();
    blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('played')\n");
    blocks->holdsAnswers = true;
    ASSERT_TRUE(header->playButton()->isEnabled());
    blocks->take("");
    click(header->playButton());
    click(header->playButton());
    settle();
    EXPECT_EQ(blocks->take("window."), QStringList{"window.takeCode()"});
    EXPECT_FALSE(header->playButton()->isEnabled()) << "Play does not show the press";
    EXPECT_FALSE(header->uploadButton()->isEnabled());
    EXPECT_TRUE(takeWritten().isEmpty());
    blocks->answerHeld();
    settle();
    EXPECT_EQ(page->editor()->text(), "print('played')\n");
    EXPECT_TRUE(takeWritten().isEmpty()) << "Play ran the program uploaded before the edit";
    EXPECT_FALSE(coding->isRunning());
    EXPECT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), translate(QStringLiteral("Upload_the_shown_program_first")));
    EXPECT_TRUE(header->playButton()->isEnabled());
    coding->setIsRunning(false);
    coding->setIsInsertedCode(false);

    // The switch to Python, pressed twice while the page answers: Python
    // once, with the blocks' program as they are at the press.
    blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('switched')\n");
    blocks->holdsAnswers = true;
    click(header->layoutButton());
    click(header->layoutButton());
    settle();
    EXPECT_EQ(page->mode(), CodeModes::BLOCKLY);
    EXPECT_EQ(blocks->take("window."), QStringList{"window.takeCode()"});
    blocks->answerHeld();
    settle();
    EXPECT_EQ(page->mode(), CodeModes::PYTHON);
    EXPECT_EQ(page->editor()->text(), "print('switched')\n");
    EXPECT_EQ(coding->pythonSource, "print('switched')\n");
}

// Play runs the program pasted into the device when it is the program the
// shown layout holds at the press (the blocks asked anew, or the Python
// layout's own); a program changed since its upload, or the other layout's
// program, is not run: nothing goes out and the page says to upload it
// first.
TEST_F(CodingPageTest, PlayRunsTheProgramUploadedOnlyWhenItIsTheOneShown)
{
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    CodingHeaderBar *header = page->header();
    MessageBar *bar = page->messageBar();
    ASSERT_EQ(page->editor()->text(), "print('hi')\n");
    // The state an upload of `program` leaves (its walk is CodingTest's and
    // the simulator tests').
    const auto uploaded = [&](const QString &program) {
        scheduler->advance(20000);
        coding->setIsRunning(false);
        coding->setIsPythonMode(true);
        coding->setIsInsertedCode(true);
        coding->setInsertedProgram(program);
        settle();
        takeWritten();
    };
    // Play clicked and the page's answer (on a later turn) taken.
    const auto play = [&] {
        EXPECT_TRUE(header->playButton()->isEnabled());
        click(header->playButton());
        settle();
        settle();
        return takeWritten();
    };
    const auto toldToUpload = [&] {
        return bar->isVisible() && bar->text() == translate(QStringLiteral("Upload_the_shown_program_first"));
    };

    {
        SCOPED_TRACE("blocks");
        uploaded(QStringLiteral("print('hi')\n"));
        EXPECT_EQ(play(), QStringList{"04"});
        EXPECT_TRUE(coding->isRunning());
        EXPECT_FALSE(toldToUpload());
        uploaded(QStringLiteral("print('hi')\n"));
        blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('changed')\n");
        EXPECT_TRUE(play().isEmpty());
        EXPECT_FALSE(coding->isRunning());
        EXPECT_TRUE(toldToUpload());
        EXPECT_EQ(page->editor()->text(), "print('changed')\n");
    }

    {
        SCOPED_TRACE("python");
        click(header->layoutButton());
        settle();
        settle();
        ASSERT_EQ(page->mode(), CodeModes::PYTHON);
        uploaded(QStringLiteral("print('changed')\n"));
        EXPECT_EQ(play(), QStringList{"04"});
        uploaded(QStringLiteral("print('changed')\n"));
        click(page->editor());
        typeText(page->editor(), "x = 1");
        EXPECT_TRUE(play().isEmpty());
        EXPECT_TRUE(toldToUpload());
    }

    {
        SCOPED_TRACE("the Python layout's program uploaded, the blocks shown");
        uploaded(*coding->pythonSource);
        click(header->layoutButton());
        settle();
        ASSERT_EQ(page->mode(), CodeModes::BOTH);
        EXPECT_TRUE(play().isEmpty());
        EXPECT_TRUE(toldToUpload());
        // After a new upload's walk began, whatever it ends with, the program
        // pasted before is not taken for the one on the device.
        uploaded(QStringLiteral("print('changed')\n"));
        coding->endUpload(coding->beginUpload());
        settle();
        EXPECT_TRUE(play().isEmpty());
        EXPECT_TRUE(toldToUpload());
        coding->setIsInsertedCode(false);
    }
}

// A block page that answers late or never. Each press asks it for the
// program shown and waits at most kPressAnswerLimitMs: meanwhile the press
// shows (Upload and Play greyed, the layout switch busy) and no press acts
// on an older program; at the limit the page says what came of the press,
// and the page's late answer is dropped, so nothing acts long after the
// press. An answer within the limit acts as usual.
TEST_F(CodingPageTest, ASilentBlockPageIsSaidAtTheLimitAndItsLateAnswerActsOnNothing)
{
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    CodingHeaderBar *header = page->header();
    MessageBar *bar = page->messageBar();
    coding->setIsPythonMode(true);
    coding->setIsInsertedCode(true);
    coding->setInsertedProgram(QStringLiteral("print('hi')\n"));
    settle();
    takeWritten();
    blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('late')\n");
    blocks->holdsAnswers = true;
    const auto says = [&](const char *key) { return bar->isVisible() && bar->text() == translate(QLatin1String(key)); };

    {
        SCOPED_TRACE("Upload");
        click(header->uploadButton());
        settle();
        EXPECT_FALSE(header->uploadButton()->isEnabled());
        EXPECT_FALSE(header->playButton()->isEnabled()) << "Play runs the old program while Upload waits";
        click(header->playButton());
        scheduler->advance(CodingView::kPressAnswerLimitMs - 1);
        settle();
        EXPECT_TRUE(takeWritten().isEmpty());
        EXPECT_FALSE(header->uploadButton()->isEnabled());
        EXPECT_FALSE(bar->isVisible());
        scheduler->advance(1);
        settle();
        EXPECT_TRUE(says("Program_did_not_reach_the_device"));
        EXPECT_TRUE(header->uploadButton()->isEnabled());
        EXPECT_TRUE(header->playButton()->isEnabled());
        blocks->answerHeld();
        settle();
        scheduler->advance(2000);
        EXPECT_TRUE(takeWritten().isEmpty()) << "the late answer started an upload";
        EXPECT_EQ(coding->uploadPercent(), -1);
    }

    {
        SCOPED_TRACE("Play");
        scheduler->advance(20000);
        blocks->holdsAnswers = true;
        blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('hi')\n");
        click(header->playButton());
        settle();
        EXPECT_FALSE(header->playButton()->isEnabled());
        EXPECT_FALSE(header->uploadButton()->isEnabled());
        scheduler->advance(CodingView::kPressAnswerLimitMs);
        settle();
        EXPECT_TRUE(says("Block_page_did_not_answer_nothing_ran"));
        blocks->answerHeld();
        settle();
        EXPECT_TRUE(takeWritten().isEmpty()) << "the late answer ran the program";
        EXPECT_FALSE(coding->isRunning());
    }

    {
        SCOPED_TRACE("the layout switch");
        scheduler->advance(20000);
        const QString lastRead = page->editor()->text();
        blocks->holdsAnswers = true;
        blocks->answers[BlockEditor::getCodeScript()] = QStringLiteral("print('woke')\n");
        click(header->layoutButton());
        settle();
        EXPECT_TRUE(header->layoutButton()->isBusy());
        EXPECT_EQ(header->layoutButton()->drawOpacity(), 0.6);
        click(header->layoutButton());
        scheduler->advance(CodingView::kPressAnswerLimitMs - 1);
        settle();
        EXPECT_EQ(page->mode(), CodeModes::BLOCKLY);
        scheduler->advance(1);
        settle();
        ASSERT_EQ(page->mode(), CodeModes::PYTHON) << "the switch did not act at the limit";
        EXPECT_FALSE(header->layoutButton()->isBusy());
        EXPECT_EQ(page->editor()->text(), lastRead);
        EXPECT_TRUE(says("Python_shows_the_blocks_last_read"));
        blocks->answerHeld();
        settle();
        EXPECT_EQ(page->mode(), CodeModes::PYTHON) << "the late answer pressed the switch again";
        EXPECT_EQ(page->editor()->text(), lastRead);
    }

    {
        SCOPED_TRACE("an answer within the limit, the device gone meanwhile");
        click(header->layoutButton());
        click(header->layoutButton());
        settle();
        ASSERT_EQ(page->mode(), CodeModes::BLOCKLY);
        scheduler->advance(20000);
        settle();
        takeWritten();
        blocks->holdsAnswers = true;
        click(header->uploadButton());
        settle();
        device->clearDeviceOnConnection();
        endTransfersAtLinkLoss();
        scheduler->advance(CodingView::kPressAnswerLimitMs / 2);
        blocks->answerHeld();
        settle();
        EXPECT_TRUE(says("Program_did_not_reach_the_device"));
        EXPECT_EQ(coding->uploadPercent(), -1);
    }
}

// Connected again while the device runs the program Play started: what the
// device prints shows it running, so Play is not offered over it (it would
// send Ctrl-D into the running program) and Stop is, and Stop takes the shell
// back. The program pasted before the link went is not run by Play over the
// new link: Play waits for an upload.
TEST_F(CodingPageTest, ConnectedAgainWhileAProgramRunsStopIsOfferedNotPlay)
{
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    CodingHeaderBar *header = page->header();
    coding->setIsPythonMode(true);
    coding->setIsInsertedCode(true);
    coding->setInsertedProgram(QStringLiteral("print('hi')\n"));
    settle();
    click(header->playButton());
    settle();
    settle();
    ASSERT_EQ(takeWritten(), QStringList{"04"});
    // What the running program prints, as the link brings it.
    const auto prints = [&](const char *lines) {
        parser->pushBuffer(Hex::encode(QByteArray(lines)));
        settle();
    };
    prints("0\r\n1\r\n");
    ASSERT_EQ(header->statusLabel()->text(), "Running code");

    device->clearDeviceOnConnection();
    endTransfersAtLinkLoss();
    settle();
    EXPECT_FALSE(header->statusLabel()->isVisible());
    resetForNewConnection();
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    settle();
    EXPECT_FALSE(header->playButton()->isEnabled()) << "Play offered over a link whose device may hold anything";
    prints("7\r\n8\r\n");
    EXPECT_EQ(header->statusLabel()->text(), "Running code");
    EXPECT_FALSE(header->playButton()->isEnabled());
    EXPECT_FALSE(header->uploadButton()->isEnabled());
    ASSERT_TRUE(header->stopButton()->isEnabled());
    click(header->playButton());
    settle();
    EXPECT_TRUE(takeWritten().isEmpty()) << "Play sent a key into the running program";

    click(header->stopButton());
    settle();
    QStringList written = takeWritten();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.first(), "0d");
    EXPECT_TRUE(coding->stopInAction());
}

// The switch to Python pressed on a slow page, and a click into the editor as
// soon as it shows, before the switch made anew for the layout has shown:
// the keyboard stays where the click put it, so the typed line goes into the
// program and no key presses the switch.
TEST_F(CodingPageTest, AClickIntoTheEditorAsItShowsKeepsTheKeyboard)
{
    CodingView *page = open();
    PythonEditor *editor = page->editor();
    scheduler->advance(2500);
    settle();
    ASSERT_EQ(editor->text(), "print('hi')\n");
    blocks->holdsAnswers = true;
    click(page->header()->layoutButton());
    settle();
    ASSERT_EQ(page->mode(), CodeModes::BLOCKLY) << "the page has answered already";
    blocks->answerHeld();
    // The turn that brings the answer, and no more: the editor shows then.
    for (int turn = 0; turn < 10 && page->mode() != CodeModes::PYTHON; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    click(editor);
    settle();
    typeText(editor, "x = 1");
    pressKey(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(page->mode(), CodeModes::PYTHON) << "a key pressed the layout switch";
    EXPECT_EQ(editor->text(), "print('hi')\nx = 1\n");
    EXPECT_EQ(QApplication::focusWidget(), editor);
}

// The link ends while Upload wakes a device whose shell prints nothing: the
// percentage circle gives way to Upload at once and for good, and once a
// device is back, Upload starts a walk that is alone on the link.
TEST_F(CodingPageTest, UploadComesBackWhenTheLinkEndsDuringTheWalk)
{
    CodingView *page = open();
    ASSERT_NO_FATAL_FAILURE(startWalkOverASilentShell(page));
    CodingHeaderBar *header = page->header();

    // The link ends as the serial connection ends it.
    device->clearDeviceOnConnection();
    endTransfersAtLinkLoss();
    scheduler->advance(30000);
    settle();
    EXPECT_FALSE(header->percentCircle()->isVisible()) << header->percentCircle()->text().toStdString();
    EXPECT_TRUE(header->uploadButton()->isVisible());
    EXPECT_FALSE(header->uploadButton()->isEnabled());

    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    settle();
    ASSERT_TRUE(header->uploadButton()->isEnabled());
    click(header->uploadButton());
    settle();
    scheduler->advance(2100);
    EXPECT_EQ(takeWritten(), (QStringList{"0d", "0d", "03", "03", withCs(QStringLiteral("471434")).toLower()}));
    // The device reports its shell started: one walk goes on.
    coding->setTerminalText(QStringLiteral("\r\n>>> "));
    MyApp::to().eventHandlerRunPython.raise();
    scheduler->advance(400);
    EXPECT_EQ(takeWritten(), QStringList{"0d"});
}

// Every way off the page during an upload ends it as Home does: Escape, or
// a lesson plan opened over the page from its Files menu. The walk writes
// nothing more to the device: only Stop's keys take the shell back (from a
// silent shell, Enter and Ctrl-C), and the page shown again offers Upload.
TEST_F(CodingPageTest, EveryWayOffThePageEndsTheUploadAsHomeDoes)
{
    picker->answer = temp.filePath("plan.pdf");
    struct Way {
        const char *name;
        std::function<void(CodingView *)> leave;
        bool pageComesBack;
    };
    const Way ways[] = {
        {"Escape", [](CodingView *page) { pressKey(page, Qt::Key_Escape); }, false},
        {"lesson plan",
         [this](CodingView *page) {
             click(page->header()->filesButton());
             settle();
             scheduler->advance(0);
             settle();
             ASSERT_TRUE(page->filesMenu()->isOpen());
             click(page->filesMenu()->button("CodingMenuLessonPlans"));
         },
         true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        CodingView *page = open();
        ASSERT_NO_FATAL_FAILURE(startWalkOverASilentShell(page));

        way.leave(page);
        settle();
        EXPECT_NE(shell->router().currentRoute(), "/CodingView");
        EXPECT_EQ(coding->uploadPercent(), -1);
        scheduler->advance(30000);
        QStringList written = takeWritten();
        written.removeAll(Command::frame(Command::GET_STATUS));
        EXPECT_EQ(written, (QStringList{"0d", "03"}));
        EXPECT_FALSE(coding->stopInAction());

        if (way.pageComesBack) {
            pressKey(shell->router().top(), Qt::Key_Escape);
            settle();
            ASSERT_EQ(shell->router().top(), page);
            EXPECT_FALSE(page->header()->percentCircle()->isVisible());
            EXPECT_TRUE(page->header()->uploadButton()->isVisible());
            leave();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(shell->router().currentRoute(), "/");
    }
}

TEST_F(CodingPageTest, BothLaysOutLeftToRightWithTheEditorFirstInArabic)
{
    CodingView *page = open();
    click(page->header()->layoutButton());
    settle();
    click(page->header()->layoutButton());
    ASSERT_EQ(page->mode(), CodeModes::BOTH);
    settle();
    const int width = page->contentArea()->width();
    EXPECT_EQ(page->blockView()->geometry(), QRect(0, 0, width * 2 / 3, page->contentArea()->height()));
    EXPECT_EQ(page->editor()->geometry().left(), width * 2 / 3);
    EXPECT_TRUE(page->editor()->isReadOnly());

    landing->setLanguage(QStringLiteral("ar"));
    shell->router().setLocale(QStringLiteral("ar"));
    page->resize(page->size() + QSize(0, 1));
    settle();
    EXPECT_EQ(page->editor()->geometry(), QRect(0, 0, width - width * 2 / 3, page->contentArea()->height()));
    EXPECT_EQ(page->blockView()->geometry().left(), width - width * 2 / 3);
    // The header stays left to right: Home at the left end.
    EXPECT_LT(page->header()->homeButton()->x(), page->header()->filesButton()->x());
}

TEST_F(CodingPageTest, PythonEditorKeysAndEdits)
{
    for (const auto &[line, prefix, extra] : std::vector<std::tuple<int, QString, int>>{
             {1, "    ", 3}, {1, "   ", 0}, {0, "    ", 0}, {2, "\t   ", 3}, {1, "  x ", 0}, {1, "", 0}, {3, "      ", 3}}) {
        SCOPED_TRACE(prefix.toStdString() + " line " + std::to_string(line));
        EXPECT_EQ(PythonEditor::extraBackspace(line, prefix), extra);
    }
    EXPECT_EQ(PythonEditor::newLineIndent("    x = 1"), "    ");
    EXPECT_EQ(PythonEditor::newLineIndent("  while True:  "), "    ");
    EXPECT_EQ(PythonEditor::newLineIndent("d = {"), "  ");
    EXPECT_EQ(PythonEditor::toggleComments({"  a = 1", "", "b"}), (QStringList{"  # a = 1", "", "# b"}));
    EXPECT_EQ(PythonEditor::toggleComments({"  # a = 1", "#b"}), (QStringList{"  a = 1", "b"}));

    CodingView *page = open();
    PythonEditor *editor = page->editor();
    // Read-only outside Python.
    scheduler->advance(2500);
    settle();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->isReadOnly());
    click(page->header()->layoutButton());
    settle();
    ASSERT_FALSE(editor->isReadOnly());
    click(editor);
    typeText(editor, "zz");
    EXPECT_EQ(editor->text(), "print('hi')\nzz"); // the click put the cursor at the end
    pressKey(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "print('hi')\n");

    editor->setProgram("for i in range(3):");
    EXPECT_EQ(coding->pythonSource, "print('hi')\n");
    editor->setCursorPosition(0, 18);
    pressKey(editor, Qt::Key_Return);
    typeText(editor, "print(i)");
    EXPECT_EQ(editor->text(), "for i in range(3):\n  print(i)");
    EXPECT_EQ(coding->pythonSource, editor->text());
    // Backspace in a line's leading blanks takes four of them.
    editor->setProgram("if a:\n      x");
    editor->setCursorPosition(1, 6);
    pressKey(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), "if a:\n  x");
    EXPECT_EQ(coding->pythonSource, "if a:\n  x");
    pressKey(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "if a:\n      x");
    pressKey(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), "if a:\n  x");
    editor->setCursorPosition(1, 0);
    pressKey(editor, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "if a:\n  # x");
    pressKey(editor, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(editor->isFindBarShown());
    pressKey(editor->findField(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isFindBarShown());
    // That Escape closed only the find bar; the next one leaves the page.
    settle();
    EXPECT_EQ(shell->router().currentRoute(), "/CodingView");

    // The line that the shell's error report names is marked in the gutter.
    coding->setTerminalText(">>> \r\nTraceback (most recent call last):\r\n  File \"<stdin>\", line 2, in <module>\r\n"
                            "NameError: x\r\n>>> ");
    settle();
    EXPECT_EQ(editor->errorLine(), 2);
    EXPECT_EQ(editor->markersAtLine(1) & 1, 1u);
    coding->clearTerminal();
    settle();
    EXPECT_EQ(editor->errorLine(), 0);

    // The header uploads the Python program; emptying it disables Upload.
    EXPECT_EQ(page->program(), "if a:\n  # x");
    editor->selectAll();
    pressKey(editor, Qt::Key_Delete);
    settle();
    EXPECT_FALSE(page->header()->uploadButton()->isEnabled());
}

// Lines typed into the Python editor that start with Hebrew or Arabic letters
// are drawn (a line's pixels differ from an empty line's) and select-all
// highlights them whole, in the English and in the Hebrew interface.
class CodingPageRightToLeftLinesTest : public CodingPageTest, public testing::WithParamInterface<const char *> {};

TEST_P(CodingPageRightToLeftLinesTest, AreDrawnAndSelected)
{
    const QString language = QString::fromLatin1(GetParam());
    startShell();
    landing->setLanguage(language);
    shell->router().setLocale(language);
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    click(page->header()->layoutButton());
    settle();
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    PythonEditor *editor = page->editor();
    click(editor);
    pressKey(editor, Qt::Key_A, Qt::ControlModifier);
    pressKey(editor, Qt::Key_Delete);
    // A Hebrew comment, an empty line, an Arabic comment, an empty line.
    typeText(editor, QString::fromUtf8("# שלום עולם"));
    pressKey(editor, Qt::Key_Return);
    pressKey(editor, Qt::Key_Return);
    typeText(editor, QString::fromUtf8("# مرحبا بالعالم"));
    pressKey(editor, Qt::Key_Return);
    ASSERT_EQ(editor->text(), QString::fromUtf8("# שלום עולם\n\n# مرحبا بالعالم\n"));
    settle();

    const int lineHeight = int(editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
    const int textLeft = int(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, 0L));
    ASSERT_GT(lineHeight, 0);
    // The text area's band of a line: the pixels right of the gutter.
    const auto band = [&](const QImage &image, int line) {
        return image.copy(textLeft, line * lineHeight, image.width() - textLeft, lineHeight);
    };
    // How many pixels of two bands differ, and the rightmost column that does.
    const auto differ = [](const QImage &a, const QImage &b) {
        int count = 0;
        int right = -1;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++count;
                    right = std::max(right, x);
                }
        return std::pair{count, right};
    };
    const QImage drawn = editor->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    pressKey(editor, Qt::Key_A, Qt::ControlModifier);
    settle();
    const QImage selected = editor->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const int line : {0, 2}) {
        SCOPED_TRACE("line " + std::to_string(line));
        const auto [inked, inkRight] = differ(band(drawn, line), band(drawn, 1));
        EXPECT_GT(inked, 100) << "the line is drawn blank";
        EXPECT_GT(inkRight, 40);
        // Selected, the line is highlighted as far as its text goes.
        const auto [highlighted, highlightRight] = differ(band(selected, line), band(drawn, line));
        EXPECT_GT(highlighted, 100);
        EXPECT_GE(highlightRight, inkRight);
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndHebrew, CodingPageRightToLeftLinesTest, testing::Values("en", "he"));

TEST_F(CodingPageTest, FilesMenuByLayoutOverThePictureClosingOnABroadcastOrAResize)
{
    CodingView *page = open();
    scheduler->advance(2500);
    click(page->header()->filesButton());
    settle();
    // Showing the picture is no resize of the window.
    scheduler->advance(0);
    settle();
    ASSERT_TRUE(page->filesMenu()->isOpen());
    EXPECT_EQ(page->filesMenu()->form(), CodingFiles::Form::Blocks);
    EXPECT_TRUE(coding->isMenuOpened());
    // The picture stands in for the web view, over the whole content area.
    EXPECT_FALSE(page->blockView()->isVisible());
    EXPECT_TRUE(page->overlay()->isVisible());
    EXPECT_EQ(page->overlay()->geometry(), QRect(QPoint(0, 0), page->contentArea()->size()));
    EXPECT_EQ(page->overlay()->image().size(), page->contentArea()->size());

    // Another wait on the same event stays when the menu closes.
    int others = 0;
    const auto other = MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++others; });
    MyApp::to().eventHandler.raise();
    settle();
    EXPECT_FALSE(page->filesMenu()->isOpen());
    EXPECT_FALSE(coding->isMenuOpened());
    EXPECT_TRUE(page->blockView()->isVisible());
    EXPECT_FALSE(page->overlay()->isVisible());
    MyApp::to().eventHandler.raise();
    EXPECT_EQ(others, 2);
    MyApp::to().eventHandler.remove(other);

    // In Python the menu offers the Python form, and a resize closes it.
    click(page->header()->layoutButton());
    settle();
    click(page->header()->filesButton());
    settle();
    scheduler->advance(0);
    settle();
    ASSERT_TRUE(page->filesMenu()->isOpen());
    EXPECT_EQ(page->filesMenu()->form(), CodingFiles::Form::Python);
    EXPECT_TRUE(page->editor()->isVisible());
    EXPECT_TRUE(page->overlay()->isVisible());
    root->resize(1300, 740);
    settle();
    scheduler->advance(0);
    settle();
    EXPECT_FALSE(page->filesMenu()->isOpen());
    EXPECT_FALSE(coding->isMenuOpened());

    // The lesson plans are off while the device records.
    device->setMainMode(QStringLiteral("01"));
    click(page->header()->filesButton());
    settle();
    ASSERT_TRUE(page->filesMenu()->button("CodingMenuLessonPlans"));
    EXPECT_FALSE(page->filesMenu()->button("CodingMenuLessonPlans")->isEnabled());
    // A file entry closes the menu at once; its dialog follows.
    click(page->filesMenu()->button("CodingMenuLocalSave"));
    settle();
    EXPECT_FALSE(page->filesMenu()->isOpen());
    EXPECT_FALSE(coding->isMenuOpened());
}

// Save through the Files menu by clicks in each layout: the block forms wait
// for the page's answer, which comes on a later turn; the Python form saves
// the program at once. A chosen path is written, a cancelled dialog writes nothing.
TEST_F(CodingPageTest, FilesMenuSavesWaitForThePagesAnswerInEveryLayout)
{
    locations->downloadsDir = temp.filePath("Downloads");
    QDir().mkpath(locations->downloadsDir);
    landing->setLanguage(QStringLiteral("en"));
    const QString workspace = QStringLiteral(R"({"blocks":{"languageVersion":0}})");
    blocks->answers[BlockEditor::sendJsonToHostScript()] = workspace;
    CodingView *page = open();
    scheduler->advance(2500);
    settle();
    struct Case {
        CodeModes layout;
        const char *entry;
        bool chosen;
    };
    std::vector<Case> cases;
    for (CodeModes layout : {CodeModes::BLOCKLY, CodeModes::PYTHON, CodeModes::BOTH})
        for (const char *entry : {"CodingMenuLocalSave", "CodingMenuShareSave"})
            for (bool chosen : {true, false})
                cases.push_back({layout, entry, chosen});
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.chosen ? " chosen" : " cancelled") + " in layout " +
                     std::to_string(int(c.layout)));
        for (int presses = 0; presses < 3 && page->mode() != c.layout; ++presses) {
            click(page->header()->layoutButton());
            settle();
        }
        ASSERT_EQ(page->mode(), c.layout);
        const bool python = c.layout == CodeModes::PYTHON;
        const QString path = temp.filePath(QStringLiteral("saved-%1.json").arg(++number));
        picker->saveAnswer = c.chosen ? std::optional<QString>(path) : std::nullopt;
        picker->askedSave.clear();

        click(page->header()->filesButton());
        settle();
        scheduler->advance(0);
        settle();
        QAbstractButton *entry = page->filesMenu()->button(QLatin1String(c.entry));
        ASSERT_TRUE(entry);
        blocks->take("");
        click(entry);
        settle();
        // The block forms ask the page, whose answer comes on a later turn.
        EXPECT_EQ(blocks->take(BlockEditor::sendJsonToHostScript()).size(), python ? 0 : 1);
        ASSERT_EQ(picker->askedSave.size(), 1);
        const QString folder = picker->askedSave.first().value(1);
        const bool share = QLatin1String(c.entry).contains(QLatin1String("Share"));
        EXPECT_EQ(folder, share ? locations->downloadsDir
                                : temp.filePath(QStringLiteral("Documents/Corbanel/Brenlow/Coding/en/Data/")) +
                                      (python ? "Python" : "Blockly"));
        QFile file(path);
        EXPECT_EQ(file.exists(), c.chosen);
        if (c.chosen && file.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(QString::fromUtf8(file.readAll()), python ? coding->pythonSource.value_or(QString()) : workspace);
        }
    }
    EXPECT_EQ(blocks->unanswered, 0);
}

// Coding > Files > Local Open over a saved program: at the size it opens at,
// the dialog's detail view shows every column of the program's row whole (its
// name, size, type and date, none cut short with an ellipsis), in English,
// Hebrew and Arabic; under Hebrew and Arabic its Back and Forward arrows are
// drawn mirrored, as the rest of the dialog is.
TEST_F(CodingPageTest, LocalOpenDialogShowsEveryColumnWholeAndMirrorsItsArrows)
{
    // Qt's dialog keeps its columns' widths in the user's settings: this test
    // starts from none and leaves the user's as they are.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, temp.filePath(QStringLiteral("config")));
    const auto userSettings = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    DialogFilePicker dialogs;
    const QString fileName = QStringLiteral("Counting to five.json");
    CodingView *page = nullptr;
    auto chooseLocalOpen = [&] {
        click(page->header()->filesButton());
        settle();
        scheduler->advance(0);
        settle();
        QAbstractButton *entry = page->filesMenu()->button(QStringLiteral("CodingMenuLocalOpen"));
        ASSERT_TRUE(entry);
        click(entry);
        settle();
    };
    QImage backLtr, forwardLtr;
    for (const char *language : {"en", "he", "ar"}) {
        SCOPED_TRACE(language);
        landing->setLanguage(QString::fromLatin1(language));
        page = open();
        ASSERT_TRUE(page);
        scheduler->advance(2500);
        settle();
        // The folder it opens in, learnt from a cancelled open; the program
        // saved there with a fixed date.
        picker->real = nullptr;
        picker->answer.reset();
        ASSERT_NO_FATAL_FAILURE(chooseLocalOpen());
        ASSERT_FALSE(picker->asked.isEmpty());
        const QString folder = picker->asked.last().value(1);
        QFile saved(QDir(folder).filePath(fileName));
        ASSERT_TRUE(QDir().mkpath(folder) && saved.open(QIODevice::WriteOnly));
        saved.write(R"({"blocks":{"languageVersion":0}})");
        saved.flush();
        ASSERT_TRUE(saved.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(13, 7)), QFileDevice::FileModificationTime));
        saved.close();

        picker->real = &dialogs;
        bool looked = false;
        QTimer watch;
        int turns = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
            QModelIndex row;
            if (view && view->isVisible() && view->model())
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    if (view->model()->index(r, 0, view->rootIndex()).data().toString() == fileName)
                        row = view->model()->index(r, 0, view->rootIndex());
            // The date comes with the file's details, a moment after its name.
            if (!row.isValid() || row.siblingAtColumn(3).data().toString().isEmpty()) {
                if (++turns > 20000) {
                    watch.stop();
                    if (dialog)
                        dialog->reject();
                }
                return;
            }
            watch.stop();
            looked = true;
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            QHeaderView *header = view->header();
            int shownWidth = 0;
            for (int column = 0; column < header->count(); ++column) {
                const QModelIndex cell = row.siblingAtColumn(column);
                const QString text = cell.data().toString();
                SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString() + ": " +
                             text.toStdString());
                EXPECT_FALSE(header->isSectionHidden(column));
                EXPECT_GE(view->visualRect(cell).width(), view->sizeHintForIndex(cell).width()) << "cut short";
                EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "its heading is cut short";
                shownWidth += header->sectionSize(column);
            }
            EXPECT_LE(shownWidth, view->viewport()->width()) << "a column stands past the view's edge";

            auto *back = dialog->findChild<QToolButton *>(QStringLiteral("backButton"));
            auto *forward = dialog->findChild<QToolButton *>(QStringLiteral("forwardButton"));
            if (!back || !forward) {
                ADD_FAILURE() << "no Back or Forward button";
            } else if (QLatin1String(language) == QLatin1String("en")) {
                backLtr = back->grab().toImage();
                forwardLtr = forward->grab().toImage();
            } else {
                // Pixels that differ between two pictures of one size.
                auto differ = [](const QImage &a, const QImage &b) {
                    if (a.size() != b.size())
                        return qsizetype(a.width()) * a.height() + 1;
                    qsizetype count = 0;
                    for (int y = 0; y < a.height(); ++y)
                        for (int x = 0; x < a.width(); ++x)
                            count += a.pixel(x, y) != b.pixel(x, y);
                    return count;
                };
                // Back drawn as Forward is left to right, and the reverse.
                const QImage backShown = back->grab().toImage().convertToFormat(backLtr.format());
                const QImage forwardShown = forward->grab().toImage().convertToFormat(forwardLtr.format());
                EXPECT_LT(differ(backShown, forwardLtr), differ(backShown, backLtr)) << "Back points as left to right";
                EXPECT_LT(differ(forwardShown, backLtr), differ(forwardShown, forwardLtr))
                    << "Forward points as left to right";
            }
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QAbstractButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
            if (cancel)
                click(cancel);
            else
                dialog->reject();
        });
        watch.start(0);
        ASSERT_NO_FATAL_FAILURE(chooseLocalOpen());
        watch.stop();
        EXPECT_TRUE(looked) << "the dialog never listed the program";
        leave();
    }
    landing->setLanguage(QStringLiteral("en"));
}

TEST_F(CodingPageTest, PictureCoversTheAreaExactlyAtAPixelRatioOfOneAndAHalf)
{
    CodingView *page = open();
    const QSize area = page->contentArea()->size();
    QImage picture(area * 1.5, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // The last three device pixels in each direction are blue.
    for (int y = picture.height() - 3; y < picture.height(); ++y)
        for (int x = picture.width() - 3; x < picture.width(); ++x)
            picture.setPixelColor(x, y, Qt::blue);
    picture.setDevicePixelRatio(1.5);
    coding->overlayImage = picture;
    coding->overlayLeft = 45.0;
    coding->overlayTop = 180.0;
    coding->overlayWidth = area.width() * 1.5;
    coding->overlayHeight = area.height() * 1.5;
    coding->setIsMenuOpened(true);
    settle();
    ASSERT_TRUE(page->overlay()->isVisible());

    QImage shown(area * 1.5, QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(1.5);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    page->overlay()->render(&painter);
    painter.end();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(shown.width() - 4, shown.height() - 4), QColor(Qt::red));
    coding->setIsMenuOpened(false);
}

TEST_F(CodingPageTest, NoticesShowInTheLanguageAtThePageFootForTheirReadingTime)
{
    CodingView *page = open();
    landing->setLanguage("de");
    settle();
    coding->showMsg(QStringLiteral("The file could not be read"));
    settle();
    ASSERT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), QStringLiteral("Die Datei konnte nicht gelesen werden"));
    EXPECT_LE(page->messageBar()->width(), CodingView::kMessageWidth);
    EXPECT_EQ(page->messageBar()->geometry().bottom() + 1, page->height() - MessageBar::kBottom);
    // Placeholders are filled after the text is translated.
    coding->showMsg(QStringLiteral("%1_is_not_in_the_log."), {"3"});
    EXPECT_TRUE(page->messageBar()->text().contains(QStringLiteral("3"))) << page->messageBar()->text().toStdString();
    EXPECT_FALSE(page->messageBar()->text().contains(QStringLiteral("%"))) << page->messageBar()->text().toStdString();
    scheduler->advance(MessageBar::briefMs(page->messageBar()->text()));
    EXPECT_FALSE(page->messageBar()->isVisible());
    landing->setLanguage("en");
    settle();
}
