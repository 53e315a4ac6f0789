// The data-logging page's popups stand beside the control that opened them,
// opened by clicks, left to right and right to left: the column chart's sensor
// list and the graph settings' colour strip. They stay beside it when the
// page makes the control anew and when the window is resized.

#include "ScreensFixture.h"

#include "datalogging/screens/BarChartBox.h"
#include "datalogging/screens/DataLoggingViews.h"
#include "datalogging/screens/LegendModal.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "settings/AppDirection.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/PopupChecks.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace brenlow::test {
namespace {

class DataLoggingPopups : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        installDataLoggingSetupAndLegend();
    }

    struct Case {
        const char *language;
        QSize window, resized;
    };
    // Each language in a wide and a small window, resized to the other while open.
    static constexpr Case kCases[] = {{"en", {1400, 760}, {1100, 700}},
                                      {"he", {1400, 760}, {1100, 700}},
                                      {"en", {1100, 700}, {1400, 760}},
                                      {"he", {1100, 700}, {1400, 760}}};

    static std::string label(const Case &c)
    {
        return std::string(c.language) + " " + std::to_string(c.window.width());
    }

    void openIn(const Case &c)
    {
        page.reset();
        landing->setLanguage(QString::fromLatin1(c.language));
        openPage();
        page->resize(c.window);
        settle();
    }

    // While it is open, a change rebuilds the page (making its anchor anew, or
    // keeping it: `anchorKept`), then the window is resized: the popup is
    // placed again, beside the anchor.
    void expectBesideAfterRebuildAndResize(const std::string &what, const Case &c, CustomPointedPopup2 *popup,
                                           QWidget *anchor, const std::function<void()> &change,
                                           const std::function<QWidget *()> &findAnchor, bool anchorKept = false)
    {
        const QPointer<QWidget> old(anchor);
        change();
        settle();
        ASSERT_TRUE(popup->isShown()) << what;
        if (anchorKept)
            ASSERT_TRUE(old && findAnchor() == old) << what << ": the anchor was made anew";
        else
            ASSERT_TRUE(!old && findAnchor()) << what << ": the anchor was not made anew";
        page->resize(c.resized);
        settle();
        ASSERT_TRUE(popup->isShown()) << what;
        expectBeside(what + " rebuilt and resized", popup->panelRect().toRect(), placeInWindow(findAnchor()),
                     page->size(), popup->pointer());
    }
};

// The column chart's sensor list opens beside its button (over it: the button
// stands at the page's foot), pointing at it: the button and the toolbar's
// Set-up and Record stay in sight; its entries start at the language's start
// edge. A sample leaves the button as it is, and the list beside it.
TEST_F(DataLoggingPopups, TheColumnChartsSensorListOpensBesideItsButton)
{
    baseData({30, 54});
    samples(6);
    dataLogging->setBarActiveLoggingDataById(30);
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    for (const Case &c : kCases) {
        const std::string what = label(c);
        SCOPED_TRACE(what);
        openIn(c);
        auto *box = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
        ASSERT_NE(box, nullptr);
        settle();
        QAbstractButton *button = box->displaySensorButton();
        ASSERT_NE(button, nullptr);
        auto *toolbar = box->findChild<RecordingSubToolbar *>(QStringLiteral("BarSubToolbar"));
        ASSERT_NE(toolbar, nullptr);
        const QImage before = windowPicture(page.get());
        click(button);
        settle();
        CustomPointedPopup2 *popup = box->sensorPopup();
        ASSERT_TRUE(popup && popup->isShown());
        const QImage open = windowPicture(page.get());
        expectBeside(what, popup->panelRect().toRect(), placeInWindow(button), page->size(), popup->pointer());
        expectUncovered(what, before, open, {button, toolbar->setupButton(), toolbar->recordButton()});
        const auto entries = box->sensorPopupContent()->findChildren<QAbstractButton *>();
        ASSERT_EQ(entries.size(), 2);
        for (QAbstractButton *entry : entries)
            expectStartsAtStartEdge(what + " " + entry->objectName().toStdString(), entry,
                                    AppDirection::fromLocale(QString::fromLatin1(c.language)));
        // A sample arrives.
        expectBesideAfterRebuildAndResize(
            what, c, popup, button, [this] { samples(1, 40); }, [box] { return box->displaySensorButton(); }, true);
        popup->dismiss();
    }
}

// The colour strip of a graph-settings row opens beside its swatch, its
// pointer showing at it: the row's swatch, point and eye buttons and its name,
// the next row's buttons and the dialog's close button stay in sight.
TEST_F(DataLoggingPopups, TheLegendsColourStripOpensBesideItsSwatch)
{
    baseData({30, 54});
    samples(6);
    for (const Case &c : kCases) {
        const std::string what = label(c);
        SCOPED_TRACE(what);
        openIn(c);
        const QList<QWidget *> settings = visibleNamed(page.get(), QStringLiteral("GraphSettingsButton"));
        ASSERT_FALSE(settings.isEmpty());
        click(settings.first());
        settle();
        auto *legend = qobject_cast<LegendModal *>(page->legendDialog());
        ASSERT_NE(legend, nullptr);
        LegendBox *box = legend->box();
        auto part = [box](const char *name) { return box->findChild<QWidget *>(QLatin1String(name)); };
        QWidget *swatch = part("LegendColor30");
        ASSERT_NE(swatch, nullptr);
        const QImage before = windowPicture(page.get());
        click(swatch);
        settle();
        CustomPointedPopup2 *popup = box->colorPopup();
        ASSERT_TRUE(popup && popup->isShown());
        const QImage open = windowPicture(page.get());
        expectBeside(what, popup->panelRect().toRect(), placeInWindow(swatch), page->size(), popup->pointer());
        expectPointerShown(what, before, open, popup->pointer());
        expectUncovered(what, before, open,
                        {swatch, part("LegendPoint30"), part("LegendVisible30"), part("LegendName30"),
                         part("LegendPoint54"), part("LegendVisible54"), part("LegendColor54"),
                         legend->findChild<QWidget *>(QStringLiteral("LegendModalClose"))});
        // The other series is drawn as points now.
        expectBesideAfterRebuildAndResize(
            what, c, popup, swatch, [this] { dataLogging->setPointLoggingDataById(54); },
            [&] { return part("LegendColor30"); });
        popup->dismiss();
        dataLogging->setShowLegendModal(false);
        settle();
    }
}

} // namespace
} // namespace brenlow::test
