// The table of samples on the page: editing in place, following a recording,
// and its sub-toolbar.

#include "ScreensFixture.h"

#include "datalogging/screens/BarChartBox.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/RecordingSubToolbar.h"
#include "datalogging/table/SamplesTableModel.h"
#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"
#include "settings/UnitText.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/InkChecks.h"
#include "support/QtPrinters.h"
#include "support/TextRecorder.h"
#include "support/UserInput.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QMap>
#include <QSet>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableView>
#include <QTest>

namespace brenlow::test {
namespace {

class TableViewTest : public ScreensFixture {
protected:
    // The table view of `rows` samples of the sensors `ids`, at one a second.
    GridBox &tablePage(int rows = 5, const QList<qint64> &ids = {54})
    {
        baseData(ids);
        device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
        samples(rows);
        dataLogging->setActiveFunction(QStringLiteral("Table"));
        openPage();
        auto *box = page->findChild<GridBox *>(QStringLiteral("GridBox"));
        EXPECT_TRUE(box);
        EXPECT_EQ(page->views()->currentWidget(), box);
        return *box;
    }

    QLineEdit *doubleClick(GridBox &box, int row, int column)
    {
        QTableView *table = box.table();
        const QRect cell = table->visualRect(box.model()->index(row, column));
        click(table->viewport(), cell.center());
        test::doubleClick(table->viewport(), cell.center());
        settle();
        return table->findChild<QLineEdit *>(QStringLiteral("GridEditField"));
    }
};

TEST_F(TableViewTest, DoubleClickEditsAValueWhileIdle)
{
    GridBox &box = tablePage();
    ASSERT_EQ(box.model()->rowCount(), 5);
    EXPECT_EQ(doubleClick(box, 0, 0), nullptr); // the time column is not editable

    struct Case {
        const char *typed;
        std::optional<double> stored;
    } cases[] = {{"abc", std::nullopt}, {"1e3", 1000.0}, {"1e25", std::nullopt}, {"12a", 12.0}};
    for (const auto &c : cases) {
        const double before = *device->onlineData()[2].data[0].value;
        QLineEdit *field = doubleClick(box, 2, 1);
        ASSERT_TRUE(field) << c.typed;
        EXPECT_TRUE(field->hasFocus() || field->isVisible());
        field->selectAll();
        typeText(field, QString::fromLatin1(c.typed));
        pressKey(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(*device->onlineData()[2].data[0].value, c.stored.value_or(before)) << c.typed;
    }
}

TEST_F(TableViewTest, HebrewHeadersIsolateTheirUnits)
{
    landing->setLanguage(QStringLiteral("he"));
    GridBox *box = &tablePage(3, {30});
    const auto shown = [](const QString &name, const QString &unit) {
        return UnitText::kRightToLeftIsolate + name + " (" + UnitText::kFirstStrongIsolate + unit
               + UnitText::kPopDirectionalIsolate + ")" + UnitText::kPopDirectionalIsolate;
    };
    QAbstractItemModel *model = box->table()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), shown(translate("Time"), "שנ'"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), shown(Sensors::getSensorDisplayName(30), "°C"));
}

// Under Hebrew and Arabic a negative value reads "-9", its minus at the left
// of its digits, in its cell and in the field that edits it.
TEST_F(TableViewTest, ANegativeValueKeepsItsMinusAtTheLeftRightToLeft)
{
    baseData({54});
    samples(3, -8.6);
    dataLogging->setActiveFunction(QStringLiteral("Table"));
    startShell();
    settle();
    for (const char *language : {"he", "ar"}) {
        SCOPED_TRACE(language);
        DataLoggingPage *shown = routedPage(language);
        ASSERT_TRUE(shown);
        auto *box = shown->findChild<GridBox *>(QStringLiteral("GridBox"));
        ASSERT_TRUE(box);
        QTableView *table = box->table();
        ASSERT_EQ(table->layoutDirection(), Qt::RightToLeft);
        const QModelIndex index = box->model()->index(0, 1);
        const QString text = index.data().toString();
        ASSERT_TRUE(text.startsWith(u'-')) << text.toStdString();
        const QRect cell = table->visualRect(index).adjusted(2, 2, -2, -2);
        EXPECT_FALSE(readsRightToLeft(table->viewport()->grab().toImage(), cell, text, table->font()))
            << "the cell shows the minus after the digits";
        QLineEdit *field = doubleClick(*box, 0, 1);
        ASSERT_TRUE(field);
        pressKey(field, Qt::Key_End); // the text as typed, not lit as selected
        const QImage edited = field->grab().toImage();
        EXPECT_FALSE(readsRightToLeft(edited, edited.rect().adjusted(2, 2, -4, -4), field->text(), field->font()))
            << "the edit field shows the minus after the digits";
        pressKey(field, Qt::Key_Escape);
        shell->router().pop();
        settle();
    }
}

// Under Hebrew every "name (unit)" reads name first, its unit after it, where
// the screen draws it: the table's headers and the column view's sensor button
// (both in rows laid out left to right) as the line view's button.
TEST_F(TableViewTest, HebrewNamesAndUnitsReadNameFirstOnEveryView)
{
    landing->setLanguage(QStringLiteral("he"));
    GridBox *box = &tablePage(3, {30});
    QHeaderView *header = box->table()->horizontalHeader();
    const QImage headers = header->viewport()->grab().toImage();
    QFont headerFont = header->font();
    headerFont.setPixelSize(16);
    // The sensor's column: a Hebrew name and a Latin unit. (The time column's
    // name and unit are both Hebrew words, which read alike either way.)
    const int column = 1;
    const QString text = box->model()->headerData(column, Qt::Horizontal).toString();
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height() - 4);
    EXPECT_TRUE(readsRightToLeft(headers, section.adjusted(6, 0, -6, 0), text, headerFont));

    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    settle();
    auto *bars = page->findChild<BarChartBox *>(QStringLiteral("BarChartBox"));
    ASSERT_TRUE(bars);
    QAbstractButton *button = bars->displaySensorButton();
    ASSERT_TRUE(button && button->isVisible());
    const QImage shown = button->grab().toImage();
    // The text beside the sensor's circle.
    EXPECT_TRUE(readsRightToLeft(shown, QRect(55, 8, button->width() - 60, button->height() - 16), button->text(),
                                 button->font()));
}

// In Arabic the table's time column is headed with the word of elapsed time,
// not with the clock time that heads the start column of the download list.
TEST_F(TableViewTest, ArabicElapsedTimeReadsApartFromClockTime)
{
    landing->setLanguage(QStringLiteral("ar"));
    baseData({54});
    device->setOnlineRate(CommonFunctions::getRate(QStringLiteral("02")));
    samples(3);
    DeviceStatus status;
    status.experimentsCount = 1;
    device->setDeviceStatus(status);
    openPage();
    QWidget *views = page->toolbar()->findChild<QWidget *>(QStringLiteral("ToolbarView"));
    ASSERT_TRUE(assertHitOwner(views));
    click(views);
    ASSERT_TRUE(page->toolbar()->displayPopup() && page->toolbar()->displayPopup()->isShown());
    click(page->toolbar()->displayPopup()->layer()->findChild<QWidget *>(QStringLiteral("DisplayTable")));
    settle();
    auto *box = page->findChild<GridBox *>(QStringLiteral("GridBox"));
    ASSERT_TRUE(box && box->isVisible());
    const QString elapsed = box->table()->model()->headerData(0, Qt::Horizontal).toString();
    EXPECT_TRUE(elapsed.contains(QStringLiteral("الزمن"))) << elapsed.toStdString();
    EXPECT_FALSE(elapsed.contains(QStringLiteral("الوقت"))) << elapsed.toStdString();

    click(page->toolbar()->button(QStringLiteral("ToolbarFiles")));
    settle();
    click(page->toolbar()->menuItem(QStringLiteral("FilesDownload")));
    scheduler->advance(50);
    settle();
    auto *list = qobject_cast<DownloadDialog *>(page->downloadDialog());
    ASSERT_NE(list, nullptr);
    parser->pushBuffer(withCs("2e6955" "01" "0003" "02" "012c" "050324" "130709" "0000"));
    device->setDeviceStatus(status); // the status the dialog asked for after the list
    settle();
    ASSERT_FALSE(list->isShowingSpinner());
    EXPECT_EQ(list->grid()->horizontalHeaderItem(2)->text(), QStringLiteral("الوقت"));
}

// In narrow columns a header still shows its whole text, its unit included:
// on two lines or smaller, never cut short with an ellipsis.
TEST_F(TableViewTest, NarrowColumnsShowTheirWholeHeaders)
{
    GridBox *box = &tablePage(3, {30, 51, 54, 21, 84, 83, 82, 64, 33, 20});
    QHeaderView *header = box->table()->horizontalHeader();
    QAbstractItemModel *model = box->table()->model();
    const auto runs = TextRecorder::textsOf(header);
    const QRegularExpression blanks(QStringLiteral("[\\s\\x{2066}-\\x{2069}]")); // blanks and direction isolates
    ASSERT_GE(model->columnCount(), 11);
    for (int c = 0; c < model->columnCount(); ++c) {
        const int left = header->sectionViewportPosition(c);
        QString drawn;
        for (const auto &run : runs)
            if (run.at.x() >= left && run.at.x() < left + header->sectionSize(c))
                drawn += run.text;
        const QString text = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(drawn.remove(blanks), QString(text).remove(blanks)) << "column " << c;
    }
}

// In narrow columns the headers stay alike: the long temperature names are
// drawn at the size of every other header, their letters wholly inside the
// header row, at the size the headers have in wide columns.
TEST_F(TableViewTest, NarrowColumnsDrawEveryHeaderAlikeAndWhole)
{
    GridBox *box = &tablePage(3, {30, 51, 54, 21, 84, 83, 82, 64, 33, 20, 24});
    QHeaderView *header = box->table()->horizontalHeader();
    QAbstractItemModel *model = box->table()->model();
    ASSERT_EQ(model->columnCount(), 12);
    ASSERT_LT(header->sectionSize(1), 130) << "narrow columns";
    QMap<int, QSet<int>> sizes; // column: the pixel sizes of its runs
    for (const auto &run : TextRecorder::textsOf(header)) {
        const int column = header->logicalIndexAt(int(run.at.x()));
        sizes[column].insert(run.font.pixelSize());
        const QFontMetricsF metrics(run.font);
        EXPECT_GE(run.at.y() - metrics.ascent(), 0) << run.text.toStdString();
        EXPECT_LE(run.at.y() + metrics.descent(), header->height()) << run.text.toStdString();
    }
    ASSERT_EQ(sizes.size(), 12);
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        EXPECT_EQ(it.value(), QSet<int>{16}) << model->headerData(it.key(), Qt::Horizontal).toString().toStdString();
}

TEST_F(TableViewTest, NoEditFieldWhileRecordingOrRunningRules)
{
    GridBox &box = tablePage();
    // A running rule set keeps the rows.
    device->setMainMode(QStringLiteral("02"));
    settle();
    EXPECT_EQ(doubleClick(box, 1, 1), nullptr);
    device->setMainMode(QStringLiteral("00"));
    settle();
    samples(3);
    device->setMainMode(QStringLiteral("01"));
    settle();
    samples(2);
    settle();
    EXPECT_EQ(doubleClick(box, 1, 1), nullptr);
}

TEST_F(TableViewTest, RecordingInsertsRowsAtMostOnceAFrameAndFollowsTheNewest)
{
    GridBox &box = tablePage(0);
    device->setMainMode(QStringLiteral("01"));
    settle();
    int inserted = 0, resets = 0, followed = 0;
    // The connections go with `counting`, before the counts: the page lives
    // on into the fixture's tear-down.
    QObject counting;
    QObject::connect(box.model(), &QAbstractItemModel::rowsInserted, &counting, [&] { ++inserted; });
    QObject::connect(box.model(), &QAbstractItemModel::modelReset, &counting, [&] { ++resets; });
    QObject::connect(&box, &GridBox::followedLastRow, &counting, [&] { ++followed; });
    // 40 samples at 100 a second: 0.4 s, a dozen frames.
    for (int i = 0; i < 40; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        SensorData reading = device->sensorsData()[0];
        reading.value = i;
        row.data.append(reading);
        device->addOnlineData(row);
        scheduler->advance(10);
        settle();
    }
    scheduler->advance(33);
    settle();
    EXPECT_EQ(box.model()->rowCount(), 40);
    EXPECT_GE(inserted, 10);
    EXPECT_LE(inserted, 14);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(followed, inserted);
    const QRect last = box.table()->visualRect(box.model()->index(39, 0));
    EXPECT_TRUE(box.table()->viewport()->rect().contains(last.center()));
}

TEST_F(TableViewTest, CellsLookAsTheStyleDrawsThem)
{
    // Cells whose text is laid out once and kept show what the style draws:
    // plain, selected, and cut short in narrow columns. The style's focus
    // frame is left out: the table marks a keyboard focus with its own ring.
    struct WithoutFocusFrame : QStyledItemDelegate {
        void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            QStyleOptionViewItem plain = option;
            plain.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, plain, index);
        }
    };
    GridBox &box = tablePage(30);
    QTableView *table = box.table();
    // The table as drawn once it has done changing: a resize lays its
    // columns out again over a few turns, and what one turn shows of that
    // is not yet the table's picture.
    const auto picture = [&] {
        QImage before;
        QImage now;
        for (int turn = 0; turn < 20 && (turn < 2 || now != before); ++turn) {
            settle();
            before = now;
            now = table->viewport()->grab().toImage();
        }
        return now;
    };
    const auto styleOnly = [&] {
        QAbstractItemDelegate *own = table->itemDelegate();
        WithoutFocusFrame plain;
        table->setItemDelegate(&plain);
        const QImage image = picture();
        table->setItemDelegate(own);
        return image;
    };
    click(table->viewport(), table->visualRect(box.model()->index(2, 1)).center());
    const QImage wide = picture();
    EXPECT_EQ(wide, styleOnly());
    EXPECT_EQ(wide, picture()); // drawn again from the kept text
    table->resize(90, table->height());
    const QImage narrow = picture();
    EXPECT_EQ(narrow, styleOnly());
}

TEST_F(TableViewTest, SubToolbarActionsFollowTheDevice)
{
    GridBox &box = tablePage();
    RecordingSubToolbar *bar = box.subToolbar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(enabled(bar->setupButton()));
    EXPECT_TRUE(enabled(bar->recordButton()));
    EXPECT_EQ(bar->stopButton(), nullptr);
    click(bar->setupButton());
    settle();
    EXPECT_TRUE(dataLogging->showSetupModal());
    dataLogging->setShowSetupModal(false);

    device->setMainMode(QStringLiteral("01"));
    settle();
    EXPECT_FALSE(enabled(bar->setupButton()));
    EXPECT_EQ(bar->recordButton(), nullptr);
    ASSERT_TRUE(bar->stopButton());
    device->setMainMode(QStringLiteral("00"));
    device->setOnlineSensorsIdList({});
    settle();
    EXPECT_FALSE(enabled(bar->recordButton()));
    EXPECT_TRUE(enabled(bar->setupButton()));

    // Beside a split chart the table has no sub-toolbar.
    dataLogging->setActiveFunction(QStringLiteral("Line"));
    dataLogging->setSplitLineActive();
    settle();
    EXPECT_FALSE(GridBox::hasSubToolbar());
}

} // namespace
} // namespace brenlow::test
