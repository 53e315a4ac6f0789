// The real block editor page in the real web view, under Xvfb: the page's
// functions as the coding page calls them.
#include "coding/screens/BlockEditor.h"
#include "coding/screens/BlockEditorHost.h"
#include "coding/screens/BlockEditorServer.h"
#include "coding/CodingController.h"
#include "coding/CodingPage.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "support/ProcessTree.h"
#include "support/QtPrinters.h"
#include "support/SelectedCases.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWebEngineView>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

using namespace brenlow;

namespace {

constexpr int kTimeout = 60000;

// The evaluation's result, waited for.
QVariant evaluate(BlockEditorHost &host, const QString &script)
{
    // Shared with the answer, which may come after the wait has ended.
    auto result = std::make_shared<std::optional<QVariant>>();
    host.evaluate(script, [result](const QVariant &value) { *result = value; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, kTimeout)) << script.toStdString();
    return result->value_or(QVariant());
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

// A few blocks of every category, a function and a variable among them.
const QString kSampleBlocks = QStringLiteral(R"({"blocks":{"languageVersion":0,"blocks":[
{"type":"controls_if","x":20,"y":20,"inputs":{"IF0":{"block":{"type":"logic_compare","inputs":{"A":{"block":{"type":"variables_get","fields":{"VAR":{"id":"v"}}}},"B":{"block":{"type":"math_number","fields":{"NUM":3}}}}}},"DO0":{"block":{"type":"controls_repeat_ext","inputs":{"TIMES":{"shadow":{"type":"math_number","fields":{"NUM":2}}},"DO":{"block":{"type":"text_print","inputs":{"TEXT":{"block":{"type":"text_count","inputs":{"SUB":{"shadow":{"type":"text","fields":{"TEXT":"a"}}},"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"banana"}}}}}}}}}}}}}},
{"type":"procedures_defreturn","x":20,"y":260,"fields":{"NAME":"twice"},"inputs":{"RETURN":{"block":{"type":"math_atan2","inputs":{"X":{"shadow":{"type":"math_number","fields":{"NUM":1}}},"Y":{"shadow":{"type":"math_number","fields":{"NUM":1}}}}}}}},
{"type":"lists_getIndex","x":20,"y":400,"inputs":{"VALUE":{"block":{"type":"lists_repeat","inputs":{"ITEM":{"block":{"type":"text_reverse","inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"ab"}}}}}},"NUM":{"shadow":{"type":"math_number","fields":{"NUM":5}}}}}}}}]},
"variables":[{"name":"x","id":"v"}]})");

// Every text the page shows in the toolbox, in each category's flyout, on
// the workspace and in the workspace's and a block's context menus, as JSON:
// {"categories": [...], "texts": [...]}.
const QString kVisibleTexts = QStringLiteral(R"((function () {
  var ws = Blockly.getMainWorkspace();
  var out = { categories: [], texts: [] };
  function collect(nodes) {
    nodes.forEach(function (n) { var t = (n.textContent || '').trim(); if (t) out.texts.push(t); });
  }
  document.querySelectorAll('.blocklyToolboxCategoryLabel').forEach(function (n) {
    out.categories.push(n.textContent.trim());
  });
  var toolbox = ws.getToolbox();
  toolbox.getToolboxItems().forEach(function (item) {
    if (!item.isSelectable()) return;
    toolbox.setSelectedItem(item);
    collect(document.querySelectorAll('.blocklyFlyout .blocklyText'));
  });
  toolbox.clearSelection();
  collect(ws.getCanvas().querySelectorAll('.blocklyText'));
  var menuEvent = new PointerEvent('contextmenu', { clientX: 400, clientY: 300, bubbles: true });
  [ws, ws.getTopBlocks(true)[0]].forEach(function (target) {
    target.showContextMenu(menuEvent);
    collect(document.querySelectorAll('.blocklyContextMenu .blocklyMenuItemContent'));
    Blockly.ContextMenu.hide();
  });
  return JSON.stringify(out);
})())");

// Message key → text of one of Blockly's message files.
QHash<QString, QString> blocklyMessages(const QString &path)
{
    QHash<QString, QString> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    static const QRegularExpression line(QStringLiteral(R"re(^Blockly\.Msg\["(\w+)"\] = (".*?");(\s*// untranslated)?\s*$)re"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(3).isEmpty())
            messages.insert(m.captured(1), QJsonDocument::fromJson("[" + m.captured(2).toUtf8() + "]").array().at(0).toString());
    }
    return messages;
}

// The messages that Blockly shows as words and that a language's own file
// leaves in English or lacks (names of keys and systems, links and
// colours read the same everywhere).
QStringList wordsToTranslate(const QHash<QString, QString> &english, const QHash<QString, QString> &own)
{
    static const QRegularExpression same(QStringLiteral(
        "_HELPURL$|_HUE$|^MATH_TRIG_|^(ALT_KEY|CHROME_OS|COMMAND_KEY|CONTROL_KEY|LINUX|MAC_OS|OPTION_KEY|WINDOWS)$"));
    static const QRegularExpression words(QStringLiteral("\\p{L}{2}"));
    QStringList keys;
    for (auto it = english.begin(); it != english.end(); ++it)
        if (!own.contains(it.key()) && !same.match(it.key()).hasMatch() && words.match(it.value()).hasMatch())
            keys.append(it.key());
    keys.sort();
    return keys;
}

QJsonObject languageFile(const QString &code)
{
    QFile file(QStringLiteral(BRENLOW_TEST_ASSETS "/i18n/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

class BlockPage : public ::testing::Test {
protected:
    void SetUp() override { host = std::make_unique<BlockEditorHost>(QStringLiteral(BRENLOW_TEST_ASSETS)); }
    void TearDown() override { host.reset(); }
    std::unique_ptr<BlockEditorHost> host;
};

} // namespace

TEST_F(BlockPage, LoadsWorkspacesGivesTheirPythonAndTheUnitAsText)
{
    // Another program on the port the server prefers: the page comes from a
    // port of its own. (The port is one this test holds, not the usual one,
    // which the tests beside it take and free as they run.)
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    host = std::make_unique<BlockEditorHost>(QStringLiteral(BRENLOW_TEST_ASSETS), other.serverPort());
    open(*host, QStringLiteral("en"));
    EXPECT_NE(host->server().port(), other.serverPort());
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
    for (const QString &label : {QStringLiteral("°F"), QStringLiteral("°C"), QStringLiteral("\");alert(1);//")}) {
        evaluate(*host, BlockEditor::sendTempUnitScript(label));
        EXPECT_EQ(evaluate(*host, QStringLiteral("window.temperatureUnit()")).toString(), label);
    }
    // Everything came from the page's own server.
    EXPECT_TRUE(host->refused().isEmpty()) << host->refused().join(' ').toStdString();
}

// Blocks taken from the toolbox, as a drag out of a category's flyout makes
// them: their inputs hold defaults, so a repeat runs ten times, not zero.
TEST_F(BlockPage, BlocksTakenFromTheToolboxComeWithDefaultInputs)
{
    open(*host, QStringLiteral("en"));
    const QString take = QStringLiteral(R"((function () {
  var ws = Blockly.getMainWorkspace();
  ws.clear();
  var toolbox = ws.getToolbox();
  var empty = [];
  var taken = 0;
  toolbox.getToolboxItems().forEach(function (item) {
    if (!item.isSelectable()) return;
    toolbox.setSelectedItem(item);
    var flyout = toolbox.getFlyout();
    flyout.getWorkspace().getTopBlocks(true).forEach(function (b) {
      if (['controls_repeat_ext', 'controls_for', 'math_arithmetic', 'text_print', 'text_count'].indexOf(b.type) < 0)
        return;
      var made = flyout.createBlock(b);
      taken += 1;
      made.inputList.forEach(function (input) {
        if (input.connection && input.connection.type === Blockly.INPUT_VALUE && !input.connection.targetBlock())
          empty.push(made.type + '.' + input.name);
      });
    });
  });
  toolbox.clearSelection();
  return JSON.stringify({ taken: taken, empty: empty });
})())");
    const QJsonObject result = QJsonDocument::fromJson(evaluate(*host, take).toString().toUtf8()).object();
    EXPECT_EQ(result.value("taken").toInt(), 5);
    EXPECT_TRUE(result.value("empty").toArray().isEmpty()) << QJsonDocument(result).toJson().constData();
    const QString code = evaluate(*host, BlockEditor::getCodeScript()).toString();
    EXPECT_TRUE(code.contains("for count in range(10):")) << code.toStdString();
    EXPECT_FALSE(code.contains("range(0)")) << code.toStdString();
}

TEST_F(BlockPage, AUnitSentWhileThePageLoadsReachesIt)
{
    // The coding page sends the unit as soon as it asks for the page.
    host->view()->resize(900, 600);
    host->view()->show();
    host->loadPage(QStringLiteral("en"));
    auto answer = std::make_shared<std::optional<QVariant>>();
    host->evaluate(BlockEditor::sendTempUnitScript(QStringLiteral("°F")));
    host->evaluate(QStringLiteral("typeof window.getCode"), [answer](const QVariant &value) { *answer = value; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, kTimeout));
    EXPECT_EQ(answer->value().toString(), QStringLiteral("function"));
    EXPECT_EQ(evaluate(*host, QStringLiteral("window.temperatureUnit()")).toString(), QStringLiteral("°F"));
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

// The languages in shares, each share its own case so that they run side by side.
constexpr int kLanguageShares = 4;
class BlockPageLanguages : public BlockPage, public ::testing::WithParamInterface<int> {};

TEST_P(BlockPageLanguages, EveryLanguageShowsItsOwnTextsAndNoRawMessage)
{
    // One view, reloaded in each language of the share.
    QWidget *view = host->view();
    view->resize(1000, 700);
    view->show();
    const QString assets = QStringLiteral(BRENLOW_TEST_ASSETS);
    const QHash<QString, QString> english = blocklyMessages(assets + QStringLiteral("/blockly/msg/en.js"));
    ASSERT_GT(english.size(), 300);
    const QJsonObject englishTexts = languageFile(QStringLiteral("en"));
    const QStringList categoryKeys = {"Logic", "Loops", "Math", "Text", "Lists", "Variables", "Functions"};
    const auto sample = CodingPage::workspaceArgument(kSampleBlocks);
    ASSERT_TRUE(sample);

    for (qsizetype index = GetParam(); index < MyApp::supportedLocales.size(); index += kLanguageShares) {
        const QString &code = MyApp::supportedLocales.at(index);
        SCOPED_TRACE(code.toStdString());
        host->loadPage(code);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return evaluate(*host, QStringLiteral("(document.documentElement || {}).lang")).toString() == code &&
                       evaluate(*host, QStringLiteral("!!window.isBlockEditorReady && window.isBlockEditorReady()")).toBool();
            },
            kTimeout));
        ASSERT_EQ(evaluate(*host, BlockEditor::readJsonFromHostScript(*sample)).toBool(), true);

        const QJsonObject texts = languageFile(code);
        const QJsonObject shown =
            QJsonDocument::fromJson(evaluate(*host, kVisibleTexts).toString().toUtf8()).object();
        QStringList categories;
        for (const QJsonValue &name : shown.value("categories").toArray())
            categories.append(name.toString());
        QStringList expected;
        for (const QString &key : categoryKeys) {
            EXPECT_TRUE(texts.contains(key)) << key.toStdString();
            expected.append(texts.value(key).toString(englishTexts.value(key).toString()));
        }
        EXPECT_EQ(categories, expected);
        EXPECT_EQ(evaluate(*host, QStringLiteral("document.title")).toString(), texts.value("Blocks").toString());

        QJsonArray visible = shown.value("texts").toArray();
        EXPECT_GT(visible.size(), 100);
        for (const QString &category : std::as_const(categories))
            visible.append(category);
        for (const QJsonValue &value : std::as_const(visible)) {
            const QString text = value.toString();
            EXPECT_FALSE(text.contains(QStringLiteral("BKY_")) || text.contains(QStringLiteral("%{")) ||
                         text.contains(QStringLiteral("undefined")) || QRegularExpression(QStringLiteral("^[A-Z]+(_[A-Z0-9]+)+$")).match(text).hasMatch())
                << "shows " << text.toStdString();
            // A key of ours in place of its text (unless both read alike).
            for (const QString &key : categoryKeys) {
                if (code != QLatin1String("en") && key != texts.value(key).toString()) {
                    EXPECT_NE(text, key) << "shows the key " << key.toStdString();
                }
            }
        }

        // Every message the language's own file leaves in English is completed
        // by our file, which the page loads last.
        if (code != QLatin1String("en")) {
            const QStringList lacking =
                wordsToTranslate(english, blocklyMessages(assets + QStringLiteral("/blockly/msg/") + code + QStringLiteral(".js")));
            const QHash<QString, QString> completed =
                blocklyMessages(assets + QStringLiteral("/blockly/msg/extra/") + code + QStringLiteral(".js"));
            EXPECT_GE(lacking.size(), 15);
            QStringList stillEnglish;
            for (const QString &key : lacking)
                if (!completed.contains(key) ||
                    evaluate(*host, QStringLiteral("Blockly.Msg['%1']").arg(key)).toString() != completed.value(key))
                    stillEnglish.append(key);
            EXPECT_TRUE(stillEnglish.isEmpty()) << stillEnglish.join(' ').toStdString();
            static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
            auto placeholders = [](const QString &text) {
                QStringList found;
                for (auto it = placeholder.globalMatch(text); it.hasNext();)
                    found.append(it.next().captured());
                found.sort();
                return found;
            };
            for (auto it = completed.begin(); it != completed.end(); ++it) {
                EXPECT_TRUE(english.contains(it.key())) << it.key().toStdString();
                EXPECT_EQ(placeholders(it.value()), placeholders(english.value(it.key()))) << it.key().toStdString();
            }
        }

        const bool rtl = code == QLatin1String("ar") || code == QLatin1String("he");
        EXPECT_EQ(evaluate(*host, QStringLiteral("document.documentElement.dir")).toString(),
                  rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
        EXPECT_EQ(evaluate(*host, QStringLiteral("Blockly.getMainWorkspace().RTL")).toBool(), rtl);
    }
    EXPECT_TRUE(host->refused().isEmpty()) << host->refused().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Share, BlockPageLanguages, ::testing::Range(0, kLanguageShares));

TEST_F(BlockPage, TextsALanguageLacksReadInEnglish)
{
    // The page and the language files: German without one key, no French file.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir from(QStringLiteral(BRENLOW_TEST_ASSETS));
    for (const QString &folder : {QStringLiteral("blockly"), QStringLiteral("i18n")}) {
        QDirIterator it(from.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = temp.filePath(from.relativeFilePath(file));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            ASSERT_TRUE(QFile::copy(file, copy));
        }
    }
    QJsonObject german = languageFile(QStringLiteral("de"));
    german.remove(QStringLiteral("Loops"));
    QFile de(temp.filePath(QStringLiteral("i18n/de.json")));
    ASSERT_TRUE(de.open(QIODevice::WriteOnly | QIODevice::Truncate));
    de.write(QJsonDocument(german).toJson());
    de.close();
    ASSERT_TRUE(QFile::remove(temp.filePath(QStringLiteral("i18n/fr.json"))));
    // An English text unlike its key tells the English text from the key.
    QJsonObject english = languageFile(QStringLiteral("en"));
    english.insert(QStringLiteral("Loops"), QStringLiteral("Repeats"));
    QFile en(temp.filePath(QStringLiteral("i18n/en.json")));
    ASSERT_TRUE(en.open(QIODevice::WriteOnly | QIODevice::Truncate));
    en.write(QJsonDocument(english).toJson());
    en.close();

    host = std::make_unique<BlockEditorHost>(temp.path());
    const QString categories = QStringLiteral(
        "Array.prototype.map.call(document.querySelectorAll('.blocklyToolboxCategoryLabel'),"
        " function (n) { return n.textContent; }).join(',')");
    open(*host, QStringLiteral("de"));
    EXPECT_EQ(evaluate(*host, categories).toString(),
              QStringLiteral("Logik,Repeats,Mathematik,Text,Listen,Variablen,Funktionen"));

    host->loadPage(QStringLiteral("fr"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return evaluate(*host, QStringLiteral("(document.documentElement || {}).lang")).toString() == "fr" &&
                   evaluate(*host, QStringLiteral("!!window.isBlockEditorReady && window.isBlockEditorReady()")).toBool();
        },
        kTimeout));
    EXPECT_EQ(evaluate(*host, categories).toString(), QStringLiteral("Logic,Repeats,Math,Text,Lists,Variables,Functions"));
    // Blockly's own messages stay French.
    EXPECT_EQ(evaluate(*host, QStringLiteral("Blockly.Msg['CONTROLS_IF_MSG_IF']")).toString(), QStringLiteral("si"));
    host.reset();
}

TEST_F(BlockPage, KeepsTheFirstLanguageUntilTheApplicationRestarts)
{
    Registry registry;
    auto &coding = Registry::create<CodingController>();
    open(*host, QStringLiteral("de"));
    EXPECT_TRUE(coding.isUrlLoaded);
    auto *view = qobject_cast<QWebEngineView *>(host->view());
    ASSERT_NE(view, nullptr);
    const QUrl first = view->url();
    EXPECT_EQ(QUrlQuery(first).queryItemValue("lang"), QStringLiteral("de"));

    // The coding page asks again after a change to Arabic: nothing reloads.
    host->loadPage(QStringLiteral("ar"));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->url(), first);
    EXPECT_EQ(evaluate(*host, QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("de"));
    EXPECT_EQ(evaluate(*host, QStringLiteral("document.querySelector('.blocklyToolboxCategoryLabel').textContent")).toString(),
              QStringLiteral("Logik"));
    host.reset();
}

TEST_F(BlockPage, ReleasedWhenTheCodingPageGoesItEndsItsProcessesAndComesBackWithTheKeptWorkspace)
{
    Registry registry;
    auto &coding = Registry::create<CodingController>();
    open(*host, QStringLiteral("de"));
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    evaluate(*host, BlockEditor::readJsonFromHostScript(*argument));
    EXPECT_FALSE(test::webRenderers(::getpid()).isEmpty());

    // Leaving: the workspace is asked for, then the page released at once;
    // the answer still arrives, and then the page and its renderer end.
    auto kept = std::make_shared<std::optional<QVariant>>();
    host->evaluate(BlockEditor::sendJsonToHostScript(), [kept](const QVariant &value) { *kept = value; });
    QPointer<QWidget> view = host->view();
    host->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->has_value(); }, kTimeout));
    ASSERT_EQ(kept->value().typeId(), QMetaType::QString);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull() && !host->hasView(); }, kTimeout));
    EXPECT_FALSE(coding.isPageRequested());
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::webRenderers(::getpid()).isEmpty(); },
                                kTimeout));

    // The next visit loads the page again, in the run's first language, and
    // the kept workspace gives back the same program.
    open(*host, QStringLiteral("fr"));
    EXPECT_TRUE(coding.isPageRequested());
    EXPECT_EQ(evaluate(*host, QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("de"));
    const auto again = CodingPage::workspaceArgument(kept->value().toString());
    ASSERT_TRUE(again);
    evaluate(*host, BlockEditor::readJsonFromHostScript(*again));
    EXPECT_EQ(evaluate(*host, BlockEditor::getCodeScript()).toString(), kPython);
    host.reset();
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
    return test::runSelectedCases();
}
