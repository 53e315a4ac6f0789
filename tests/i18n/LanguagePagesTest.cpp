// The real pages in every language: no text wider than its box, Arabic and
// Hebrew pages mirrored, no lookup that a language file fails to answer, and a
// language switch through the Configuration dialog that changes the header, the
// gauges page and the data-logging toolbar at once.

#include "ClippedText.h"
#include "support/UserInput.h"
#include "KeyScan.h"

#include "shell/ShellFixture.h"

#include "art/screens/ArtView.h"
#include "art/ArtController.h"
#include "art/screens/ArtFilesMenu.h"
#include "art/screens/DownloadArtModal.h"
#include "coding/screens/CodingFilesMenu.h"
#include "coding/screens/CodingHeaderBar.h"
#include "coding/screens/CodingView.h"
#include "composer/screens/ComposerFilesMenu.h"
#include "control/screens/ControlFilesMenu.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/NoticeBar.h"
#include "composer/screens/ComposerView.h"
#include "control/ControlFile.h"
#include "control/ControlView.h"
#include "control/screens/ControlPage.h"
#include "control/screens/ControlRowParts.h"
#include "control/screens/IfWidget.h"
#include "shell/widgets/Dropdowns.h"
#include "control/screens/ThenWidget.h"
#include "datalogging/screens/DataLoggingPage.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/SetupModal.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "sensing/SensingController.h"
#include "sensing/screens/GaugesScreen.h"
#include "sensing/screens/SensingPage.h"
#include "shell/configuration/ConfigurationDialog.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/ScriptFonts.h"
#include "settings/LanguageHelpers.h"
#include "support/QtPrinters.h"
#include "support/TextRecorder.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>

namespace brenlow::test {
namespace {

// The tests' own list of right-to-left codes. Another such language in MyApp::supportedLocales has
// to be added here too, or its pages would be expected left to right.
bool rtl(const QString &code) { return code == QLatin1String("ar") || code == QLatin1String("he"); }

// Starts the shell in English with four sensors and gathers the translation lookups that miss
// while a test runs. The helpers open pages and dialogs and call settle() afterwards, because the
// checks measure widgets that must already be laid out and carry their new texts.
class LanguagePages : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The language is set before the sensor data and the shell are made, so each test starts
        // with texts of one known language.
        landing->setLanguage(QStringLiteral("en"));
        const QList<qint64> ids = {54, 30, 21, 84};
        device->setSensorsId(ids);
        QList<SensorData> data;
        for (qint64 id : ids) {
            SensorData s = Sensors::getSensorData(id);
            s.value = 12;
            data.append(s);
        }
        device->replaceSensorsData(data);
        device->setOnlineSensorsIdList(ids);
        dataLogging->initLoggingData();
        startShell();
        settle();
        // Set after the shell has started and settled, so lookups during start-up are not
        // recorded. A miss reads like "de: Some_key (English shown)", and missKeys leads from that
        // line back to the bare key, which the source scan is asked about later.
        Registry::get<Translations>().setMissObserver([this](const QString &key, bool inEnglish) {
            const QString miss = Registry::get<Translations>().language() + QStringLiteral(": ") + key +
                                 (inEnglish ? QStringLiteral(" (English shown)") : QStringLiteral(" (key shown)"));
            misses.insert(miss);
            missKeys.insert(miss, key);
        });
    }

    void TearDown() override
    {
        // The observer goes first because it holds this and writes to misses and missKeys; it must
        // not be called once the fixture is being taken down.
        Registry::get<Translations>().setMissObserver({});
        SensingController::to().stopTimer();
        dataLogging->stopTimer();
        dataLogging->stopDataInformationTimer();
        ShellFixture::TearDown();
    }

    void settle()
    {
        // Work run by the scheduler can post events, and handling those can schedule more work, so
        // both are run three times in turn. Deferred deletions are sent by hand afterwards because
        // processEvents() does not deliver them here; without that, widgets given to deleteLater()
        // could still be found by the next search.
        for (int i = 0; i < 3; ++i) {
            scheduler->runDue();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void expectFits(QWidget *page, const QString &where)
    {
        // A failed ASSERT leaves only this helper and the calling test goes on. The place given in
        // where is therefore needed to tell which language and page a message belongs to.
        ASSERT_NE(page, nullptr) << where.toStdString();
        const QStringList clipped = clippedTexts(page);
        EXPECT_TRUE(clipped.isEmpty()) << where.toStdString() << ":\n  "
                                       << clipped.join(QStringLiteral("\n  ")).toStdString();
    }

    // Every text whole as measured, and as painted: no ellipsis, no letter cut
    // off, no label wrapped beside room for its one line.
    void expectWhole(QWidget *shown, const QString &where)
    {
        ASSERT_NE(shown, nullptr) << where.toStdString();
        const QStringList cut = clippedTexts(shown) + cutTexts(shown);
        EXPECT_TRUE(cut.isEmpty()) << where.toStdString() << ":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
    }

    std::unique_ptr<ConfigurationDialog> openConfiguration()
    {
        // The caller owns the dialog, and it closes when the pointer goes out of scope. Its fixed
        // size keeps the measured widths comparable between languages.
        auto dialog = std::make_unique<ConfigurationDialog>();
        dialog->resize(1400, 760);
        dialog->show();
        settle();
        return dialog;
    }

    // The language chosen by its name in the Configuration dialog, then Apply.
    void chooseLanguage(const char *name)
    {
        auto dialog = openConfiguration();
        auto *language = dialog->findChild<QComboBox *>(QStringLiteral("ConfigurationLanguage"));
        ASSERT_NE(language, nullptr);
        // Both the language box and the Apply button may lie outside the visible part of the rows,
        // where a click would not reach them, so each is scrolled into view before it is used.
        ASSERT_TRUE(wheelIntoView(language));
        ASSERT_TRUE(chooseItem(language, QString::fromUtf8(name)));
        settle();
        QWidget *apply = dialog->findChild<QWidget *>(QStringLiteral("ConfigurationApply"));
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(wheelIntoView(apply));
        click(apply);
        // Runs the delayed work that Apply starts while the dialog still exists; the dialog is
        // destroyed when this function returns.
        scheduler->advance(1000);
        settle();
    }

    SensingPage *openGauges()
    {
        auto *page = qobject_cast<SensingPage *>(shell->router().push(QStringLiteral("/Sensing")));
        settle();
        return page;
    }

    static GaugesScreen *gaugesOf(SensingPage *page)
    {
        // Accepts the null that openGauges() returns when the route gives another kind of page, so
        // one check of this result covers both the page and the screen in it.
        return page ? qobject_cast<GaugesScreen *>(page->displayPage()) : nullptr;
    }

    DataLoggingPage *openDataLogging()
    {
        auto *page = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
        settle();
        return page;
    }

    // A rule of two if rows joined by "Or" and then rows over every kind of
    // output, "Sound" and "Open" among them (keys that name other things too).
    // Gives the then rows as keys and values.
    QList<QStringList> fullRule()
    {
        // The rows below are listed by key, but the controller stores words of the current
        // language, so each key is translated before it is stored. Returning the keys lets a test
        // look up the same rows in another language.
        auto key = [](const char *k) { return translate(QString::fromLatin1(k)); };
        IfObject first;
        first.id = 1;
        first.chosenSensor = 51;
        first.chosenCondition = QStringLiteral(">");
        first.valueA = QStringLiteral("10");
        IfObject second;
        second.id = 2;
        second.chosenSensor = 21;
        second.chosenCondition = QStringLiteral("<");
        second.orAndStr = key("Or");
        second.valueA = QStringLiteral("55");
        control->setIfItems({first, second});
        const QList<QStringList> rows = {
            {"Display", "Animation_speed", "1", "5", "25"}, {"Servo_left", "Speed_sweep", "5", "10", "ff"},
            {"Sound", "Note", "5", "50"}, {"Servo_right", "Angle", "-90"}, {"Voltage_right", "On"}, {"Contact_left", "Open"}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The rule is expected to hold one then row already. Row 0 fills that one and the
            // other five are added, which gives six rows for six entries; last() is then the row
            // to fill.
            if (i > 0)
                control->addThenItem();
            ThenObject row = control->thenItems().last();
            row.chosenOutput = key(rows[i][0].toLatin1().constData());
            row.chosenCondition = key(rows[i][1].toLatin1().constData());
            control->editThenItem(row, true);
            // Columns 0 and 1 are keys, and plain values start at column 2. The Angle row sets
            // only value1 to -90, the Speed_sweep row sets 5, 10 and ff, and the "On" and "Open"
            // rows skip this loop. The values reach the controller with the second editThenItem().
            for (int v = 2; v < rows[i].size(); ++v)
                (v == 2 ? row.value1 : v == 3 ? row.value2 : row.value3) = rows[i][v];
            control->editThenItem(row);
        }
        settle();
        return rows;
    }

    // The layer of the pointed popup shown over the window.
    QWidget *popupLayer() const
    {
        // Gives the first visible match, so an earlier popup must be closed before the next one is
        // measured. With none shown the result is null, which expectFits() and expectWhole()
        // report as a failure.
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->isVisible() && w->objectName() == QLatin1String("CustomPointedPopup2"))
                return w;
        return nullptr;
    }

    // A set, since one missing key can be looked up many times while pages are built and changed.
    // GoogleTest makes a new fixture object for each test, so it starts empty.
    QSet<QString> misses;
    QHash<QString, QString> missKeys; // miss → its key
};

TEST_F(LanguagePages, EveryPageFitsItsTextsAndMirrorsInEveryLanguage)
{
    // One run goes through all languages on the same shell. Each pushed page is popped again, so
    // the next language starts from the landing page, and the misses of all rounds are judged
    // together after the loop.
    for (const QString &code : MyApp::supportedLocales) {
        SCOPED_TRACE(code.toStdString());
        landing->setLanguage(code);
        settle();
        const Qt::LayoutDirection direction = rtl(code) ? Qt::RightToLeft : Qt::LeftToRight;

        expectFits(root.get(), code + QStringLiteral(" landing"));
        EXPECT_EQ(shell->router().top()->layoutDirection(), direction);

        {
            // The inner block destroys the dialog before the gauges page is opened.
            auto dialog = openConfiguration();
            expectFits(dialog.get(), code + QStringLiteral(" Configuration dialog"));
            auto *panel = dialog->findChild<QWidget *>(QStringLiteral("ConfigurationRowsContent"));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->layoutDirection(), direction);
        }

        SensingPage *sensing = openGauges();
        ASSERT_NE(gaugesOf(sensing), nullptr);
        EXPECT_EQ(sensing->layoutDirection(), direction);
        expectFits(sensing, code + QStringLiteral(" gauges page"));
        GaugeDisplayWidget *card = gaugesOf(sensing)->cards().value(0);
        ASSERT_NE(card, nullptr);
        QWidget *settings = card->showDialog();
        settle();
        expectFits(settings, code + QStringLiteral(" gauge settings"));
        card->closeDialog();
        shell->router().pop();
        settle();

        DataLoggingPage *logging = openDataLogging();
        ASSERT_NE(logging, nullptr);
        EXPECT_EQ(logging->layoutDirection(), direction);
        expectFits(logging, code + QStringLiteral(" data-logging page"));
        shell->router().pop();
        settle();
    }
    // Keys that only the modes not yet checked look up (a mode's controller
    // follows the language too) wait for those modes' translations.
    const auto scanned = scanSources(sourceDir());
    QSet<QString> checkedLiterals;
    for (const QString &subsystem : checkedSubsystems())
        checkedLiterals.unite(scanned.value(subsystem).literals);
    QStringList missed;
    for (const QString &miss : std::as_const(misses)) {
        const QString key = missKeys.value(miss);
        // A miss is reported when its key is a literal of a checked subsystem, or when no scanned
        // source holds it at all, as with a key put together at run time. It is passed over only
        // when all its uses lie outside the checked subsystems. As checkedSubsystems() names each
        // entry of subsystemSources(), that leaves the files scanned as "other".
        if (checkedLiterals.contains(key) || !std::any_of(scanned.begin(), scanned.end(), [&key](const ScannedKeys &k) {
                return k.literals.contains(key);
            }))
            missed.append(miss);
    }
    // A QSet has no fixed order; sorting keeps the message the same from run to run and groups it
    // by language.
    missed.sort();
    EXPECT_TRUE(missed.isEmpty()) << "texts no language file answers:\n  "
                                  << missed.join(QStringLiteral("\n  ")).toStdString();
}

TEST_F(LanguagePages, SwitchingInTheConfigurationDialogChangesEveryTextAtOnce)
{
    // The landing page stays on top, as the Configuration dialog opens from
    // there; a data-logging page and a gauges page stand open beside it.
    auto loggingPage = std::make_unique<DataLoggingPage>();
    loggingPage->resize(1400, 760);
    loggingPage->show();
    auto sensingPage = std::make_unique<SensingPage>();
    sensingPage->resize(1400, 760);
    sensingPage->show();
    // Both pages are built in English before the first switch. The loop below thus tests that
    // living widgets take on new texts, not that new widgets are built with the right ones.
    settle();
    DataLoggingPage *logging = loggingPage.get();
    SensingPage *sensing = sensingPage.get();
    ASSERT_NE(gaugesOf(sensing), nullptr);

    // The expected texts are written out here instead of being read from the language files, so
    // the test does not rest on the loading it checks.
    struct Expected {
        const char *code;
        const char *name; // the display name of the language
        const char *configuration;
        const char *chooseSensor;
        const char *gauges;
        const char *light;
        const char *view; // the data-logging toolbar's display button
        const char *clear;
    };
    // The steps go from English to German, on to a mirrored language and back to the start. The
    // last step shows whether texts and direction also return, which a test ending in Arabic would
    // miss.
    const Expected steps[] = {
        {"de", "Deutsch", "Konfiguration", "Sensor wählen", "Anzeigen", "Licht", "Darstellung: Linie",
         "Löschen"},
        {"ar", "العربية", "الإعدادات", "اختر المستشعر", "المقاييس", "الضوء", "نوع العرض: خط", "مسح"},
        {"en", "English", "Configuration", "Choose sensor", "Gauges", "Light", "Display type: Line", "Clear"},
    };
    for (const Expected &step : steps) {
        SCOPED_TRACE(step.code);
        // An ASSERT inside chooseLanguage() ends only that helper. The wrapper stops the test as
        // well, so the checks below never run against the previous language.
        ASSERT_NO_FATAL_FAILURE(chooseLanguage(step.name));
        EXPECT_EQ(landing->language(), step.code);
        // The direction of the pages under the root view (mirrored in Arabic).
        EXPECT_EQ(root->layoutDirection(), rtl(step.code) ? Qt::RightToLeft : Qt::LeftToRight);

        // The landing page's header underneath.
        auto *configuration = home->findChild<QWidget *>(QStringLiteral("HeaderConfigurationButton"));
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->toolTip(), QString::fromUtf8(step.configuration));
        EXPECT_EQ(configuration->accessibleName(), QString::fromUtf8(step.configuration));

        // The gauges page: its cards, its display menu and the sensor names.
        GaugesScreen *gauges = gaugesOf(sensing);
        ASSERT_NE(gauges, nullptr);
        EXPECT_EQ(gauges->cards().value(0)->accessibleName(), QString::fromUtf8(step.chooseSensor));
        auto *display = sensing->findChild<QWidget *>(QStringLiteral("SensingDisplayButton"));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->accessibleName(), QString::fromUtf8(step.gauges));
        // sizeHint() follows the new text, so a button that kept the width of its former name
        // would fail here.
        EXPECT_GE(display->width(), display->sizeHint().width()) << "the button fits the new name";
        // Sensor names are kept in the device's data and not only in widgets, so the stored
        // records must be renamed too. The first record is id 54 from SetUp(), the light sensor.
        EXPECT_EQ(device->sensorsData().value(0).name, QString::fromUtf8(step.light));

        // The data-logging toolbar underneath.
        auto *view = logging->findChild<QWidget *>(QStringLiteral("ToolbarView"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->accessibleName(), QString::fromUtf8(step.view));
        auto *clear = logging->findChild<QWidget *>(QStringLiteral("ToolbarClear"));
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->toolTip(), QString::fromUtf8(step.clear));
    }
    sensingPage.reset();
    loggingPage.reset();
}

// The rate of a downloaded experiment, named in Arabic when it arrived, is
// still the set-up's chosen rate once Russian is in force: the field names it
// in Russian. With no rate known, the field's hint is shown whole.
TEST_F(LanguagePages, TheSetUpRateKeepsItsChoiceThroughALanguageSwitchAndItsHintIsWhole)
{
    ASSERT_NO_FATAL_FAILURE(chooseLanguage("العربية"));
    // The experiment as a download leaves it.
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("05")));
    device->setOnlineSamples(1000);
    // One row with a reading for each online sensor stands for the downloaded data.
    OnlineData row;
    for (qint64 id : device->onlineSensorsId()) {
        SensorData value = Sensors::getSensorData(id);
        value.value = 1;
        row.data.append(value);
    }
    device->addOnlineData(row);
    // The flag is set before the switch to Russian, so the language change meets a downloaded
    // experiment whose rate was still named in Arabic.
    dataLogging->setIsAfterDownload(true);
    ASSERT_NO_FATAL_FAILURE(chooseLanguage("Русский"));
    ASSERT_EQ(landing->language(), "ru");

    DataLoggingPage *page = openDataLogging();
    ASSERT_NE(page, nullptr);
    QWidget *setup = visibleNamed(page, QStringLiteral("SubToolbarSetup")).value(0);
    ASSERT_NE(setup, nullptr);
    click(setup);
    settle();
    auto *dialog = qobject_cast<SetupModal *>(page->setupDialog());
    ASSERT_NE(dialog, nullptr);
    Dropdown *rate = dialog->box()->rateDropdown();
    ASSERT_NE(rate, nullptr);
    // The first check ties the field to rate "05" as it is named now. The second gives the text
    // itself, so a rate still named in Arabic on both sides would not go unnoticed.
    EXPECT_EQ(rate->currentText(), CommonFunctions::getRate(QStringLiteral("05")).str);
    EXPECT_EQ(rate->currentText(), QString::fromUtf8("100/с"));
    EXPECT_EQ(dialog->box()->samplesDropdown()->currentText(), "1000");
    expectFits(dialog, QStringLiteral("the set-up dialog"));

    // No rate known: the hint, in the room the field gives its text.
    device->setOnlineRate(Rate());
    settle();
    // Fetched again after the rate changed, so the checks do not use a pointer from before the
    // change. Index -1 means that nothing is chosen, and that is when a combo box paints its
    // placeholder.
    rate = dialog->box()->rateDropdown();
    ASSERT_EQ(rate->currentIndex(), -1);
    ASSERT_EQ(rate->placeholderText(), QString::fromUtf8("Выберите частоту"));
    QStyleOptionComboBox option;
    option.initFrom(rate);
    // The edit field is what the style leaves after the frame and the arrow, so the box's full
    // width would promise too much room. The check keeps 2 pixels spare: with a field of 100, the
    // hint may be at most 98 wide.
    const int room = rate->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, rate).width();
    EXPECT_LE(QFontMetrics(rate->font()).horizontalAdvance(rate->placeholderText()), room - 2)
        << "font " << rate->font().pixelSize() << " px";
}

// The language files' own texts, read apart from the running translations.
QHash<QString, QString> fileTexts(const QString &code)
{
    // The ok flag is not asked for. A file that cannot be read gives an empty hash, each lookup
    // then gives an empty text, and the comparisons with the shown texts fail.
    QHash<QString, QString> out;
    for (const auto &[key, text] : readLanguageFile(QDir(assetsDir()).filePath(QStringLiteral("i18n/") + code + ".json")))
        out.insert(key, text);
    return out;
}

QStringList comboItems(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

TEST_F(LanguagePages, AFullControlRuleAndTheModePagesFollowEachLanguageChange)
{
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    device->setMainMode(QStringLiteral("00"));
    auto *page = qobject_cast<ControlPage *>(shell->router().push(QStringLiteral("/Control")));
    ASSERT_NE(page, nullptr);
    settle();

    // The rule is entered once, in English. After this only the language changes, so any
    // difference found in the loop comes from the switch.
    const QList<QStringList> rows = fullRule();
    settle();

    // What Play sends and what a save writes, in the language of the moment.
    auto wire = [&] {
        // The first takeWritten() drops what earlier steps sent, so the second returns only what
        // Play wrote. Cancelling the upload wait and closing the notice lets the next call press
        // Play from the same state. The two payloads are added so that conditions and outputs are
        // compared as well, with fixed words in place of a payload that is absent.
        takeWritten(usb);
        click(page->playButton());
        settle();
        QStringList sent = takeWritten(usb);
        control->uploadWait.cancel();
        control->closeNotice();
        sent.append(ControlView::conditionsPayload().value_or(QStringLiteral("no conditions")));
        sent.append(ControlView::outputsPayload().value_or(QStringLiteral("no outputs")));
        return sent;
    };
    // EXPECT is used here because ASSERT returns without a value, which a lambda returning the
    // bytes cannot do. A file that was not saved gives empty bytes, and the check on the English
    // file or the comparison in the loop reports it.
    auto saved = [&](const QString &name) {
        const QString path = temp.filePath(name + QStringLiteral(".json"));
        EXPECT_TRUE(ControlFile::saveToPath(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QStringList englishWire = wire();
    ASSERT_FALSE(englishWire.isEmpty());
    // Later rounds only compare with this result, and two equally empty results would compare
    // equal. The English one must therefore be shown to hold real conditions and outputs first.
    EXPECT_FALSE(englishWire.contains(QStringLiteral("no outputs")));
    EXPECT_FALSE(englishWire.contains(QStringLiteral("no conditions")));
    const QByteArray englishFile = saved(QStringLiteral("en"));
    ASSERT_FALSE(englishFile.isEmpty());

    // The other mode pages stand open beside it.
    auto art = std::make_unique<ArtView>();
    auto composer = std::make_unique<ComposerView>();
    auto header = std::make_unique<CodingHeaderBar>(CodingHeaderBar::Actions{});
    // The casts give the list one element type; without them the three different pointer types
    // could not be deduced as one list.
    for (QWidget *w : {static_cast<QWidget *>(art.get()), static_cast<QWidget *>(composer.get()),
                       static_cast<QWidget *>(header.get())}) {
        w->resize(1400, 760);
        w->show();
    }
    settle();
    struct Named {
        QWidget *root;
        const char *object;
        const char *key;
    };
    // Pairs a widget's object name, which stays the same in every language, with the key whose
    // text it must carry as its accessible name.
    const Named named[] = {
        {art.get(), "ArtUpload", "Upload"},     {art.get(), "ArtFiles", "Files"},
        {composer.get(), "ComposerMenu", "Files"}, {composer.get(), "ComposerPlay", "Play"},
        {header.get(), "CodingUpload", "Upload"}, {header.get(), "CodingFiles", "Files"},
    };

    // English comes last, so the rule must also find its way back from Arabic to the words it
    // started with.
    for (const char *code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(QString::fromLatin1(code));
        settle();
        const QHash<QString, QString> texts = fileTexts(QString::fromLatin1(code));
        auto text = [&texts](const QString &k) { return texts.value(k); };

        // The rows and their drop-downs in the new language.
        ASSERT_EQ(page->thenWidgets().size(), rows.size());
        // The stored rule and the two drop-downs of a row each hold the words on their own, so
        // each is compared. A switch that renames only the widgets, or only the stored rule, fails
        // here.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            ThenWidget *row = page->thenWidgets()[i];
            EXPECT_EQ(control->thenItems()[i].chosenOutput, text(rows[i][0])) << i;
            EXPECT_EQ(control->thenItems()[i].chosenCondition, text(rows[i][1])) << i;
            EXPECT_EQ(row->outputDropdown()->selected().toString(), text(rows[i][0])) << i;
            ASSERT_NE(row->conditionDropdown(), nullptr);
            EXPECT_EQ(row->conditionDropdown()->currentText(), text(rows[i][1])) << i;
            // The condition list is that of the output, every name in the new language.
            QStringList expected;
            // Collects the known conditions whose new text the drop-down offers. An item left in
            // the former language matches none of them: with four items and one of them stale,
            // expected holds three and the sizes differ.
            for (const QString &k : ControlController::conditionKeys())
                if (comboItems(row->conditionDropdown()).contains(text(k)))
                    expected.append(text(k));
            EXPECT_EQ(comboItems(row->conditionDropdown()).size(), expected.size())
                << comboItems(row->conditionDropdown()).join(", ").toStdString();
        }
        ASSERT_EQ(page->ifWidgets().size(), 2);
        ASSERT_NE(page->ifWidgets()[1]->orAndButton(), nullptr);
        EXPECT_EQ(page->ifWidgets()[1]->orAndButton()->text(), text("Or"));
        EXPECT_EQ(control->ifItems()[1].orAndStr, text("Or"));
        // The outputs on offer may depend on the row, so each is only required to be the text of
        // some output key in the language now in force.
        for (const QVariant &offered : page->thenWidgets()[0]->outputDropdown()->offered())
            EXPECT_TRUE(std::any_of(ControlController::outputKeys().begin(), ControlController::outputKeys().end(),
                                    [&](const QString &k) { return text(k) == offered.toString(); }))
                << offered.toString().toStdString();

        // The same frames and the same file.
        EXPECT_EQ(wire(), englishWire);
        // The file keeps the joining word as shown, as the format has it.
        QString file = QString::fromUtf8(saved(QString::fromLatin1(code)));
        // Only the joining word is turned back into English, so any other translated word in the
        // file still breaks the comparison. The search text has no blank after the colon and so
        // relies on compact JSON. In the English round this changes nothing.
        file.replace(QStringLiteral("\"orAndStr\":\"") + text("Or") + QLatin1Char('"'), QStringLiteral("\"orAndStr\":\"Or\""));
        EXPECT_EQ(file, QString::fromUtf8(englishFile));

        // The Art and Composer screens and the coding header at once.
        for (const Named &n : named) {
            auto *w = n.root->findChild<QWidget *>(QString::fromLatin1(n.object));
            ASSERT_NE(w, nullptr) << n.object;
            EXPECT_EQ(w->accessibleName(), text(QString::fromLatin1(n.key))) << n.object;
        }
    }
}

TEST_F(LanguagePages, EveryModePageFitsItsTextsInEveryLanguage)
{
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    device->setMainMode(QStringLiteral("00"));
    // Entered once in English and carried through all languages, so the Control page always has if
    // and then rows to measure.
    fullRule();
    // Looks the bar up anew at each call, since notices come and go during the loop. When there is
    // none, the null is reported by expectFits().
    auto bar = [this] { return static_cast<QWidget *>(root->findChild<NoticeBar *>()); };
    for (const QString &code : MyApp::supportedLocales) {
        SCOPED_TRACE(code.toStdString());
        landing->setLanguage(code);
        settle();

        // This local name hides the fixture's controller of the same name. That is why the
        // controller is reached through ControlController::to() further down.
        auto *control = qobject_cast<ControlPage *>(shell->router().push(QStringLiteral("/Control")));
        ASSERT_NE(control, nullptr);
        settle();
        expectFits(control, code + QStringLiteral(" Control page"));
        ASSERT_EQ(control->ifWidgets().size(), 2);
        // The second if row is the one that fullRule() joined with "Or", so its popup is the one
        // opened. Each popup is dismissed and settled before the next opens, so no two lie over
        // each other while measured.
        control->ifWidgets()[1]->openOrAndPopup();
        settle();
        expectFits(control->ifWidgets()[1]->openPopup()->layer(), code + QStringLiteral(" Or/And popup"));
        control->ifWidgets()[1]->openPopup()->dismiss();
        settle();
        control->ifWidgets()[0]->openOperatorPopup();
        settle();
        ASSERT_NE(control->ifWidgets()[0]->openPopup(), nullptr);
        expectFits(control->ifWidgets()[0]->openPopup()->layer(), code + QStringLiteral(" operator popup"));
        control->ifWidgets()[0]->openPopup()->dismiss();
        settle();
        // Row 1 of fullRule() is Servo_left with Speed_sweep, whose third value is the direction
        // "ff".
        ThenWidget *servo = control->thenWidgets().value(1);
        ASSERT_NE(servo, nullptr);
        servo->openDirectionPopup();
        settle();
        ASSERT_NE(servo->openPopup(), nullptr);
        expectFits(servo->openPopup()->layer(), code + QStringLiteral(" direction popup"));
        servo->openPopup()->dismiss();
        settle();
        control->openFilesMenu();
        settle();
        expectFits(popupLayer(), code + QStringLiteral(" Control Files menu"));
        control->filesMenu()->close();
        settle();
        // The notices: a message, the stop question and the restart notice.
        ::brenlow::ControlController::to().showMsg(QStringLiteral("Error"), QStringLiteral("The conditions are not valid"));
        settle();
        expectFits(bar(), code + QStringLiteral(" message notice"));
        // Mode 02 is in force only for the stop notice. It goes back to 00 straight after, or the
        // restart notice and the next language would start from another state.
        device->setMainMode(QStringLiteral("02"));
        ::brenlow::ControlController::to().showStopMsg();
        settle();
        expectFits(bar(), code + QStringLiteral(" stop notice"));
        device->setMainMode(QStringLiteral("00"));
        ::brenlow::ControlController::to().showPythonConnectMsg();
        settle();
        expectFits(bar(), code + QStringLiteral(" restart notice"));
        ::brenlow::ControlController::to().closeNotice();
        shell->router().pop();
        settle();

        auto *art = qobject_cast<ArtView *>(shell->router().push(QStringLiteral("/Art")));
        ASSERT_NE(art, nullptr);
        settle();
        expectFits(art, code + QStringLiteral(" Art screen"));
        // The dialog is opened through the controller's flag and must be closed through it too,
        // before the Files menu is measured.
        ArtController::to().setIsShowDownloadArtModal(true);
        settle();
        expectFits(art->downloadModal(), code + QStringLiteral(" device animations dialog"));
        ArtController::to().setIsShowDownloadArtModal(false);
        settle();
        art->openFilesMenu();
        settle();
        expectFits(popupLayer(), code + QStringLiteral(" Art Files menu"));
        art->filesMenu()->close();
        settle();
        shell->router().pop();
        settle();

        auto *composer = qobject_cast<ComposerView *>(shell->router().push(QStringLiteral("/ComposerView")));
        ASSERT_NE(composer, nullptr);
        settle();
        expectFits(composer, code + QStringLiteral(" Composer screen"));
        composer->openFilesMenu();
        settle();
        expectFits(popupLayer(), code + QStringLiteral(" Composer Files menu"));
        composer->filesMenu()->close();
        settle();
        shell->router().pop();
        settle();

        auto *coding = qobject_cast<CodingView *>(shell->router().push(QStringLiteral("/CodingView")));
        ASSERT_NE(coding, nullptr);
        settle();
        // Only the header bar is measured on this page, while the Control, Art and Composer pages
        // are measured whole.
        expectFits(coding->findChild<CodingHeaderBar *>(), code + QStringLiteral(" coding header"));
        coding->openFilesMenu();
        settle();
        expectFits(popupLayer(), code + QStringLiteral(" coding Files menu"));
        coding->filesMenu()->close();
        settle();
        shell->router().pop();
        settle();
    }
}

// The data-logging page's dialogs, each opened by the clicks that open it, in
// one language and one window size: every label and button shows its whole
// text (a label wraps or its dialog grows, no word is cut).
class LanguageDialogs : public LanguagePages, public ::testing::WithParamInterface<std::tuple<QString, QSize>> {
protected:
    // A click on the first shown control of that name, at a fraction of its
    // width (the plot) or at its centre, then the short waits it starts (a
    // press on the plot places its annotation after 400 ms).
    void clickShown(const QString &name, double atWidth = -1)
    {
        // A negative atWidth asks for the centre. A fraction sets the place along the width at
        // half height: 0.3 on a plot 1000 pixels wide clicks at x = 300.
        QWidget *w = visibleNamed(nullptr, name).value(0);
        ASSERT_NE(w, nullptr) << "no shown " << name.toStdString() << " to click";
        if (atWidth < 0)
            click(w);
        else
            click(w, QPoint(int(w->width() * atWidth), w->height() / 2));
        // Five steps of 120 ms make 600 ms, which is past the 400 ms a press on the plot needs.
        // Events are handled between the steps, so work started in one step can still fall due in
        // a later one.
        for (int i = 0; i < 5; ++i) {
            scheduler->advance(120);
            QCoreApplication::processEvents();
        }
    }
};

TEST_P(LanguageDialogs, EveryDataLoggingDialogShowsItsTextsWhole)
{
    const auto &[code, window] = GetParam();
    // An idle device with a recorded run on the page.
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    device->setMainMode(QStringLiteral("00"));
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    device->setOnlineSamples(100);
    // Sixty samples whose values run from 20 to 26 and start again every seven rows; row 8, for
    // example, holds 21. The loop takes each reading by copy, so the device's current values stay
    // as they are.
    for (int i = 0; i < 60; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        for (SensorData reading : device->sensorsData()) {
            reading.value = 20 + i % 7;
            row.data.append(reading);
        }
        device->addOnlineData(row);
    }
    // The box lists languages by display name, so the code is turned into that name first. The
    // temporary bytes live until the call has returned, which is as long as chooseLanguage() needs
    // the pointer.
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(Helpers::getLanguageByLanguageCode(code).toUtf8().constData()));
    ASSERT_EQ(landing->language(), code);
    // Resized before the page is opened, so the page is laid out for this window size from the
    // start.
    root->resize(window);
    ASSERT_NE(openDataLogging(), nullptr);

    struct Step {
        const char *control;
        double atWidth = -1;
    };
    // The clicks that open a dialog and the dialogs then shown (each closed
    // by Escape, the one on top first); the tools' modes stay on from one case
    // to the next, as after the user's own clicks.
    const struct {
        // The cases share one page and must keep their order. The last one, for instance, clicks
        // the value axis of the column chart that the case before it brought up with DisplayBars.
        QList<Step> clicks;
        QStringList shown;
    } cases[] = {
        {{{"ToolbarView"}}, {"DisplayPopup"}},
        {{{"SplineTitleBar"}}, {"TitleModal"}},
        {{{"SplineValueAxisZone"}}, {"RangeLineModal"}},
        {{{"ToolbarAverage"}}, {"AverageDataModal"}},
        {{{"ToolbarStatistics"}}, {"StatisticsContent"}},
        {{{"SubToolbarSetup"}}, {"SetupModal"}},
        {{{"GraphSettingsButton"}, {"LegendColor30"}}, {"LegendColorPopup", "LegendModal"}},
        {{{"ToolbarMarkers"}, {"SplinePlot", 0.3}, {"SplinePlot", 0.6}, {"MarkerPill"}}, {"MarkerModal"}},
        {{{"ToolbarRegression"}, {"RegressionLabel"}}, {"RegressionModal"}},
        {{{"ToolbarMarkers"}, {"ToolbarAnnotation"}, {"SplinePlot", 0.45}}, {"NoteAnnotationsModal"}},
        // The column chart's sensor list and range dialog.
        {{{"ToolbarView"}, {"DisplayBars"}, {"BarDisplaySensor"}}, {"BarSensorPopup"}},
        {{{"BarChartYAxisArea"}}, {"RangeBarModal"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.join(QLatin1Char(' ')).toStdString());
        for (const Step &step : c.clicks)
            ASSERT_NO_FATAL_FAILURE(clickShown(QString::fromLatin1(step.control), step.atWidth));
        for (const QString &name : c.shown) {
            QWidget *dialog = visibleNamed(nullptr, name).value(0);
            ASSERT_NE(dialog, nullptr) << name.toStdString() << " did not open";
            expectWhole(dialog, code + QLatin1Char(' ') + name);
        }
        // The smoothing window's name reads on one line beside its stepper.
        if (QWidget *label = visibleNamed(nullptr, QStringLiteral("AverageWindowLabel")).value(0)) {
            // Runs on one line share their height once it is rounded: 19.8 and 20.1 both give 20.
            // One entry in the set therefore means one line, however many runs the text was drawn
            // in.
            QSet<int> lines;
            for (const TextRecorder::Run &run : TextRecorder::textsOf(label, {}))
                lines.insert(qRound(run.at.y()));
            EXPECT_EQ(lines.size(), 1) << code.toStdString() << ": the window's name is drawn on " << lines.size()
                                       << " lines";
        }
        // One press for each name in shown. In the legend case the first closes the colour popup
        // and the second the dialog beneath it.
        for (qsizetype i = 0; i < c.shown.size(); ++i) {
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
        // A dialog left open could take the clicks of the next case, so the test stops here
        // instead of reporting failures that follow from it.
        for (const QString &name : c.shown)
            ASSERT_TRUE(visibleNamed(nullptr, name).isEmpty()) << name.toStdString() << " stayed open";
    }
}

// Gives one test for each language and window size, with names such as de_1400. GoogleTest needs
// unique names of letters, digits and underscores, so a further size must differ in width, or the
// height must go into the name as well.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageDialogs,
                         ::testing::Combine(::testing::ValuesIn(MyApp::supportedLocales),
                                            ::testing::Values(QSize(1400, 760), QSize(1100, 700))),
                         [](const auto &info) {
                             return std::get<0>(info.param).toStdString() + "_" +
                                    std::to_string(std::get<1>(info.param).width());
                         });

// Each mode's Files menu, opened by a click on its Files button, in one
// language and one window size: every heading and entry shows its whole text.
class LanguageMenus : public LanguagePages, public ::testing::WithParamInterface<std::tuple<QString, QSize>> {};

TEST_P(LanguageMenus, EveryFilesMenuShowsItsEntriesWhole)
{
    const auto &[code, window] = GetParam();
    // A connected, idle device: every entry that needs one is offered.
    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    device->setMainMode(QStringLiteral("00"));
    // Set directly and not through the Configuration dialog: the subject here is the menus, and
    // the switch itself is tested elsewhere.
    landing->setLanguage(code);
    root->resize(window);
    settle();
    const struct {
        const char *route, *button, *menu;
    } modes[] = {
        {"/DataLoggingView", "ToolbarFiles", "FilesMenu"}, {"/Control", "ControlFiles", "ControlFilesMenu"},
        {"/Art", "ArtFiles", "ArtFilesMenu"},              {"/ComposerView", "ComposerMenu", "ComposerFilesMenu"},
        {"/CodingView", "CodingFiles", "CodingFilesMenu"},
    };
    // Each round pushes a page, opens its menu, measures it, closes it by Escape and pops the
    // page. popupLayer() takes the first visible popup, so a menu left open could be measured in
    // place of the next; the check after Escape rules that out.
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.menu);
        ASSERT_NE(shell->router().push(QString::fromLatin1(mode.route)), nullptr);
        settle();
        QWidget *button = visibleNamed(nullptr, QString::fromLatin1(mode.button)).value(0);
        ASSERT_NE(button, nullptr) << "no shown " << mode.button;
        click(button);
        settle();
        ASSERT_FALSE(visibleNamed(nullptr, QString::fromLatin1(mode.menu)).isEmpty()) << mode.menu << " did not open";
        // What is measured is the layer around the menu. The check before it, by the menu's own
        // name, makes sure that the layer belongs to the right menu.
        expectWhole(popupLayer(), code + QLatin1Char(' ') + QString::fromLatin1(mode.menu));
        pressKey(root.get(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(visibleNamed(nullptr, QString::fromLatin1(mode.menu)).isEmpty()) << mode.menu << " stayed open";
        shell->router().pop();
        settle();
    }
}

// Named as the dialog tests are, by code and width, so the same rule on distinct widths holds.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageMenus,
                         ::testing::Combine(::testing::ValuesIn(MyApp::supportedLocales),
                                            ::testing::Values(QSize(1400, 760), QSize(1100, 700))),
                         [](const auto &info) {
                             return std::get<0>(info.param).toStdString() + "_" +
                                    std::to_string(std::get<1>(info.param).width());
                         });

TEST_F(LanguagePages, EveryTextOfEveryLanguageHasGlyphsInTheApplicationFont)
{
    const QFont font = QGuiApplication::font();
    // QRawFont answers for a single font, without the fallback Qt applies when it draws text. Each
    // family of the application font is therefore asked on its own, and a glyph found only in some
    // other installed font does not count.
    QList<QRawFont> fonts;
    for (const QString &family : font.families()) {
        QFont f(font);
        f.setFamily(family);
        fonts.append(QRawFont::fromFont(f));
    }
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &code : MyApp::supportedLocales) {
        const auto file = Translations::loadFile(QDir(assetsDir()).filePath(QStringLiteral("i18n/") + code + ".json"));
        QSet<uint> lacking;
        // toUcs4() joins surrogate pairs, so a character beyond 16 bits is looked up whole and not
        // as two halves. Blanks and format characters, such as the right-to-left mark, are passed
        // over because they have no shape to draw. The set names each lacking character once.
        for (const QString &text : file)
            for (const uint ch : text.toUcs4())
                if (!QChar::isSpace(ch) && QChar::category(ch) != QChar::Other_Format &&
                    std::none_of(fonts.begin(), fonts.end(), [ch](const QRawFont &f) { return f.supportsCharacter(ch); }))
                    lacking.insert(ch);
        QStringList shown;
        for (uint ch : lacking)
            shown.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1));
        EXPECT_TRUE(lacking.isEmpty()) << code.toStdString() << " has no glyph for "
                                       << shown.join(QLatin1Char(' ')).toStdString();
    }
}

// Puts six widgets on a page, three of which must be reported, in the order they were created: a
// label and a button that are too narrow, and a label with a button over it.
TEST(ClippedText, FindsTextsWiderThanTheirBoxes)
{
    uiApp();
    QWidget page;
    auto *fits = new QLabel(QStringLiteral("Licht"), &page);
    fits->setObjectName(QStringLiteral("Fits"));
    fits->resize(fits->sizeHint());
    auto *narrow = new QLabel(QStringLiteral("Einstellungen übernehmen"), &page);
    narrow->setObjectName(QStringLiteral("Narrow"));
    narrow->setFixedWidth(40);
    narrow->move(0, 40);
    auto *button = new QPushButton(QStringLiteral("Änderungen übernehmen"), &page);
    button->setObjectName(QStringLiteral("Button"));
    button->setFixedWidth(50);
    button->move(0, 80);
    auto *under = new QLabel(QStringLiteral("Darunter"), &page);
    under->setObjectName(QStringLiteral("Under"));
    under->setGeometry(0, 120, 100, 20);
    auto *over = new QPushButton(QStringLiteral("Oben"), &page);
    // The label spans x 0 to 100 and y 120 to 140. This button starts at x 50 and y 115 and is 30
    // high, so it lies over the label's right half; it is created later and is therefore stacked
    // above.
    over->setGeometry(50, 115, 100, 30);
    auto *hidden = new QLabel(QStringLiteral("Unsichtbar und viel zu lang"), &page);
    // Far too narrow, but hidden. An explicit hide() outlasts the showing of the page, so this
    // label must not appear in the result.
    hidden->setFixedWidth(10);
    hidden->hide();
    page.show();
    const QStringList clipped = clippedTexts(&page);
    ASSERT_EQ(clipped.size(), 3) << clipped.join(';').toStdString();
    EXPECT_TRUE(clipped[0].startsWith("Narrow 'Einstellungen")) << clipped[0].toStdString();
    EXPECT_TRUE(clipped[1].startsWith("Button '")) << clipped[1].toStdString();
    EXPECT_EQ(clipped[2], "Under 'Darunter' is covered by QPushButton");
}

// A widget that paints its text itself, into the box given (clipped to it), or
// elided to that box's width.
class PaintedText : public QWidget {
public:
    PaintedText(QString text, int box, bool elide, QWidget *parent)
        : QWidget(parent), m_text(std::move(text)), m_box(box), m_elide(elide)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The box starts at the left edge and can be narrower than the widget. The widget's own
        // size then says nothing about the cut, which shows only in what is painted.
        const QRect box(0, 0, m_box, height());
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                   m_elide ? fontMetrics().elidedText(m_text, Qt::ElideRight, m_box) : m_text);
    }

private:
    QString m_text;
    int m_box;
    bool m_elide;
};

TEST(ClippedText, FindsTextsCutInTheirPainting)
{
    uiApp();
    QWidget page;
    page.resize(600, 400);
    auto *column = new QVBoxLayout(&page);
    auto *whole = new QLabel(QStringLiteral("Licht"), &page);
    whole->setObjectName(QStringLiteral("Whole"));
    column->addWidget(whole);
    // A word longer than its label, aligned to the end: its first letters go.
    auto *narrow = new QLabel(QStringLiteral("Glättungsfenster:"), &page);
    narrow->setObjectName(QStringLiteral("FirstLetterCut"));
    narrow->setWordWrap(true);
    narrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Twelve pixels too narrow for a single word, which word wrap cannot break at a blank. Aligned
    // right, the surplus runs out on the left, so the expected message gives a negative x.
    narrow->setFixedWidth(QFontMetrics(narrow->font()).horizontalAdvance(narrow->text()) - 12);
    column->addWidget(narrow);
    const QString download = QStringLiteral("Von Velmora herunterladen");
    // Measured in the page's font, which the painted widgets inherit. Boxes of needed - 6, needed
    // - 20 and needed + 4 then give a cut last letter, an ellipsis and a whole text, whatever font
    // is in force.
    const int needed = QFontMetrics(page.font()).horizontalAdvance(download);
    auto *clippedRow = new PaintedText(download, needed - 6, false, &page);
    clippedRow->setObjectName(QStringLiteral("LastLetterCut"));
    column->addWidget(clippedRow);
    auto *elided = new PaintedText(download, needed - 20, true, &page);
    elided->setObjectName(QStringLiteral("Elided"));
    column->addWidget(elided);
    auto *fits = new PaintedText(download, needed + 4, false, &page);
    fits->setObjectName(QStringLiteral("PaintedWhole"));
    column->addWidget(fits);
    // A label on two lines beside a stretch that leaves it room for one.
    auto *row = new QHBoxLayout;
    auto *wrapped = new QLabel(QStringLiteral("Average window:"), &page);
    wrapped->setObjectName(QStringLiteral("Wrapped"));
    wrapped->setWordWrap(true);
    // Wide enough for "Average" and no more, so the second word moves to a new line although the
    // stretch beside the label has room for both.
    wrapped->setFixedWidth(QFontMetrics(wrapped->font()).horizontalAdvance(QStringLiteral("Average")) + 4);
    row->addWidget(wrapped);
    row->addStretch();
    column->addLayout(row);
    // A label that wraps because its row has no more room is right.
    auto *full = new QHBoxLayout;
    auto *needsTwo = new QLabel(QStringLiteral("Average window:"), &page);
    needsTwo->setObjectName(QStringLiteral("WrapsForWantOfRoom"));
    needsTwo->setWordWrap(true);
    auto *filler = new QWidget(&page);
    // On a page 600 wide this leaves the label the width of "Average" plus 40, less margins and
    // spacing. If the word takes 50 pixels, the filler takes 510 and at most 90 remain.
    filler->setFixedWidth(600 - QFontMetrics(needsTwo->font()).horizontalAdvance(QStringLiteral("Average")) - 40);
    full->addWidget(needsTwo);
    full->addWidget(filler);
    column->addLayout(full);
    page.show();
    // Lets the layouts place the widgets before their painting is examined.
    QCoreApplication::processEvents();
    const QStringList cut = cutTexts(&page);
    // Four of the seven texts are reported. Whole, PaintedWhole and WrapsForWantOfRoom must stay
    // out, which guards against a check that reports too much.
    ASSERT_EQ(cut.size(), 4) << cut.join('\n').toStdString();
    EXPECT_TRUE(cut[0].startsWith("FirstLetterCut 'Glättungsfenster:' has its ink at x -")) << cut[0].toStdString();
    EXPECT_TRUE(cut[1].startsWith("LastLetterCut 'Von Velmora herunterladen' has its ink")) << cut[1].toStdString();
    EXPECT_TRUE(cut[2].startsWith("Elided '")) << cut[2].toStdString();
    EXPECT_TRUE(cut[2].endsWith("' is cut short")) << cut[2].toStdString();
    EXPECT_TRUE(cut[3].startsWith("Wrapped 'Average window:' wraps in")) << cut[3].toStdString();
}

TEST(ScriptFonts, NamesAFontForEachScriptTheFamilyLacks)
{
    uiApp();
    for (const char *family : {"DejaVu Sans", "Noto Sans Thai"}) {
        // A script counts as served when the family has it itself or one of the fallbacks does.
        // QFontDatabase knows the installed fonts, so the outcome depends on the machine having a
        // font for each of the three scripts.
        const QStringList fallbacks = scriptFallbackFamilies(QString::fromLatin1(family));
        for (const auto system : {QFontDatabase::Thai, QFontDatabase::Arabic, QFontDatabase::Hebrew}) {
            const bool own = QFontDatabase::writingSystems(QString::fromLatin1(family)).contains(system);
            const bool covered = std::any_of(fallbacks.begin(), fallbacks.end(), [system](const QString &f) {
                return QFontDatabase::writingSystems(f).contains(system);
            });
            EXPECT_TRUE(own || covered) << family << " " << int(system);
        }
    }
    // The family itself must not be listed among its own fallbacks.
    EXPECT_FALSE(scriptFallbackFamilies(QStringLiteral("DejaVu Sans")).contains(QStringLiteral("DejaVu Sans")));
}

} // namespace
} // namespace brenlow::test
