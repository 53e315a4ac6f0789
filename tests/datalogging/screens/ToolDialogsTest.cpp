// The data-logging page's analysis tools and small dialogs, offscreen in
// virtual time: opened by their flags or toolbar buttons, acting on the
// controllers.

#include "ScreensFixture.h"

#include "datalogging/screens/AverageDataModal.h"
#include "datalogging/screens/ColorModals.h"
#include "datalogging/screens/CustomDirectionalButtons.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DataLoggingTools.h"
#include "datalogging/screens/FocusReportingFields.h"
#include "datalogging/screens/MarkerModals.h"
#include "datalogging/screens/NoteAnnotationsModal.h"
#include "datalogging/screens/RangeModals.h"
#include "datalogging/screens/RegressionModal.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/screens/StatisticsPopup.h"
#include "datalogging/screens/TitleModal.h"
#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"
#include "support/FocusMarks.h"
#include "support/InkChecks.h"
#include "support/UserInput.h"

#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace brenlow::test {
namespace {

// Tests reach dialogs in two ways. With openPage() the fixture's page owns them and shown() finds
// them. With startShell() the page belongs to the router, so those tests search under their own
// page pointer. Dialogs built on the stack belong to neither and are shown by showAlone().
class ToolDialogs : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        // The tools are installed before a test opens its page, so both openPage() and the routed
        // pages start with them in place.
        installDataLoggingTools();
        baseData();
    }

    // Searches the page's object tree by type and gives null when there is no page or no such
    // child. It tests for existence, not visibility, so a "closed" check holds once the dialog
    // object has left the tree; the tests call settle() before asking.
    template<typename T>
    T *shown() const
    {
        return page ? page->findChild<T *>() : nullptr;
    }

    // Into a field with a click; out of it with the keyboard, to the next control.
    static void focus(QWidget *field, bool in)
    {
        // Going in is just the click; no focus check is made on this branch.
        if (in) {
            click(field);
            return;
        }
        // A field that never had the keyboard cannot lose it, so it is clicked first if needed.
        // Without that, the Tab would set off no focus-loss handling in the dialog.
        if (!field->hasFocus())
            click(field);
        pressKey(field, Qt::Key_Tab);
        EXPECT_FALSE(field->hasFocus());
    }

    // ASSERT_TRUE returns from this helper alone, not from the test that called it. A null button
    // is therefore recorded as a fatal failure while the caller runs on, unless it wraps the call
    // in ASSERT_NO_FATAL_FAILURE.
    static void press(QWidget *button)
    {
        ASSERT_TRUE(button);
        assertHitOwner(button);
        click(button);
    }
    // A dialog built on its own, shown in a window of the page's size.
    void showAlone(QWidget &dialog)
    {
        // The dialog stays owned by the caller, usually as a local variable, and has no page above
        // it, so shown() will not find it.
        dialog.resize(1400, 760);
        dialog.show();
        settle();
    }
    // Clicks a range dialog's Auto scale.
    template<class Dialog>
    static void autoScale(Dialog *dialog)
    {
        // The button is looked up by object name on each call. The "template" keyword is needed
        // because the dialog's type is a template parameter here.
        press(dialog->template findChild<QWidget *>(QStringLiteral("RangeAutoScale")));
    }

    // Records the order of dialog-flag changes ("flags") and store changes ("store").
    QStringList watchOrder()
    {
        // Both lambdas hold the shared log by value, so it lives as long as either connection.
        // Each call starts a new log; connections from an earlier call go on writing to their own
        // old one.
        auto log = std::make_shared<QStringList>();
        // The page is the context object, so the connections end with it. A page must therefore be
        // open before watchOrder() is called.
        QObject::connect(dataLogging, &DataLoggingController::changed, page.get(), [log] { log->append("flags"); });
        QObject::connect(dataLogging, &DataLoggingController::annotationsChanged, page.get(),
                         [log] { log->append("store"); });
        // Entries are read through order(); the list returned below is empty.
        m_order = log;
        return {};
    }
    // Gives a copy, empty when watchOrder() has not been called, so later signals do not alter a
    // list already taken.
    QStringList order() const { return m_order ? *m_order : QStringList(); }

    NoteData note(qint64 id, const QString &text = QString())
    {
        NoteData n;
        n.id = id;
        n.text = text;
        n.lineId = 30;
        return n;
    }

    // Writes a 4 × 4 picture of one colour into the temporary folder and returns its full path.
    // QImage::save picks the format from the name's suffix, so the name needs one such as ".png".
    // Different colours give files with different contents.
    QString picture(const QString &name, Qt::GlobalColor colour)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = temp.filePath(name);
        image.save(path);
        return path;
    }

    // Null until watchOrder() runs; shared with the lambdas connected there.
    std::shared_ptr<QStringList> m_order;
};

TEST_F(ToolDialogs, AverageButtonOpensTheSmoothingDialogWhichSmoothsAndCloses)
{
    samples(5);
    auto &p = openPage();
    press(qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarAverage")));
    settle();
    auto *dialog = shown<AverageDataModal>();
    ASSERT_TRUE(dialog);
    // 360 × 200, or as wide as the window's name beside the stepper needs.
    EXPECT_GE(dialog->box()->width(), 360);
    EXPECT_EQ(dialog->box()->height(), 200);
    EXPECT_EQ(dialog->stepper()->value(), 3);
    // One step up takes the window from 3 to 5, so it stays odd and has a middle row. The
    // controller has the new size at once, before the dialog is confirmed.
    dialog->stepper()->count(CustomDirectionalButtons::CountDirection::Up);
    EXPECT_EQ(dataLogging->smoothSize(), 5);

    // Rows 20..24 at window 5: only the middle one is rewritten (to the same mean).
    auto rows = device->onlineData();
    // The mean of 20..24 is 22, the value the middle row already holds, so smoothing would leave
    // no trace. With 0 there the mean becomes 88 / 5 = 17.6, which shows that the row was
    // rewritten.
    rows[2].data.setValue(0, 0);
    device->replaceOnlineDataList(rows);
    press(dialog->confirmButton());
    settle();
    EXPECT_FALSE(dataLogging->showAverageDataModal());
    EXPECT_FALSE(shown<AverageDataModal>());
    EXPECT_EQ(device->onlineData()[2].data[0].value, (20 + 21 + 0 + 23 + 24) / 5.0);
    // Undoes the step made above, leaving the controller at the size the dialog opened with.
    dataLogging->setSmoothSize(3);
}

TEST_F(ToolDialogs, RegressionButtonAddsALineAndItsDialogDeletesOnlyIt)
{
    samples(10);
    Rate manual;
    manual.code = QStringLiteral("00");
    device->setOnlineRate(manual);
    auto &p = openPage();
    // With no markers set the button is disabled; the two markers added next are what let it be
    // pressed.
    EXPECT_FALSE(p.toolbar()->button("ToolbarRegression")->isEnabled());
    dataLogging->addMarkAnnotations(CropData(2, 2, 2, 0, QString(), 1, 30));
    dataLogging->addMarkAnnotations(CropData(6, 6, 6, 0, QString(), 2, 30));
    settle();
    auto *regressionButton = qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarRegression"));
    press(regressionButton);
    // Virtual time moves on between the two presses. The deletion check below depends on the two
    // lines having different ids.
    scheduler->advance(5);
    // The button is looked up afresh, so the second press does not rely on the pointer from before
    // the first line was added.
    press(qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarRegression")));
    ASSERT_EQ(dataLogging->regressionList().size(), 2);
    const Regression first = dataLogging->regressionList()[0];
    // The samples are 20, 21, 22 and so on, so sample n has the value 20 + n: slope 1.0 and
    // intercept 20.0, wherever the markers at 2 and 6 cut the run.
    EXPECT_EQ(first.str, "Y= 1.0t + 20.0"); // at the manual rate x is the sample number
    settle();

    dataLogging->setShowRegressionModal(first.id, true);
    settle();
    auto *dialog = shown<RegressionModal>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>("RegressionText")->text(), first.str);
    // Watching starts after the dialog is open, so the flag change that opened it is not in the
    // log.
    watchOrder();
    press(dialog->deleteButton());
    // The dialog's flag must change before the list does, so the dialog is on its way out when its
    // line disappears. Just the first two entries are compared; later signals do not matter here.
    EXPECT_EQ(order().mid(0, 2), (QStringList{"flags", "store"}));
    settle();
    EXPECT_FALSE(shown<RegressionModal>());
    ASSERT_EQ(dataLogging->regressionList().size(), 1);
    // One line left whose id is not the first's means that the second line, with the same formula,
    // survived.
    EXPECT_NE(dataLogging->regressionList()[0].id, first.id);

    // An id no longer listed: nothing is shown and the flag goes.
    dataLogging->setShowRegressionModal(first.id, true);
    settle();
    EXPECT_FALSE(shown<RegressionModal>());
    EXPECT_FALSE(dataLogging->showRegressionModal().isShow);
}

TEST_F(ToolDialogs, CropButtonKeepsTheMarkedRows)
{
    samples(50);
    auto &p = openPage();
    // The later marker is added first on purpose: the crop must not depend on the order in which
    // the markers were set.
    dataLogging->addMarkAnnotations(CropData(40, 40, 40, 0, QString(), 1, 30));
    dataLogging->addMarkAnnotations(CropData(10, 10, 10, 0, QString(), 2, 30));
    settle();
    press(qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarCrop")));
    // Both marked rows are kept: samples 10 to 40 make 40 - 10 + 1 = 31 rows.
    EXPECT_EQ(device->onlineData().size(), 31);
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
    settle();
    // Cropping used up the markers, so the button has nothing left to work on and is disabled
    // again.
    EXPECT_FALSE(p.toolbar()->button("ToolbarCrop")->isEnabled());
}

TEST_F(ToolDialogs, StatisticsButtonShowsTheThreeColumnsInAPointedPopup)
{
    samples(3); // 20, 21, 22
    Rate r;
    r.code = QStringLiteral("02");
    r.value = 1;
    r.str = QStringLiteral("1 sample/s"); // as a file saved in another language names it
    device->setOnlineRate(r);
    auto &p = openPage();
    press(qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarStatistics")));
    // The popup is reached through its static current(), not through the page's children as the
    // dialogs are.
    auto *popup = StatisticsPopup::current();
    ASSERT_TRUE(popup);
    auto *content = popup->layer()->findChild<QWidget *>("StatisticsContent");
    ASSERT_TRUE(content);
    auto text = [content](const char *name) { return content->findChild<QLabel *>(name)->text(); };
    const QString unit = dataLogging->getActiveLoggingData().unit;
    // The digits come from the sensor's own precision, so the expected strings follow the sensor
    // table and not a number fixed in the test.
    const int precision = int(Helpers::getPrecisionNumBySensorId(30));
    EXPECT_EQ(text("ValueSensor"), dataLogging->getActiveLoggingData().name);
    EXPECT_EQ(text("ValueSamples"), "3");
    EXPECT_EQ(text("ValueRate"), translate(QStringLiteral("1_Sec"))); // its code's label, in today's language
    EXPECT_EQ(text("ValueMaximum"), QString::number(22.0, 'f', precision) + " " + unit);
    // (20 + 21 + 22) / 3 = 21, and the maximum checked above is the last sample, 22.
    EXPECT_EQ(text("ValueAverage"), QString::number(21.0, 'f', precision) + " " + unit);
    EXPECT_EQ(text("LabelMinimum"), "Minimum");
    popup->dismiss();
    // dismiss() clears current() at once; no settle() is needed between the two.
    EXPECT_FALSE(StatisticsPopup::current());

    // Leaving the page takes a shown popup along.
    press(qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarStatistics")));
    ASSERT_TRUE(StatisticsPopup::current());
    // Destroys the page while its popup is still up. A popup left behind would outlive the toolbar
    // button it points at.
    page.reset();
    EXPECT_FALSE(StatisticsPopup::current());
}

// The statistics name the mean by the word for the mean in every language, the
// word the averaging tool of the toolbar shares.
TEST_F(ToolDialogs, StatisticsNameTheMeanInEveryLanguage)
{
    samples(3);
    const struct {
        const char *language;
        QString mean;
    } cases[] = {
        {"de", QStringLiteral("Mittelwert")}, {"he", QStringLiteral("ממוצע")},   {"ar", QStringLiteral("المتوسط")},
        {"fr", QStringLiteral("Moyenne")},    {"ru", QStringLiteral("Среднее")}, {"it", QStringLiteral("Media")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the page is opened, so the page and its popup are built in it
        // from the start.
        landing->setLanguage(QString::fromLatin1(c.language));
        auto &p = openPage();
        press(qobject_cast<QAbstractButton *>(p.toolbar()->button("ToolbarStatistics")));
        auto *popup = StatisticsPopup::current();
        ASSERT_TRUE(popup);
        auto *label = popup->layer()->findChild<QLabel *>("LabelAverage");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.mean);
        popup->dismiss();
        // Each round drops its page, so the next language is tried on a newly built one and not on
        // labels left from the last.
        page.reset();
        settle();
    }
    // The last case leaves the controller in Italian, so English is put back.
    landing->setLanguage(QStringLiteral("en"));
}

// Under Hebrew and Arabic each statistic reads its number first, its unit
// after it: from the left "°C -9.6", where a plain text showed "C° 9.6-"; the
// rate too ("1/שנ'" with its number at the right).
TEST_F(ToolDialogs, RightToLeftTheStatisticsReadNumberThenUnit)
{
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    // The samples rise from their start value, so -9.6 is the minimum. A negative number with a
    // fraction is the telling case, because its sign is what a right-to-left layout moves.
    samples(3, -9.6);
    startShell();
    settle();
    for (const char *language : {"he", "ar"}) {
        SCOPED_TRACE(language);
        DataLoggingPage *p = routedPage(language);
        ASSERT_TRUE(p);
        press(p->toolbar()->button("ToolbarStatistics"));
        auto *popup = StatisticsPopup::current();
        ASSERT_TRUE(popup);
        auto *value = popup->layer()->findChild<QLabel *>("ValueMinimum");
        ASSERT_TRUE(value);
        const QString unit = dataLogging->getActiveLoggingData().unit;
        // The text itself holds the number before the unit. Where each part lands on the screen is
        // a matter of layout, which the string cannot show, so the label's picture is compared
        // next.
        ASSERT_EQ(UnitText::plain(value->text()), "-9.6 " + unit);
        const QImage ink = inkMask(value->grab().toImage());
        // A little more room than the label has, so the reference drawings below are not cut off
        // at its edges.
        const QSize room = value->size() + QSize(40, 10);
        // The label's ink is measured against two drawings: the wanted look, drawn left to right
        // as unit then number, and what a plain right-to-left text would give. The nearer one
        // wins, so small differences in position or smoothing do not fail the test.
        const double right = maskDifference(ink, inkMask(drawnText(unit + " -9.6", value->font(), room, Qt::LeftToRight)));
        const double plain = maskDifference(ink, inkMask(drawnText("-9.6 " + unit, value->font(), room, Qt::RightToLeft)));
        EXPECT_LT(right, plain) << "the minimum reads " << (right < plain ? "right" : "as a plain text would");
        auto *rate = popup->layer()->findChild<QLabel *>("ValueRate");
        ASSERT_TRUE(rate);
        EXPECT_EQ(UnitText::plain(rate->text()), translate(QStringLiteral("1_Sec")));
        const QImage rateInk = rate->grab().toImage();
        EXPECT_TRUE(readsRightToLeft(rateInk, rateInk.rect(), rate->text(), rate->font()))
            << "the rate reads \"" << rate->text().toStdString() << "\" left to right";
        popup->dismiss();
        // Leaves the page before the next language, so routedPage() starts again from below it.
        shell->router().pop();
        settle();
    }
}

// The statistics read in the language's direction, though the toolbar under
// them stays left to right: the sensor's column at the start edge (the left in
// English, the right in Hebrew and Arabic), the samples next, the rate at the
// end; each lower figure under its own heading.
TEST_F(ToolDialogs, TheStatisticsColumnsRunInTheLanguagesDirection)
{
    samples(3);
    startShell();
    settle();
    for (const char *language : {"en", "he", "ar"}) {
        SCOPED_TRACE(language);
        DataLoggingPage *p = routedPage(language);
        ASSERT_TRUE(p);
        press(p->toolbar()->button("ToolbarStatistics"));
        settle();
        auto *popup = StatisticsPopup::current();
        ASSERT_TRUE(popup);
        // Centres are mapped to the window, since labels with different parents have no other
        // common coordinates. The lambda returns a value, so it cannot use ASSERT: a missing label
        // is recorded as a failure and counts as 0.
        auto centreX = [popup](const char *name) {
            auto *label = popup->layer()->findChild<QLabel *>(QLatin1String(name));
            EXPECT_TRUE(label && label->isVisible()) << name;
            return label ? label->mapTo(label->window(), label->rect().center()).x() : 0;
        };
        const int sensor = centreX("LabelSensor"), samplesAt = centreX("LabelSamples"), rate = centreX("LabelRate");
        if (QLatin1String(language) == QLatin1String("en"))
            EXPECT_TRUE(sensor < samplesAt && samplesAt < rate) << sensor << " " << samplesAt << " " << rate;
        else
            EXPECT_TRUE(sensor > samplesAt && samplesAt > rate) << sensor << " " << samplesAt << " " << rate;
        // The centres must match to the pixel: maximum under sensor, minimum under samples,
        // average under rate, in each direction.
        EXPECT_EQ(centreX("LabelMaximum"), sensor);
        EXPECT_EQ(centreX("LabelMinimum"), samplesAt);
        EXPECT_EQ(centreX("LabelAverage"), rate);
        popup->dismiss();
        shell->router().pop();
        settle();
    }
}

TEST_F(ToolDialogs, TitleDialogStoresOnConfirmAndOnFocusLoss)
{
    openPage();
    // One way of leaving the title field: what is typed, whether it is confirmed or just loses the
    // focus, the title then stored, the text then in the field, and whether the dialog is still
    // open. The field's text is compared only where the dialog stays open.
    struct Case {
        QString typed;
        bool confirm;
        QString title;
        QString field;
        bool open;
    };
    // An empty title is replaced by the default name, but blanks count as text and are stored
    // untrimmed. Confirming closes the dialog; losing the focus stores the title and leaves it
    // open.
    const std::vector<Case> cases = {
        {"Run 1", true, "Run 1", "Run 1", false},
        {"", true, "New experiment", "", false},
        {"", false, "New experiment", "New experiment", true}, // the "New_experiment" key
        {"   ", false, "   ", "   ", true},
    };
    for (const auto &c : cases) {
        // The title goes back to "Old" for each case. Two neighbouring cases expect "New
        // experiment", and the second would otherwise pass on what the first had stored.
        dataLogging->setLoggingChartTitle(QStringLiteral("Old"));
        dataLogging->setShowTitleModal(true);
        settle();
        auto *dialog = shown<TitleModal>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->field()->text(), "Old");
        dialog->field()->setText(c.typed);
        if (c.confirm)
            press(dialog->confirmButton());
        else
            focus(dialog->field(), false);
        settle();
        EXPECT_EQ(dataLogging->loggingChartTitle(), c.title) << c.typed.toStdString();
        EXPECT_EQ(dataLogging->showTitleModal(), c.open);
        if (c.open) {
            EXPECT_EQ(shown<TitleModal>()->field()->text(), c.field);
            // Lowers the flag by hand where the case left the dialog open, so the next case gets a
            // newly opened one.
            dataLogging->setShowTitleModal(false);
            settle();
        }
    }
}

TEST_F(ToolDialogs, TitleTypedButNotStoredSurvivesAPageRebuild)
{
    openPage();
    dataLogging->setShowTitleModal(true);
    settle();
    // Set with no Return, confirm or focus loss, so the text exists in the dialog alone and not in
    // the controller.
    shown<TitleModal>()->field()->setText(QStringLiteral("Half typed"));
    samples(2); // the page rebuilds
    dataLogging->update();
    settle();
    // The dialog is looked up again, because the rebuild may have replaced the one that was typed
    // into.
    EXPECT_EQ(shown<TitleModal>()->field()->text(), "Half typed");
}

// A dialog that asks for text has the keyboard in its field once it opens, and
// no key reaches the page's controls behind it. Here the set-up dialog was
// opened by its button and closed with Escape: the Set-up button behind held
// the keyboard, and a blank typed into the title went to it.
TEST_F(ToolDialogs, TextDialogsTakeTheKeyboardAndNoKeyReachesThePageBehind)
{
    startShell();
    auto *p = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
    ASSERT_NE(p, nullptr);
    settle();
    auto *spline = p->findChild<SplineBox *>();
    ASSERT_TRUE(spline);
    // The set-up dialog by its button, closed with Escape.
    auto setupAndEscape = [&] {
        // Pressing the button is what gives it the keyboard. Opening the set-up by other means
        // would not leave the focus where this test needs it.
        press(spline->subToolbar()->setupButton());
        settle();
        ASSERT_NE(p->setupDialog(), nullptr);
        pressKey(p, Qt::Key_Escape);
        settle();
        ASSERT_EQ(p->setupDialog(), nullptr);
    };

    // The lambda's ASSERTs return from the lambda only; this wrapper makes the test stop as well.
    ASSERT_NO_FATAL_FAILURE(setupAndEscape());
    QWidget *chartTitle = p->findChild<QWidget *>(QStringLiteral("SplineTitleBar"));
    ASSERT_TRUE(chartTitle && chartTitle->isVisible());
    click(chartTitle);
    settle();
    auto *title = p->findChild<TitleModal *>();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->field()->hasFocus());
    // The typed text is expected after the existing title, so the field must open with its cursor
    // at the end and nothing selected. A selected title would be replaced and leave just " 2".
    const QString typed = title->field()->text() + QStringLiteral(" 2");
    // The text is typed at the page, not at the field, so it reaches the title only if the field
    // holds the keyboard. The leading blank is the key that would press a focused button.
    typeText(p, QStringLiteral(" 2"));
    settle();
    EXPECT_EQ(p->setupDialog(), nullptr) << "the blank reached the Set-up button";
    EXPECT_EQ(title->field()->text(), typed);
    // Return ends the editing; a key after it goes to no control behind.
    pressKey(p, Qt::Key_Return);
    settle();
    EXPECT_EQ(dataLogging->loggingChartTitle(), typed);
    // Return has stored the title and ended the editing, which is the moment when the focus could
    // fall back to the button behind.
    pressKey(p, Qt::Key_Space);
    settle();
    EXPECT_EQ(p->setupDialog(), nullptr);
    // The same dialog object is still there: Return stores the title without closing the dialog.
    ASSERT_EQ(p->findChild<TitleModal *>(), title);
    press(title->confirmButton());
    settle();

    // Every other dialog that asks for text, opened the same way after the set-up.
    dataLogging->AddNoteAnnotations(note(7, QStringLiteral("line")));
    dataLogging->AddBarNoteAnnotations(note(8, QStringLiteral("bar")));
    settle();
    // Each case pairs the flag that opens a dialog with a reader for its text. The casts in the
    // readers depend on the lookup in the loop finding the matching kind of dialog, which holds as
    // long as one dialog is open at a time.
    const struct {
        const char *name;
        std::function<void()> open;
        std::function<QString(QWidget *)> text;
    } cases[] = {
        {"line note", [&] { dataLogging->setShowLineNoteModal(7, true); },
         [](QWidget *w) { return static_cast<NoteDialog *>(w)->field()->toPlainText(); }},
        {"bar note", [&] { dataLogging->setShowBarNoteModal(8, true); },
         [](QWidget *w) { return static_cast<NoteDialog *>(w)->field()->toPlainText(); }},
        {"line range", [&] { dataLogging->setShowLineRangeYModal(true); },
         [](QWidget *w) { return static_cast<RangeDialog *>(w)->minField()->text(); }},
        {"bar range", [&] { dataLogging->setShowBarRangeYModal(true); },
         [](QWidget *w) { return static_cast<RangeDialog *>(w)->minField()->text(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(setupAndEscape());
        c.open();
        settle();
        // The line and column variants are found by their shared type: first as a note dialog and,
        // failing that, as a range dialog.
        QWidget *dialog = p->findChild<NoteDialog *>();
        if (!dialog)
            dialog = p->findChild<RangeDialog *>();
        ASSERT_TRUE(dialog);
        const QString before = c.text(dialog);
        // A digit suits both kinds: notes take any text, while the range fields filter what is
        // typed.
        typeText(p, QStringLiteral("5"));
        settle();
        EXPECT_EQ(c.text(dialog), before + QStringLiteral("5"));
        // Pressed after the text has been compared, because a note takes the blank as text. What
        // matters here is that the Set-up button does not react.
        pressKey(p, Qt::Key_Space);
        settle();
        EXPECT_EQ(p->setupDialog(), nullptr);
        // Closes the dialog, so that the next round can reach the Set-up button and finds no older
        // dialog in its search.
        pressKey(p, Qt::Key_Escape);
        settle();
    }
}

// The keyboard shows where it stands: Tab from a dialog's field onto the title
// dialog's confirm button or the range dialog's Auto scale draws the focus
// ring on it, whatever the switch's state.
TEST_F(ToolDialogs, TabOntoTheTitleConfirmOrAutoScaleShowsTheFocus)
{
    samples(5);
    startShell();
    auto *p = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
    ASSERT_NE(p, nullptr);
    settle();
    // What to click on the page, which control must then show the ring, and the state of the
    // auto-scale switch when its dialog opens. The switch is tried both ways because its own look
    // changes with its state.
    const struct {
        const char *opener, *target;
        bool autoScaleOn;
    } cases[] = {
        {"SplineTitleBar", "TitleConfirm", false},
        {"SplineValueAxisZone", "RangeAutoScale", false},
        {"SplineValueAxisZone", "RangeAutoScale", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        // Set before the dialog opens, so that the dialog starts with the switch in this state.
        dataLogging->setActiveLineCalculateRange(c.autoScaleOn);
        // value(0) gives null for an empty list, so a missing or hidden control ends in the ASSERT
        // below and not in an index error.
        QWidget *opener = visibleNamed(p, QString::fromLatin1(c.opener)).value(0);
        ASSERT_NE(opener, nullptr);
        click(opener);
        settle();
        QWidget *target = visibleNamed(p, QString::fromLatin1(c.target)).value(0);
        ASSERT_NE(target, nullptr);
        // The reference picture is taken while the field still has the keyboard, so the focus is
        // the one thing meant to differ later.
        const QImage before = target->grab().toImage();
        // The number of stops before the target is left open, up to four. The loop ends on the
        // first Tab that reaches it, since one more would move past.
        for (int i = 0; i < 4 && !target->hasFocus(); ++i) {
            pressKey(p, Qt::Key_Tab);
            settle();
        }
        ASSERT_TRUE(target->hasFocus());
        const QImage focused = target->grab().toImage();
        // Width plus height is half the outline, so a few stray pixels are not enough: a control
        // of 100 × 40 must gain more than 140 ring pixels.
        EXPECT_GT(ringPixelsAdded(before, focused), target->width() + target->height())
            << "no focus ring on " << c.target;
        // Off the button, the ring goes.
        pressKey(p, Qt::Key_Tab);
        settle();
        EXPECT_EQ(ringPixelsAdded(before, target->grab().toImage()), 0);
        pressKey(p, Qt::Key_Escape);
        settle();
    }
}

TEST_F(ToolDialogs, NoteDialogTextConfirmImageAndDelete)
{
    openPage();
    NoteData n = note(7, QStringLiteral("old"));
    // Starts switched off, so the test can tell focus loss, which keeps the setting, from
    // confirming, which switches it on.
    n.isEnabled = false;
    dataLogging->AddNoteAnnotations(n);
    // The column note has the same id on purpose; a dialog working on the wrong list would show up
    // as a change here.
    dataLogging->AddBarNoteAnnotations(note(7, QStringLiteral("bar")));
    dataLogging->setShowLineNoteModal(7, true);
    settle();
    auto *dialog = shown<NoteAnnotationsModal>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->box()->size(), QSize(450, 240));
    EXPECT_EQ(dialog->field()->toPlainText(), "old");

    // Focus loss stores the text and keeps isEnabled.
    dialog->field()->setPlainText(QStringLiteral("first line\nsecond"));
    focus(dialog->field(), false);
    settle();
    EXPECT_EQ(dataLogging->noteAnnotations()[0].text, "first line\nsecond");
    EXPECT_FALSE(dataLogging->noteAnnotations()[0].isEnabled);
    EXPECT_TRUE(dataLogging->showLineNoteModal().isShow);

    // A picture keeps the dialog open; a second replaces both fields.
    scripted->pickAnswer = picture("a.png", Qt::red);
    press(dialog->addImageButton());
    settle();
    ASSERT_TRUE(shown<NoteAnnotationsModal>());
    EXPECT_EQ(dataLogging->noteAnnotations()[0].imgPath, scripted->pickAnswer);
    // The picture's data is optional. A missing value becomes an empty array and fails the check
    // below.
    const QByteArray firstBytes = dataLogging->noteAnnotations()[0].imgData.value_or(QByteArray());
    EXPECT_FALSE(firstBytes.isEmpty());
    // Another colour gives other bytes, so both the path and the data can be seen to change.
    scripted->pickAnswer = picture("b.png", Qt::blue);
    press(dialog->addImageButton());
    settle();
    EXPECT_EQ(dataLogging->noteAnnotations()[0].imgPath, scripted->pickAnswer);
    EXPECT_NE(dataLogging->noteAnnotations()[0].imgData, firstBytes);
    EXPECT_EQ(scripted->asked.last().title, "Select an image");

    // A file that is no picture, or cancelling, leaves the note as it was.
    const NoteData before = dataLogging->noteAnnotations()[0];
    // The name ends in .png, so the suffix gives nothing away: the file has to be found unreadable
    // by its content.
    QFile text(temp.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    scripted->pickAnswer = text.fileName();
    press(dialog->addImageButton());
    scripted->pickAnswer = temp.filePath("missing.png");
    press(dialog->addImageButton());
    // Cancelling must stay silent. Of the three attempts, the text file and the missing file each
    // give a message, hence two in all.
    scripted->cancel = true;
    press(dialog->addImageButton());
    settle();
    EXPECT_EQ(dataLogging->noteAnnotations()[0], before);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].first, "The picture could not be read");

    // Confirm with an empty field stores it and shows the note.
    dialog->field()->clear();
    press(dialog->confirmButton());
    settle();
    EXPECT_EQ(dataLogging->noteAnnotations()[0].text, "");
    // Confirming turns on the note that was added switched off and that the earlier focus loss had
    // left off.
    EXPECT_TRUE(dataLogging->noteAnnotations()[0].isEnabled);
    EXPECT_FALSE(shown<NoteAnnotationsModal>());

    // Delete removes only the line note: the column note with the same id stays.
    dataLogging->setShowLineNoteModal(7, true);
    settle();
    watchOrder();
    press(shown<NoteAnnotationsModal>()->deleteButton());
    // The same order as for regression lines: the dialog's flag goes first, the note after it.
    EXPECT_EQ(order().mid(0, 2), (QStringList{"flags", "store"}));
    settle();
    EXPECT_TRUE(dataLogging->noteAnnotations().isEmpty());
    EXPECT_EQ(dataLogging->barNoteAnnotations().size(), 1);
    EXPECT_FALSE(shown<NoteAnnotationsModal>());
}

TEST_F(ToolDialogs, BarNoteDialogWorksOnTheColumnNotes)
{
    openPage();
    dataLogging->AddNoteAnnotations(note(3, QStringLiteral("line")));
    // Same id as the line note above, so the texts "bar" and "line" show which list the dialog
    // reads and writes.
    dataLogging->AddBarNoteAnnotations(note(3, QStringLiteral("bar")));
    dataLogging->setShowBarNoteModal(3, true);
    settle();
    auto *dialog = shown<BarNoteAnnotationsModal>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->toPlainText(), "bar");
    dialog->field()->setPlainText(QStringLiteral("columns"));
    press(dialog->confirmButton());
    settle();
    EXPECT_EQ(dataLogging->barNoteAnnotations()[0].text, "columns");
    EXPECT_EQ(dataLogging->noteAnnotations()[0].text, "line");
    EXPECT_FALSE(dataLogging->showBarNoteModal().isShow);

    // The list emptied while the dialog is shown: it closes.
    dataLogging->setShowBarNoteModal(3, true);
    settle();
    ASSERT_TRUE(shown<BarNoteAnnotationsModal>());
    // The note vanishes beneath the open dialog without its delete button. Both the dialog and its
    // flag must go, or the flag would still name a note that is no longer there.
    dataLogging->resetBarNoteAnnotations();
    settle();
    EXPECT_FALSE(shown<BarNoteAnnotationsModal>());
    EXPECT_FALSE(dataLogging->showBarNoteModal().isShow);
}

TEST_F(ToolDialogs, MarkerDialogsCloseFirstThenChangeTheStore)
{
    openPage();
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 0, QString(), 5, 30));
    dataLogging->addMarkAnnotations(CropData(2, 2, 2, 0, QString(), 6, 30));
    dataLogging->setShowMarkerModal(5, true);
    settle();
    auto *marker = shown<MarkerModal>();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->box()->size(), QSize(220, 120));
    watchOrder();
    // Locking moves the marker from the ordinary list to the lasting one, so each list then holds
    // one: marker 6 in the first and the locked one in the second.
    press(marker->lockButton());
    EXPECT_EQ(order().mid(0, 2), (QStringList{"flags", "store"}));
    settle();
    EXPECT_FALSE(shown<MarkerModal>());
    ASSERT_EQ(dataLogging->markAnnotations().size(), 1);
    ASSERT_EQ(dataLogging->stayMarkAnnotations().size(), 1);

    // The id is read from the list of locked markers; the test does not assume that it is still 5.
    const qint64 lockedId = dataLogging->stayMarkAnnotations()[0].id;
    dataLogging->setShowStayMarkerModal(lockedId, true);
    settle();
    press(shown<StayMarkerModal>()->deleteButton());
    settle();
    EXPECT_TRUE(dataLogging->stayMarkAnnotations().isEmpty());
    // Deleting the locked marker must leave the ordinary list alone; marker 6 is still needed for
    // the next step.
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);

    dataLogging->setShowMarkerModal(6, true);
    settle();
    press(shown<MarkerModal>()->deleteButton());
    settle();
    EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());

    // Ids no longer listed: nothing shown, the flags go, nothing removed.
    dataLogging->addMarkAnnotations(CropData(3, 3, 3, 0, QString(), 8, 30));
    dataLogging->setShowMarkerModal(99, true);
    settle();
    EXPECT_FALSE(shown<MarkerModal>());
    EXPECT_FALSE(dataLogging->showMarkerModal().isShow);
    // The page refuses to show a dialog for an unknown id, so one is built directly. This covers a
    // marker that disappears between opening the dialog and pressing a button.
    MarkerModal stale(99);
    showAlone(stale);
    press(stale.lockButton());
    press(stale.deleteButton());
    // Marker 8 is the witness: neither locking nor deleting with id 99 may fall on another marker.
    EXPECT_EQ(dataLogging->markAnnotations().size(), 1);
    EXPECT_TRUE(dataLogging->stayMarkAnnotations().isEmpty());

    // The column marker's dialog leaves the empty marker.
    dataLogging->setMarkBarAnnotation(CropData(4, 4, 4, 0, QString(), 4, 30));
    MarkerBarModal bar;
    showAlone(bar);
    press(bar.deleteButton());
    EXPECT_EQ(dataLogging->markBarAnnotation(), CropData::empty());
}

TEST_F(ToolDialogs, RangeFieldsFilterTheirInput)
{
    openPage();
    dataLogging->setShowLineRangeYModal(true);
    settle();
    auto *dialog = shown<RangeLineModal>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->box()->size(), QSize(430, 320));
    auto *field = dialog->minField();
    // A key that makes the text invalid empties the field, and typing goes on from there. For
    // "1.5" the 1 is taken, the point clears it and the 5 remains; "1-" ends empty. A minus is
    // allowed in first place, even alone, so that a negative number can be begun.
    for (const auto &[typed, result] : std::vector<std::pair<QString, QString>>{
             {".", ""}, {"1-", ""}, {"-", "-"}, {"-12", "-12"}, {"1.5", "5"}, {"250", "250"}}) {
        field->clear();
        click(field);
        typeText(field, typed);
        EXPECT_EQ(field->text(), result) << typed.toStdString();
    }
}

TEST_F(ToolDialogs, RangeFocusRulesClampToTheSensorsBounds)
{
    openPage();
    dataLogging->setShowLineRangeYModal(true); // temperature 30 is line-active
    settle();
    auto *dialog = shown<RangeLineModal>();
    ASSERT_TRUE(dialog);
    dialog->minField()->setText("10");
    dialog->maxField()->setText("80");
    // Entering the field leaves an out-of-range number as it is; the limit is applied on leaving.
    focus(dialog->maxField(), true);
    EXPECT_EQ(dialog->maxField()->text(), "80");
    focus(dialog->maxField(), false);
    // 80 lies above the sensor's upper bound and becomes 50.0, shown with one decimal. The minimum
    // below is held to -40.0 in the same way.
    EXPECT_EQ(dialog->maxField()->text(), "50.0");
    dialog->minField()->setText("-60");
    focus(dialog->minField(), false);
    EXPECT_EQ(dialog->minField()->text(), "-40.0");
    // Unlike the 80 above, this text is emptied as soon as the field is entered.
    dialog->minField()->setText("007");
    focus(dialog->minField(), true);
    EXPECT_EQ(dialog->minField()->text(), "");
}

TEST_F(ToolDialogs, RangeApplyStoresAsTypedAndAutoScaleDropsLinePredictions)
{
    openPage();
    OnlineData predicted;
    predicted.sampleNumber = 3;
    // A prediction must exist beforehand, or the check that applying drops it would prove nothing.
    dataLogging->addPredictionData(predicted);

    // Closing discards.
    dataLogging->setShowLineRangeYModal(true);
    settle();
    const LoggingData before = dataLogging->getActiveLoggingData();
    auto *dialog = shown<RangeLineModal>();
    dialog->minField()->setText("8");
    // Auto scale is a switch: a second click puts it back.
    const bool calculated = dialog->isCalculateRange();
    autoScale(dialog);
    EXPECT_NE(dialog->isCalculateRange(), calculated);
    autoScale(dialog);
    EXPECT_EQ(dialog->isCalculateRange(), calculated);
    // The third click leaves the switch changed, so closing has two edits to discard: the typed 8
    // and the switch.
    autoScale(dialog);
    press(dialog->findChild<A11yModalCloseButton *>()->findChild<QAbstractButton *>());
    settle();
    EXPECT_FALSE(dataLogging->showLineRangeYModal());
    EXPECT_EQ(dataLogging->getActiveLoggingData(), before);

    // An empty field or a lone minus: nothing.
    dataLogging->setShowLineRangeYModal(true);
    settle();
    dialog = shown<RangeLineModal>();
    // The maximum is a valid 5 in both rounds, so it is the minimum alone that stops Apply. The
    // dialog stays open and can be used again for the next round.
    for (const QString &min : {QString(), QStringLiteral("-")}) {
        dialog->minField()->setText(min);
        dialog->maxField()->setText("5");
        press(dialog->applyButton());
        EXPECT_TRUE(dataLogging->showLineRangeYModal());
        EXPECT_EQ(dataLogging->getActiveLoggingData(), before);
    }

    // Minimum 8 and maximum 5 are stored as typed.
    dialog->minField()->setText("8");
    // A click toggles the switch, so it is made only when the switch is off; an extra one would
    // turn auto scale off again.
    if (!dialog->isCalculateRange())
        autoScale(dialog);
    press(dialog->applyButton());
    settle();
    EXPECT_FALSE(dataLogging->showLineRangeYModal());
    EXPECT_EQ(dataLogging->getActiveLoggingData().minY, 8);
    EXPECT_EQ(dataLogging->getActiveLoggingData().maxY, 5);
    EXPECT_TRUE(dataLogging->getActiveLoggingData().isCalculateRange);
    EXPECT_TRUE(dataLogging->predictionData().isEmpty());

    // The column dialog sets the bar range and never touches predictions.
    dataLogging->addPredictionData(predicted);
    dataLogging->setShowBarRangeYModal(true);
    settle();
    auto *bar = shown<RangeBarModal>();
    ASSERT_TRUE(bar);
    bar->minField()->setText("1");
    bar->maxField()->setText("9");
    if (!bar->isCalculateRange())
        autoScale(bar);
    press(bar->applyButton());
    settle();
    EXPECT_EQ(dataLogging->getBarActiveLoggingData().barMinY, 1);
    EXPECT_EQ(dataLogging->getBarActiveLoggingData().barMaxY, 9);
    EXPECT_EQ(dataLogging->predictionData().size(), 1);
    EXPECT_FALSE(dataLogging->showBarRangeYModal());
}

TEST_F(ToolDialogs, ColourDialogsListTheRunsColourableSensors)
{
    baseData({30, 21, 85});
    // Sensor 30 has a series but is not in the run, and 85 is in the run but cannot be coloured.
    // That leaves 21 as the one entry in the dialog's list.
    device->setOnlineSensorsIdList({21, 85});
    dataLogging->setDefaultLoggingDataArray();
    // Gives the line colour first and the column colour second, or two empty strings for a sensor
    // without a series.
    auto colourOf = [this](qint64 id) {
        for (const auto &s : dataLogging->loggingData())
            if (s.id == id)
                return std::pair{s.color, s.barColor};
        return std::pair{QString(), QString()};
    };
    const auto before30 = colourOf(30);
    const auto before21 = colourOf(21);

    LineColorModal line;
    showAlone(line);
    EXPECT_EQ(line.box()->size(), QSize(430, 300));
    EXPECT_EQ(line.sensorIds(), (QList<qint64>{21}));
    EXPECT_EQ(line.selectedId(), 21);
    EXPECT_EQ(line.dropdown()->currentText(), Sensors::getSensorDisplayName(21));
    press(line.colourButtons()[1]); // red
    // A second colour straight after the first: each click is stored at once, the dialog stays
    // usable and the last choice holds.
    press(line.colourButtons()[2]); // blue
    EXPECT_EQ(colourOf(21).first, "#0000ff");
    // The line dialog must leave the column colour of the same sensor as it was.
    EXPECT_EQ(colourOf(21).second, before21.second);
    EXPECT_EQ(colourOf(30), before30);

    // Another sensor: only its series changes.
    device->setOnlineSensorsIdList({30, 21});
    ASSERT_EQ(line.sensorIds(), (QList<qint64>{30, 21}));
    EXPECT_EQ(line.selectedId(), 21); // still selected
    line.select(30);
    press(line.colourButtons()[3]);
    EXPECT_EQ(colourOf(30).first, "#008000");
    EXPECT_EQ(colourOf(21).first, "#0000ff");

    BarColorModal bar;
    showAlone(bar);
    // Nothing has been chosen in this dialog, so the colour goes to the first sensor of the run,
    // 30. Its line colour from before must survive.
    press(bar.colourButtons()[0]);
    EXPECT_EQ(colourOf(30).second, "#ffff00");
    EXPECT_EQ(colourOf(30).first, "#008000");

    // No colourable sensor in the run: the hint, and the colours do nothing.
    device->setOnlineSensorsIdList({85});
    // A copy of all the series, so that the last check covers the colours of every sensor and not
    // just one.
    const auto series = dataLogging->loggingData();
    LineColorModal empty;
    showAlone(empty);
    EXPECT_TRUE(empty.sensorIds().isEmpty());
    // Index -1 means that the dropdown has no current entry, so the colour buttons have no sensor
    // to act on.
    EXPECT_EQ(empty.dropdown()->currentIndex(), -1);
    press(empty.colourButtons()[0]);
    EXPECT_EQ(dataLogging->loggingData(), series);
}

} // namespace
} // namespace brenlow::test
