// The recording set-up dialog and the graph-settings dialog over the page.

#include "ScreensFixture.h"

#include "datalogging/screens/DataLoggingViews.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/LegendModal.h"
#include "datalogging/model/RecordingSetup.h"
#include "datalogging/screens/SetupModal.h"
#include "protocol/CommonFunctions.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/DropdownReading.h"
#include "support/InkChecks.h"
#include "support/Pictures.h"
#include "support/PopupChecks.h"
#include "support/UserInput.h"
#include <QAbstractItemView>
#include <QLabel>

#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace brenlow::test {
namespace {

using Rows = QList<QList<qint64>>;

TEST(SetupTiles, RowsFollowTheTileOrderAndPairs)
{
    const struct {
        QList<qint64> ids;
        Rows rows;
    } cases[] = {
        {{20, 54, 82, 83}, {{20}, {54}, {82, 83}}},
        // Unknown ids get no tile; a paired id in the last place fills its row alone.
        {{99, 54, 82}, {{54}, {82}}},
        // The partner of a paired id shares its row whatever it is.
        {{23, 99, 30}, {{23, 99}, {30}}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordingSetup::tileRows(c.ids), c.rows) << c.ids.size();
    // Twelve entries: 4<->9, then 10<->11, then 6<->11.
    const QList<qint64> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(RecordingSetup::tileOrder(twelve), (QList<qint64>{0, 1, 2, 3, 9, 5, 10, 7, 8, 4, 11, 6}));
    // Shorter lists: only the swaps whose two places exist.
    EXPECT_EQ(RecordingSetup::tileOrder({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              (QList<qint64>{0, 1, 2, 3, 9, 5, 6, 7, 8, 4, 10}));
}

class Dialogs : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        installDataLoggingSetupAndLegend();
    }

    SetupModal &openSetup(const QList<qint64> &ids, const QList<qint64> &run, const QString &rate = "02")
    {
        baseData(ids);
        device->setOnlineSensorsIdList(run);
        if (!rate.isEmpty())
            device->setOnlineRate(CommonFunctions::getRate(rate));
        device->setOnlineSamples(100);
        auto &p = openPage();
        dataLogging->setShowSetupModal(true);
        settle();
        auto *dialog = qobject_cast<SetupModal *>(p.setupDialog());
        EXPECT_TRUE(dialog);
        takeWritten();
        return *dialog;
    }

    LegendBox &openLegend(const QList<qint64> &ids)
    {
        baseData(ids);
        auto &p = openPage();
        dataLogging->setShowLegendModal(true);
        settle();
        auto *dialog = qobject_cast<LegendModal *>(p.legendDialog());
        EXPECT_TRUE(dialog);
        return *dialog->box();
    }

    template<class T = A11yFocusable>
    T *named(const QString &name)
    {
        return page->findChild<T *>(name);
    }
    QStringList items(Dropdown *d)
    {
        QStringList out;
        for (int i = 0; i < d->count(); ++i)
            out.append(d->itemText(i));
        return out;
    }
};

TEST_F(Dialogs, SetupSizeTilesAndToggles)
{
    auto &dialog = openSetup({20, 54, 82, 83}, {54});
    EXPECT_EQ(dialog.panel()->size(), QSize(580, 684));
    EXPECT_EQ(ModalFrame::panelSize(QSize(500, 600), 580, 700), QSize(475, 540));
    auto *t82 = named(QStringLiteral("SetupTile82"));
    auto *t83 = named(QStringLiteral("SetupTile83"));
    ASSERT_TRUE(t82 && t83);
    EXPECT_EQ(t82->geometry().top(), t83->geometry().top()); // one row
    EXPECT_LT(t82->geometry().left(), t83->geometry().left());
    assertHitOwner(t83);
    click(t83);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{54, 83}));
    EXPECT_EQ(takeWritten().size(), 1);
    device->setNeedGetResponse(false); // the device answers each set-up before the next goes
    settle();
    click(named(QStringLiteral("SetupTile83")));
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{54}));
    // Removing the last sensor sends a set-up with no sensor.
    takeWritten();
    device->setNeedGetResponse(false);
    settle();
    click(named(QStringLiteral("SetupTile54")));
    EXPECT_TRUE(device->onlineSensorsId().isEmpty());
    EXPECT_EQ(takeWritten(), QStringList{withCs("471411000000000201000000000000000000")});
}

TEST_F(Dialogs, SetupRateListSamplesAndApply)
{
    auto &dialog = openSetup({21, 54, 30}, {54});
    EXPECT_EQ(items(dialog.box()->rateDropdown()).first(), "Manual");
    EXPECT_EQ(dialog.box()->rateDropdown()->currentText(), CommonFunctions::getRate("02").str);
    click(named(QStringLiteral("SetupTile30")));
    settle();
    EXPECT_NE(items(dialog.box()->rateDropdown()).first(), "Manual");
    takeWritten();
    scheduler->advance(1); // each set-up is answered before the next goes

    ASSERT_TRUE(chooseItem(dialog.box()->samplesDropdown(), QStringLiteral("1000")));
    EXPECT_EQ(device->onlineSamples(), 1000);
    EXPECT_EQ(takeWritten().size(), 1);
    // A text that is no rate (the handler's own rule) sends nothing.
    dialog.box()->_selectedSamplingRate(QStringLiteral("no such rate"));
    EXPECT_TRUE(takeWritten().isEmpty());
    scheduler->advance(1);
    settle();
    ASSERT_TRUE(chooseItem(dialog.box()->rateDropdown(), CommonFunctions::getRate("03").str));
    EXPECT_EQ(device->onlineRate().code, "03");
    EXPECT_EQ(takeWritten().size(), 1);
    settle();
    EXPECT_EQ(dialog.box()->samplesDropdown()->currentText(), "1000");

    auto *apply = page->findChild<QPushButton *>(QStringLiteral("SetupApply"));
    ASSERT_TRUE(apply);
    click(apply);
    settle();
    EXPECT_TRUE(takeWritten().isEmpty());
    EXPECT_FALSE(dataLogging->showSetupModal());
    EXPECT_EQ(page->setupDialog(), nullptr);
}

TEST_F(Dialogs, SetupDropdownsShowTheirHints)
{
    baseData({54});
    device->setOnlineRate(Rate());
    ASSERT_EQ(device->onlineSamples(), 0); // nothing set yet
    SetupBox box;
    EXPECT_EQ(box.rateDropdown()->currentIndex(), -1);
    EXPECT_EQ(box.rateDropdown()->placeholderText(), "Select rate");
    EXPECT_EQ(box.samplesDropdown()->currentIndex(), -1);
    EXPECT_EQ(box.samplesDropdown()->placeholderText(), "Select Samples");
    // A tile of a sensor the device did not describe does nothing.
    box._onCheckBoxChanged(21, true);
    EXPECT_FALSE(device->onlineSensorsId().contains(21));
}

TEST_F(Dialogs, LegendRowsLabelsAndActiveRow)
{
    baseData({21, 54, 99});
    LegendBox &box = openLegend({21, 54, 99});
    EXPECT_EQ(LegendBox::rowIds(), (QList<qint64>{21, 54}));
    EXPECT_EQ(LegendBox::rowLabel(1000154), Sensors::getSensorDisplayName(54) + " (1)");
    EXPECT_EQ(LegendBox::rowLabel(1000154), "Light (1)");
    (void)box;

    dataLogging->setActiveLoggingDataById(21);
    settle();
    auto *visible21 = named<IconButtonWidget>(QStringLiteral("LegendVisible21"));
    ASSERT_TRUE(visible21);
    EXPECT_FALSE(visible21->isEnabled()); // the line-active row
    EXPECT_TRUE(named<IconButtonWidget>(QStringLiteral("LegendVisible54"))->isEnabled());

    // Another row becomes active: the prediction goes, and 21's visibility works again.
    dataLogging->setPredictionEditActive();
    OnlineData predicted;
    predicted.sampleNumber = 3;
    dataLogging->addPredictionData(predicted);
    click(named(QStringLiteral("LegendName54")));
    settle();
    EXPECT_EQ(dataLogging->getActiveLoggingData().id, 54);
    EXPECT_TRUE(dataLogging->predictionData().isEmpty());
    EXPECT_FALSE(dataLogging->predictionEditActive());
    ASSERT_TRUE(named<IconButtonWidget>(QStringLiteral("LegendVisible21"))->isEnabled());
    const bool wasVisible = [&] {
        for (const auto &s : dataLogging->loggingData())
            if (s.id == 21)
                return s.isVisible;
        return false;
    }();
    auto visibility21 = [this] {
        for (const auto &s : dataLogging->loggingData())
            if (s.id == 21)
                return s.isVisible;
        return false;
    };
    click(named<IconButtonWidget>(QStringLiteral("LegendVisible21")));
    settle();
    EXPECT_NE(visibility21(), wasVisible);
    click(named<IconButtonWidget>(QStringLiteral("LegendVisible21")));
    settle();
    EXPECT_EQ(visibility21(), wasVisible);

    // Tapping the active row again keeps a drawn prediction.
    dataLogging->addPredictionData(predicted);
    click(named(QStringLiteral("LegendName54")));
    EXPECT_FALSE(dataLogging->predictionData().isEmpty());
}

TEST_F(Dialogs, LegendJoinedRowAndColourPopup)
{
    baseData({54});
    device->setOnlineSensorsIdList({54, 1000154});
    auto joined = dataLogging->getDefaultLoggingDataArray();
    for (auto series : DataLoggingController::getDefaultLoggingDataArray())
        if (series.id == 54) {
            series.id = 1000154;
            series.color = series.barColor = "#fd9a9e"; // a swatch colour in other letter case
            auto list = dataLogging->loggingData();
            list.append(series);
            dataLogging->setLoggingData(list);
        }
    LegendBox &box = openLegend({54});
    device->setOnlineSensorsIdList({54, 1000154});
    settle();
    EXPECT_EQ(LegendBox::rowIds(), (QList<qint64>{54, 1000154}));
    auto *swatch = named(QStringLiteral("LegendColor1000154"));
    ASSERT_TRUE(swatch);
    click(swatch);
    settle();
    ASSERT_TRUE(box.colorPopup() && box.colorPopup()->isShown());
    for (auto *b : box.colorPopupContent()->findChildren<IconButtonWidget *>())
        EXPECT_FALSE(b->property("marked").toBool()) << b->objectName().toStdString();
    auto *yellow = box.colorPopupContent()->findChild<IconButtonWidget *>(QStringLiteral("SwatchE7A900"));
    ASSERT_TRUE(yellow);
    click(yellow);
    settle();
    EXPECT_FALSE(box.colorPopup() && box.colorPopup()->isShown());
    for (const auto &s : dataLogging->loggingData())
        if (s.id == 1000154) {
            EXPECT_EQ(s.color, "#E7A900");
            EXPECT_EQ(s.barColor, "#E7A900");
        }
    click(named(QStringLiteral("LegendColor1000154")));
    settle();
    EXPECT_TRUE(box.colorPopupContent()->findChild<IconButtonWidget *>(QStringLiteral("SwatchE7A900"))
                    ->property("marked").toBool());
}

// Under Hebrew a set-up drop-down has its arrow at the left (end) edge and its
// value at the right; the list opened by a click shows its entries at the right.
TEST_F(Dialogs, UnderHebrewTheSetupDropDownStartsAtTheRightWithItsArrowAtTheLeft)
{
    landing->setLanguage(QStringLiteral("he"));
    auto &dialog = openSetup({21, 54, 30}, {54});
    Dropdown *rate = dialog.box()->rateDropdown();
    ASSERT_TRUE(rate && rate->currentIndex() >= 0);
    const QImage field = rate->grab().toImage();
    // Inside the rounded ends and the border.
    const QRect inside(12, field.height() / 4, field.width() - 24, field.height() / 2);
    const QRect ink = inkBox(field, inside);
    // The arrow is the leftmost ink, the value the rightmost, near the edge.
    auto *arrow = rate->findChild<QLabel *>();
    ASSERT_TRUE(arrow);
    EXPECT_LT(arrow->geometry().center().x(), field.width() / 2);
    EXPECT_GE(ink.left(), arrow->x());
    const int afterArrow = arrow->geometry().right() + 1;
    const QRect value = inkBox(field, QRect(afterArrow, field.height() / 4, field.width() - 12 - afterArrow,
                                            field.height() / 2));
    ASSERT_FALSE(value.isNull());
    EXPECT_LE(field.width() - 1 - value.right(), 30);

    click(rate);
    QAbstractItemView *view = rate->view();
    ASSERT_TRUE(view->isVisible());
    const QImage rows = view->viewport()->grab().toImage();
    const QRect first = view->visualRect(view->currentIndex());
    const QRect entry = inkBox(rows, first);
    ASSERT_FALSE(entry.isNull());
    EXPECT_LT(first.right() - entry.right(), entry.left() - first.left());
    click(rate);
}

// The drop-downs' line ends where the sensor tiles above it end, one margin
// for both, whether the tiles scroll (their scroll bar at the end side) or
// not, in each direction; the rate starts where the tiles start.
TEST_F(Dialogs, TheSetupDropDownsLineUpWithTheTilesAboveThem)
{
    const QList<qint64> few = {54, 21};
    const QList<qint64> many = {20, 24, 54, 85, 30, 12, 18, 13, 19, 51, 21, 27, 64, 82, 83};
    for (const char *language : {"en", "he"})
        for (const auto &ids : {few, many}) {
            SCOPED_TRACE(std::string(language) + " with " + std::to_string(ids.size()) + " sensors");
            landing->setLanguage(QString::fromLatin1(language));
            auto &dialog = openSetup(ids, {54});
            SetupBox *box = dialog.box();
            const bool rtl = box->layoutDirection() == Qt::RightToLeft;
            auto onBox = [box](const QWidget *w) { return QRect(w->mapTo(box, QPoint(0, 0)), w->size()); };
            QRect tiles;
            for (QWidget *tile : box->tilesArea()->findChildren<QWidget *>(QRegularExpression("^SetupTile\\d+$")))
                tiles |= onBox(tile);
            ASSERT_FALSE(tiles.isNull());
            const QRect samples = onBox(box->samplesDropdown());
            const QRect rate = onBox(box->rateDropdown());
            const auto *bar = box->findChild<QScrollArea *>(QStringLiteral("SetupTilesScroll"))->verticalScrollBar();
            EXPECT_EQ(bar->isVisible(), ids == many);
            if (rtl) {
                EXPECT_EQ(samples.left(), tiles.left()) << "the samples' end edge against the tiles'";
                EXPECT_EQ(rate.right(), tiles.right()) << "the rate's start edge against the tiles'";
            } else {
                EXPECT_EQ(samples.right(), tiles.right()) << "the samples' end edge against the tiles'";
                EXPECT_EQ(rate.left(), tiles.left()) << "the rate's start edge against the tiles'";
            }
            dataLogging->setShowSetupModal(false);
            settle();
        }
    landing->setLanguage(QStringLiteral("en"));
}

// The set-up dialog's open lists are cards that stand out from the white
// dialog, its sensor buttons showing through their rounded corners.
TEST_F(Dialogs, TheSetupListsStandOutFromTheDialog)
{
    auto &dialog = openSetup({21, 54, 30}, {54});
    for (Dropdown *field : {dialog.box()->rateDropdown(), dialog.box()->samplesDropdown()}) {
        ASSERT_TRUE(field);
        QWidget *page = field->window();
        const QImage before = screenPicture(page);
        click(field);
        settle();
        ASSERT_TRUE(field->isMenuOpen());
        expectListCard(field->placeholderText().toStdString(), page, field->view()->window(), before);
        pressKey(field->view()->window(), Qt::Key_Escape);
        settle();
    }
}

// A rate reads the same in the closed field and in its open list, laid out
// right to left: "1/שנ'" and "1/ثانية" with the number at the right in both.
TEST_F(Dialogs, RightToLeftTheChosenRateReadsAlikeInTheFieldAndItsList)
{
    const struct {
        const char *language, *rate;
    } cases[] = {{"he", "02"}, {"ar", "02"}, {"he", "04"}, {"ar", "01"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.rate);
        landing->setLanguage(QString::fromLatin1(c.language));
        auto &dialog = openSetup({21, 54, 30}, {54}, QString::fromLatin1(c.rate));
        Dropdown *rate = dialog.box()->rateDropdown();
        ASSERT_TRUE(rate);
        // Past the arrow at the left edge, inside the rounded end at the right.
        expectChosenReadsRightToLeft(rate, QRect(46, rate->height() / 4, rate->width() - 46 - 12, rate->height() / 2));
        dataLogging->setShowSetupModal(false);
        settle();
    }
    landing->setLanguage(QStringLiteral("en"));
}

// How many sharp edges a picture shows in rect: the steps of grey between
// neighbours along the rows that are steeper than a blur leaves them.
int sharpEdges(const QImage &picture, QRect rect)
{
    rect &= picture.rect();
    int edges = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x < rect.right(); ++x)
            edges += std::abs(qGray(picture.pixel(x + 1, y)) - qGray(picture.pixel(x, y))) > 24;
    return edges;
}

// Behind the set-up and graph-settings dialogs the page shows blurred and
// darkened: beside the panel it keeps its colour under the veil, but its lines
// and letters lose their sharp edges.
TEST_F(Dialogs, SetupAndGraphSettingsShowThePageBlurredAndDarkened)
{
    baseData({30, 54});
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    samples(30);
    auto &p = openPage();
    const struct {
        const char *name;
        std::function<void(bool)> show;
        std::function<QWidget *()> dialog;
    } cases[] = {
        {"set-up", [&](bool on) { dataLogging->setShowSetupModal(on); }, [&] { return p.setupDialog(); }},
        {"graph settings", [&](bool on) { dataLogging->setShowLegendModal(on); }, [&] { return p.legendDialog(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.show(true);
        settle();
        auto *dialog = qobject_cast<ModalFrame *>(c.dialog());
        ASSERT_TRUE(dialog);
        const QImage withDialog = windowPicture(dialog);
        // The panel with its shadow.
        const QRect panel = placeInWindow(dialog->panel()).adjusted(-40, -40, 40, 40);
        c.show(false);
        settle();
        ASSERT_EQ(c.dialog(), nullptr);
        const QImage behind = veiled(windowPicture(&p), 120);
        const int h = withDialog.height();
        for (QRect beside : {QRect(0, 0, panel.left(), h), QRect(panel.right() + 1, 0, withDialog.width() - panel.right() - 1, h)}) {
            beside.adjust(8, 8, -8, -8);
            ASSERT_GT(beside.width(), 100);
            EXPECT_LT(meanDistance(meanColour(withDialog, beside), meanColour(behind, beside)), 3.0);
            const int sharp = sharpEdges(behind, beside);
            ASSERT_GT(sharp, 100) << "the page shows lines and letters there";
            EXPECT_LT(sharpEdges(withDialog, beside), sharp / 5) << sharp;
        }
    }
}

} // namespace
} // namespace brenlow::test
