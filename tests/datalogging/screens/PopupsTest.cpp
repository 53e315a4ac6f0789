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
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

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

// With eleven sensors in a 1100 × 700 window the graph settings' list scrolls;
// the colour strip of a row near the foot of the list, opened by a click or by
// Tab and Space, stands beside its swatch at its end side (the right left to
// right, the left right to left), where there is room, and covers none of the
// other rows' controls nor the list's scroll bar (its pointer reaches across
// the bar to the swatch), also when the rows are made anew while it is open
// (which leaves the list scrolled where it was).
TEST_F(DataLoggingPopups, WithElevenSensorsTheColourStripStandsAtItsSwatchsEndSide)
{
    const QList<qint64> ids = {20, 54, 24, 23, 30, 51, 33, 21, 27, 84, 85};
    baseData(ids);
    samples(6);
    static const QRegularExpression rowControl(QStringLiteral("^Legend(Name|Point|Visible|Color)\\d+$"));
    for (const char *language : {"en", "he", "ar"}) {
        openIn({language, {1100, 700}, {1100, 700}});
        const bool rtl = AppDirection::fromLocale(QString::fromLatin1(language)) == Qt::RightToLeft;
        const QList<QWidget *> settings = visibleNamed(page.get(), QStringLiteral("GraphSettingsButton"));
        ASSERT_FALSE(settings.isEmpty());
        click(settings.first());
        settle();
        auto *legend = qobject_cast<LegendModal *>(page->legendDialog());
        ASSERT_NE(legend, nullptr);
        LegendBox *box = legend->box();
        auto *scroll = box->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        ASSERT_EQ(LegendBox::rowIds().size(), ids.size());
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0)
            << "the eleven rows fit without scrolling: " << placeInWindow(scroll).height() << " "
            << placeInWindow(legend).height();
        // The rows' controls wholly in sight in the list, and the close button.
        auto inSight = [&] {
            QList<const QWidget *> shown;
            const QRect viewport = placeInWindow(scroll->viewport());
            for (QWidget *w : box->findChildren<QWidget *>())
                if (w->isVisible() && rowControl.match(w->objectName()).hasMatch() &&
                    viewport.contains(placeInWindow(w)))
                    shown.append(w);
            shown.append(legend->findChild<QWidget *>(QStringLiteral("LegendModalClose")));
            return shown;
        };
        // The strip of `id` is where it belongs.
        auto expectAtEndSide = [&](const std::string &what, qint64 id, const QImage &before) {
            QWidget *swatch = box->findChild<QWidget *>(QStringLiteral("LegendColor%1").arg(id));
            ASSERT_NE(swatch, nullptr) << what;
            CustomPointedPopup2 *popup = box->colorPopup();
            ASSERT_TRUE(popup && popup->isShown()) << what << ": the strip did not open";
            const QRect panel = popup->panelRect().toRect(), anchor = placeInWindow(swatch);
            expectBeside(what, panel, anchor, page->size(), popup->pointer());
            if (rtl)
                EXPECT_LT(panel.right(), anchor.left()) << what << ": not at the swatch's left";
            else
                EXPECT_GT(panel.left(), anchor.right()) << what << ": not at the swatch's right";
            // Drawn as before it opened (with a picture from before), or clear of the panel.
            const QImage open = before.isNull() ? QImage() : windowPicture(page.get());
            // The list's scroll bar stays in sight: only the pointer reaches across it.
            const QRect bar = placeInWindow(scroll->verticalScrollBar());
            EXPECT_FALSE(panel.intersects(bar)) << what << ": the strip covers the list's scroll bar";
            if (!before.isNull()) {
                const QRect pointer = popup->pointer().boundingRect().toAlignedRect();
                for (const QRect &part : {QRect(bar.topLeft(), QPoint(bar.right(), pointer.top() - 1)),
                                          QRect(QPoint(bar.left(), pointer.bottom() + 1), bar.bottomRight())})
                    EXPECT_EQ(differingPixels(before, open, part, 8), 0) << what << ": the scroll bar is covered";
            }
            for (const QWidget *control : inSight())
                if (control != swatch) {
                    if (before.isNull())
                        EXPECT_FALSE(panel.intersects(placeInWindow(control)))
                            << what << ": " << control->objectName().toStdString() << " is under the strip";
                    else
                        EXPECT_EQ(differingPixels(before, open, placeInWindow(control), 8), 0)
                            << what << ": " << control->objectName().toStdString() << " is covered";
                }
        };
        // The last rows in sight, before and after scrolling to the list's foot.
        for (const bool atFoot : {false, true}) {
            if (atFoot) {
                wheel(scroll->viewport(), scroll->viewport()->rect().center(), -120 * 10);
                settle();
                ASSERT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
            }
            QList<qint64> lowest;
            for (qint64 id : ids) {
                QWidget *swatch = box->findChild<QWidget *>(QStringLiteral("LegendColor%1").arg(id));
                ASSERT_NE(swatch, nullptr);
                if (placeInWindow(scroll->viewport()).contains(placeInWindow(swatch)))
                    lowest.append(id);
            }
            ASSERT_GE(lowest.size(), 2);
            lowest = lowest.mid(lowest.size() - 2);
            for (qint64 id : lowest) {
                const std::string what = std::string(language) + (atFoot ? " at the foot, row " : " row ") +
                                         std::to_string(id);
                SCOPED_TRACE(what);
                // No ring left from the keyboard round of the row before.
                if (QWidget *focused = QApplication::focusWidget())
                    focused->clearFocus();
                settle();
                // What the user sees compared for the lowest row, the places for the others.
                const QImage before = id == lowest.last() ? windowPicture(page.get()) : QImage();
                click(box->findChild<QWidget *>(QStringLiteral("LegendColor%1").arg(id)));
                settle();
                expectAtEndSide(what + " by click", id, before);
                // The rows are made anew (another row drawn as points) while it is open:
                // the list stays scrolled where it was.
                const int scrolled = scroll->verticalScrollBar()->value();
                const qint64 other = id == ids.first() ? ids.last() : ids.first();
                dataLogging->setPointLoggingDataById(other);
                settle();
                settle(); // the new rows laid out in the scrolled list
                EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled) << what << ": the list scrolled";
                expectAtEndSide(what + " rebuilt", id, QImage());
                dataLogging->setPointLoggingDataById(other);
                settle();
                // (The page stands alone here, without the router that takes Escape.)
                box->colorPopup()->dismiss();
                settle();
                ASSERT_FALSE(box->colorPopup() && box->colorPopup()->isShown()) << what;
                if (id != lowest.last())
                    continue;
                // By the keyboard: Tab onto the swatch, then Space.
                const QString swatchName = QStringLiteral("LegendColor%1").arg(id);
                for (int i = 0; i < 80 && (!QApplication::focusWidget() ||
                                           QApplication::focusWidget()->objectName() != swatchName);
                     ++i)
                    pressKey(page.get(), Qt::Key_Tab);
                ASSERT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == swatchName)
                    << what << ": Tab never reached the swatch";
                pressKey(page.get(), Qt::Key_Space);
                settle();
                expectAtEndSide(what + " by keyboard", id, QImage());
                box->colorPopup()->dismiss();
                settle();
            }
        }
        dataLogging->setShowLegendModal(false);
        settle();
    }
}

} // namespace
} // namespace brenlow::test
