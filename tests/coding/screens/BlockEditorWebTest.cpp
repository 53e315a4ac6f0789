// The real block editor page in the real web view, under Xvfb: the page's
// functions as the coding page calls them.
#include "coding/screens/BlockEditor.h"
#include "coding/screens/BlockEditorHost.h"
#include "coding/screens/BlockEditorServer.h"
#include "coding/CodingPage.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace brenlow;

namespace {

constexpr int kTimeout = 60000;

// The evaluation's result, waited for.
QVariant evaluate(BlockEditorHost &host, const QString &script)
{
    bool done = false;
    QVariant result;
    host.evaluate(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kTimeout)) << script.toStdString();
    return result;
}

// Loads the page in a language and waits until its workspace is up.
void open(BlockEditorHost &host, const QString &language)
{
    QWidget *view = host.view();
    view->resize(900, 600);
    view->show();
    host.loadPage(language);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isLoaded(); }, kTimeout));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(host, QStringLiteral("window.isBlockEditorReady()")).toBool(); }, kTimeout));
}

// A loop that prints a text with quotes, a backslash followed by n and a
// "<", and a text with an apostrophe.
const QString kWorkspace = QStringLiteral(R"({"blocks":{"languageVersion":0,"blocks":[{"type":"controls_repeat_ext","x":20,"y":20,
"inputs":{"TIMES":{"shadow":{"type":"math_number","fields":{"NUM":3}}},
"DO":{"block":{"type":"text_print","inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"say \"hi\" \\n <done>"}}}},
"next":{"block":{"type":"text_print","inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"it's"}}}}}}}}}}]}})");

const QString kPython = QStringLiteral("for count in range(3):\n"
                                       "  print('say \"hi\" \\\\n <done>')\n"
                                       "  print(\"it's\")\n");

class BlockPage : public ::testing::Test {
protected:
    void SetUp() override { host = std::make_unique<BlockEditorHost>(QStringLiteral(BRENLOW_TEST_ASSETS)); }
    void TearDown() override { host.reset(); }
    std::unique_ptr<BlockEditorHost> host;
};

} // namespace

TEST_F(BlockPage, LoadsWorkspacesGivesTheirPythonAndTheUnitAsText)
{
    // Another program on the usual port: the page comes from a port of its own.
    QTcpServer other;
    other.listen(QHostAddress::LocalHost, BlockEditorServer::kPreferredPort);
    open(*host, QStringLiteral("en"));
    EXPECT_NE(host->server().port(), BlockEditorServer::kPreferredPort);
    EXPECT_FALSE(other.hasPendingConnections());
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    EXPECT_EQ(evaluate(*host, BlockEditor::readJsonFromHostScript(*argument)).toBool(), true);
    const QVariant code = evaluate(*host, BlockEditor::getCodeScript());
    ASSERT_EQ(code.typeId(), QMetaType::QString);
    EXPECT_EQ(code.toString(), kPython);

    // What the page gives back loads again into the same program.
    const QVariant saved = evaluate(*host, BlockEditor::sendJsonToHostScript());
    ASSERT_EQ(saved.typeId(), QMetaType::QString);
    evaluate(*host, QStringLiteral("Blockly.getMainWorkspace().clear()"));
    EXPECT_EQ(evaluate(*host, BlockEditor::getCodeScript()).toString(), QString());
    const auto again = CodingPage::workspaceArgument(saved.toString());
    ASSERT_TRUE(again);
    evaluate(*host, BlockEditor::readJsonFromHostScript(*again));
    EXPECT_EQ(evaluate(*host, BlockEditor::getCodeScript()).toString(), kPython);

    // Unit labels arrive as text, whatever they hold.
    for (const QString label : {QStringLiteral("°F"), QStringLiteral("°C"), QStringLiteral("\");alert(1);//")}) {
        evaluate(*host, BlockEditor::sendTempUnitScript(label));
        EXPECT_EQ(evaluate(*host, QStringLiteral("window.temperatureUnit()")).toString(), label);
    }
    // Everything came from the page's own server.
    EXPECT_TRUE(host->refused().isEmpty()) << host->refused().join(' ').toStdString();
}

TEST_F(BlockPage, ShowsTheLanguageOfItsAddressAndStaysOnItsOrigin)
{
    open(*host, QStringLiteral("ar"));
    EXPECT_EQ(evaluate(*host, QStringLiteral("document.documentElement.dir")).toString(), QStringLiteral("rtl"));
    EXPECT_EQ(evaluate(*host, QStringLiteral("Blockly.getMainWorkspace().RTL")).toBool(), true);

    // Without the coding state every loading acts: the same view in Thai.
    host->loadPage(QStringLiteral("th"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return evaluate(*host, QStringLiteral("(document.documentElement || {}).lang")).toString() == "th" &&
                   evaluate(*host, QStringLiteral("window.isBlockEditorReady()")).toBool();
        },
        kTimeout));
    EXPECT_EQ(evaluate(*host, QStringLiteral("document.documentElement.dir")).toString(), QStringLiteral("ltr"));
    EXPECT_EQ(evaluate(*host, QStringLiteral("Blockly.Msg['CONTROLS_IF_MSG_IF']")).toString(), QStringLiteral("ถ้า"));
    EXPECT_TRUE(host->refused().isEmpty()) << host->refused().join(' ').toStdString();

    // Nothing outside the origin is fetched, and no navigation leaves it.
    QTcpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost, 0));
    const QString other = QStringLiteral("http://127.0.0.1:%1").arg(elsewhere.serverPort());
    evaluate(*host, QStringLiteral("var i = new Image(); i.src = '%1/x.png'; document.body.appendChild(i); "
                                   "fetch('%1/y.js').catch(function () {}); 1").arg(other));
    evaluate(*host, QStringLiteral("window.location.href = '%1/other.html'; 1").arg(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->refused().isEmpty(); }, kTimeout));
    EXPECT_EQ(host->refused().filter(QStringLiteral("/other.html")).size(), 1);
    EXPECT_FALSE(elsewhere.hasPendingConnections());
    EXPECT_EQ(evaluate(*host, QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("th"));
}

int main(int argc, char **argv)
{
    // As the application does: before the QApplication.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web view's sandbox cannot start as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
