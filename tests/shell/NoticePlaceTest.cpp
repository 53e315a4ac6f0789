// Where the notices stand: on every page, the notice across the top and the
// page's own message at its foot cover none of the page's controls, so that a
// control the user needs while a notice shows (Stop during a playback) stays
// in sight and in reach.

#include "datalogging/screens/ScreensFixture.h"

#include "art/ArtController.h"
#include "art/screens/ArtCanvas.h"
#include "art/screens/ArtFrameSlot.h"
#include "coding/CodingController.h"
#include "support/FakeBlockEditor.h"
#include "composer/ComposerController.h"
#include "composer/screens/ComposerGrid.h"
#include "control/ControlController.h"
#include "sensing/SensingController.h"
#include "protocol/CommonFunctions.h"
#include "protocol/DeviceStatus.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/NoticeBar.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/DownloadDialog.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTableView>

#include <qcustomplot.h>

#include <algorithm>

namespace brenlow::test {
namespace {

struct PageCase {
    const char *name;
    const char *route;
    std::function<void()> prepare = {};
    // Shows the page's own message; none for a page without one.
    std::function<void()> message = {};
    // Run on the page once it is shown (a dialog opened by clicks).
    std::function<void(QWidget *)> opened = {};
};

// What a user clicks, drags or types into: buttons, sliders, fields, lists,
// editors, and the painted tap areas of the art and composer pages.
bool isControl(const QWidget *w)
{
    const bool editor = qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w);
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w) || editor
           || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const ComposerGrid *>(w)
           || qobject_cast<const ArtCanvas *>(w) || qobject_cast<const ArtFrameSlot *>(w);
}

class NoticePlace : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        baseData({30, 54, 21, 84});
        samples(20);
        startShell();
        settle();
    }

    // Each visible control of the page that `notice` (root coordinates) covers,
    // by name; under an open download dialog, only the dialog's own.
    static QStringList covered(QWidget *page, const QRect &notice)
    {
        QStringList names;
        DownloadDialog *dialog = page->findChild<DownloadDialog *>();
        if (dialog && !dialog->isVisible())
            dialog = nullptr;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || !isControl(w) || (dialog && !dialog->isAncestorOf(w)))
                continue;
            QRect place(w->mapTo(page->parentWidget(), QPoint(0, 0)), w->size());
            // A table's header and rows: the empty part under its last row
            // takes no press that acts.
            if (const auto *table = qobject_cast<const QTableView *>(w); table && table->model()) {
                const int rows = table->model()->rowCount();
                const int used = rows > 0 ? table->rowViewportPosition(rows - 1) + table->rowHeight(rows - 1) : 0;
                place.setHeight(std::min(place.height(), table->viewport()->mapTo(w, QPoint(0, used)).y() + 1));
            }
            if (place.intersects(notice))
                names.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName());
        }
        return names;
    }

    static QRect inRoot(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

    std::vector<PageCase> pages()
    {
        auto *sensing = &SensingController::to();
        const QString wide = QStringLiteral("No_audio_output");
        return {
            {"home", "/"},
            {"sensing-gauges", "/Sensing", [sensing] { sensing->setActiveDisplay("Gauges"); }},
            {"sensing-bars", "/Sensing", [sensing] { sensing->setActiveDisplay("Bars"); }},
            {"sensing-pictographs", "/Sensing", [sensing] { sensing->setActiveDisplay("Pictographs"); }},
            {"datalogging-line", "/DataLoggingView", {}, [this] { dataLogging->showMsg(QStringLiteral("Memory full"), 520); }},
            {"datalogging-bars", "/DataLoggingView", [this] { dataLogging->setActiveFunction(QStringLiteral("Bars")); },
             [this] { dataLogging->showMsg(QStringLiteral("Memory full"), 520); }},
            {"datalogging-table", "/DataLoggingView", [this] { dataLogging->setActiveFunction(QStringLiteral("Table")); },
             [this] { dataLogging->showMsg(QStringLiteral("Memory full"), 520); }},
            {"control", "/Control"},
            {"coding", "/CodingView", {}, [] { CodingController::to().showMsg(QStringLiteral("Could_not_read_the_file")); }},
            {"art", "/Art", {}, [] { ArtController::to().showMsg(QStringLiteral("can't upload more than 60 frames")); }},
            {"composer", "/ComposerView", {}, [wide] { ComposerController::to().showMsg(wide); }},
        };
    }

    // The bar has slid into place, as a user sees it.
    void slideEnded()
    {
        for (auto *slide : shell->noticeBar()->findChildren<QPropertyAnimation *>())
            slide->setCurrentTime(slide->duration());
        settle();
    }

    // The controls of the page on top that the notice covers, by name.
    QString noticeCovers()
    {
        NoticeBar *bar = shell->noticeBar();
        if (!bar->isVisible())
            return QStringLiteral("(no notice)");
        return covered(shell->router().top(), inRoot(bar)).join(QStringLiteral(", "));
    }

    // The data-logging page of a recording device in `language`, and the
    // stop-first question its Files menu's Download asks.
    DataLoggingPage *askToStopRecording(const char *language)
    {
        device->setMainMode(QStringLiteral("01"));
        landing->setLanguage(QString::fromLatin1(language));
        settle();
        shell->router().push(QStringLiteral("/DataLoggingView"));
        settle();
        auto *page = qobject_cast<DataLoggingPage *>(shell->router().top());
        if (!page)
            return nullptr;
        click(page->toolbar()->button(QStringLiteral("ToolbarFiles")));
        settle();
        click(page->toolbar()->menuItem(QStringLiteral("FilesDownload")));
        settle();
        slideEnded();
        return page;
    }

    QWidget *open(const PageCase &page)
    {
        while (shell->router().depth() > 1)
            shell->router().pop();
        dataLogging->setShowDownloadModal(false);
        settle();
        if (page.prepare)
            page.prepare();
        if (QLatin1String(page.route) != QLatin1String("/"))
            shell->router().push(QString::fromLatin1(page.route));
        settle();
        if (page.opened)
            page.opened(shell->router().top());
        return shell->router().top();
    }

    // The data-logging page with its download dialog open (no device here to
    // offer Files > Download: the dialog's own state opens it), waiting for
    // its list, or with `listed` stored runs listed.
    PageCase downloadDialogCase(int listed = 0)
    {
        return {"datalogging-download", "/DataLoggingView", {}, {}, [this, listed](QWidget *page) {
                    dataLogging->setShowDownloadModal(true);
                    settle();
                    ASSERT_NE(page->findChild<DownloadDialog *>(), nullptr);
                    if (listed == 0)
                        return;
                    scheduler->advance(10);
                    for (int i = 0; i < listed; ++i) {
                        ExperimentInformation info;
                        info.date = QStringLiteral("05 Mar 2024");
                        info.dateTime = QStringLiteral("13:07:0%1").arg(i);
                        info.rateData = CommonFunctions::getRate(QStringLiteral("02"));
                        info.samples = 100;
                        info.expNum = i + 1;
                        info.expNumHex = QStringLiteral("0%1").arg(i + 1);
                        info.sensIds = {30, 54};
                        device->addExperimentInfo(info);
                    }
                    DeviceStatus status;
                    status.experimentsCount = listed;
                    device->setDeviceStatus(status);
                    settle();
                }};
    }

    // Shows `text` as a message that ends a wait over `page` and checks where
    // it stands: in the window, whole, over none of the page's controls nor
    // what is read there; wrapped only where the room it stands in (the
    // page's, or the box of the dialog it stands in) is narrower than its line
    // with its clearance. Then the user's next key takes it away once it has
    // been shown its reading time (`readToItsEnd`), else it is withdrawn.
    void expectWindowMessageClear(QWidget *page, const QString &text, bool readToItsEnd = true)
    {
        dataLogging->showLastingMsg(text);
        settle();
        MessageBar *bar = nullptr;
        for (MessageBar *shown : root->findChildren<MessageBar *>())
            if (shown->isVisible() && shown->text() == Helpers::inTextDirection(text))
                bar = shown;
        ASSERT_NE(bar, nullptr);
        const int line = bar->fontMetrics().lineSpacing();
        EXPECT_GE(bar->height(), bar->heightForWidth(bar->width())) << "its text is cut";
        if (bar->height() >= 2 * line + 24) {
            // Wrapped inside a dialog's box: its one line does not fit between
            // the box's edges with the clearance at both ends.
            bool inBox = false;
            for (DownloadDialog *dialog : page->findChildren<DownloadDialog *>()) {
                const QRect box = inRoot(dialog->panel());
                if (!dialog->isVisible() || !box.contains(inRoot(bar)))
                    continue;
                inBox = true;
                bar->setWordWrap(false);
                const int oneLine = bar->sizeHint().width();
                bar->setWordWrap(true);
                EXPECT_LT(box.width() - 2, oneLine + 2 * MessageBar::kClearance)
                    << "wrapped at " << bar->width() << " wide in a box " << box.width() << " wide";
            }
            // Else in the room the page keeps for its messages, narrower than its line.
            if (!inBox) {
                const QRect room = bar->freeArea();
                EXPECT_LT(room.width(), bar->fontMetrics().horizontalAdvance(bar->text()) + 32)
                    << "wrapped at " << bar->width() << " wide";
                EXPECT_TRUE(room.contains(inRoot(bar))) << "wrapped out of the page's room";
            }
        }
        EXPECT_TRUE(root->rect().contains(inRoot(bar)));
        EXPECT_EQ(covered(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "");
        EXPECT_EQ(coveredTexts(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "");
        if (readToItsEnd) {
            scheduler->advance(MessageBar::readingMs(text));
            pressKey(root.get(), Qt::Key_Shift);
        } else {
            dataLogging->withdrawMsg(text);
        }
        settle();
        ASSERT_FALSE(bar->isVisible());
    }

    // What the user reads that is no widget of its own, and that `place`
    // (root coordinates) covers: the tick labels and titles that the charts in
    // sight (none under an open download dialog) paint by their axes (placed from each axis's ticks, fonts and
    // paddings, as the chart lays them out), the edge of the download
    // dialog's box, which a message stands wholly inside or outside of, and
    // that dialog's title.
    static QStringList coveredTexts(QWidget *page, const QRect &place)
    {
        QStringList names;
        DownloadDialog *over = page->findChild<DownloadDialog *>();
        if (over && !over->isVisible())
            over = nullptr;
        for (QCustomPlot *plot : page->findChildren<QCustomPlot *>()) {
            // Under an open download dialog the charts are out of sight.
            if (!plot->isVisible() || (over && !over->isAncestorOf(plot)))
                continue;
            const QPoint origin = plot->mapTo(plot->window(), QPoint(0, 0));
            for (QCPAxisRect *area : plot->axisRects())
                for (QCPAxis *axis : area->axes()) {
                    if (!axis->visible())
                        continue;
                    const QCPAxis::AxisType side = axis->axisType();
                    const bool across = side == QCPAxis::atBottom || side == QCPAxis::atTop;
                    const int out = axis->offset() + axis->tickLengthOut() + axis->tickLabelPadding();
                    // A text `size` big whose near edge stands `from` off the
                    // axis, centred at `at` along it.
                    const auto placed = [&](int from, int at, QSize size) {
                        switch (side) {
                        case QCPAxis::atBottom:
                            return QRect(at - size.width() / 2, area->bottom() + from, size.width(), size.height());
                        case QCPAxis::atTop:
                            return QRect(at - size.width() / 2, area->top() - from - size.height(), size.width(), size.height());
                        case QCPAxis::atLeft:
                            return QRect(area->left() - from - size.width(), at - size.height() / 2, size.width(), size.height());
                        case QCPAxis::atRight:
                            break;
                        }
                        return QRect(area->right() + from, at - size.height() / 2, size.width(), size.height());
                    };
                    int depth = 0;
                    if (axis->tickLabels()) {
                        const QFontMetrics metrics(axis->tickLabelFont());
                        const QVector<double> ticks = axis->tickVector();
                        const QVector<QString> labels = axis->tickVectorLabels();
                        for (qsizetype i = 0; i < std::min(ticks.size(), labels.size()); ++i) {
                            if (!axis->range().contains(ticks[i]))
                                continue;
                            const QSize size = metrics.size(0, labels[i]);
                            depth = std::max(depth, across ? size.height() : size.width());
                            const QRect text = placed(out, qRound(axis->coordToPixel(ticks[i])), size).translated(origin);
                            if (text.intersects(place))
                                names.append(QStringLiteral("tick label ") + labels[i]);
                        }
                    }
                    if (!axis->label().isEmpty()) {
                        const QSize size = QFontMetrics(axis->labelFont()).size(0, axis->label());
                        const QPoint centre = area->center();
                        const QRect text = placed(out + depth + axis->labelPadding(), across ? centre.x() : centre.y(),
                                                  across ? size : size.transposed())
                                               .translated(origin);
                        if (text.intersects(place))
                            names.append(QStringLiteral("axis title ") + axis->label());
                    }
                }
        }
        for (DownloadDialog *dialog : page->findChildren<DownloadDialog *>()) {
            if (!dialog->isVisible())
                continue;
            const QRect box = inRoot(dialog->panel());
            if (box.intersects(place) && !box.contains(place))
                names.append(QStringLiteral("the download dialog's edge"));
            auto *title = dialog->findChild<QLabel *>(QStringLiteral("DownloadTitle"));
            if (title && title->isVisible() && inRoot(title).intersects(place))
                names.append(QStringLiteral("the download dialog's title"));
        }
        return names;
    }
};

TEST_F(NoticePlace, TheNoticeAcrossTheTopCoversNoControlOfAnyPage)
{
    auto cases = pages();
    cases.push_back(downloadDialogCase());
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *page = open(c);
        ASSERT_NE(page, nullptr);
        // A note, and the stop-first notice with the longest texts it has: the
        // device records, or runs a rule.
        for (const char *mode : {"", "01", "02"}) {
            const bool stopFirst = *mode;
            device->setMainMode(QString::fromLatin1(stopFirst ? mode : "00"));
            if (stopFirst)
                control->showStopMsg();
            else
                control->showMsg(QStringLiteral("Note"), QStringLiteral("Started"));
            settle();
            NoticeBar *bar = shell->noticeBar();
            for (auto *slide : bar->findChildren<QPropertyAnimation *>())
                slide->setCurrentTime(slide->duration());
            QCoreApplication::processEvents();
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(covered(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "")
                << (stopFirst ? "stop-first notice, mode " : "note") << mode;
            EXPECT_EQ(coveredTexts(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "")
                << (stopFirst ? "stop-first notice, mode " : "note") << mode;
            control->closeNotice();
            settle();
        }
    }
}

TEST_F(NoticePlace, APagesOwnMessageCoversNoControlOfItsPage)
{
    for (const PageCase &c : pages()) {
        if (!c.message)
            continue;
        SCOPED_TRACE(c.name);
        QWidget *page = open(c);
        ASSERT_NE(page, nullptr);
        c.message();
        settle();
        MessageBar *bar = page->findChild<MessageBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(page->rect().contains(bar->geometry()));
        EXPECT_EQ(covered(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "");
        scheduler->advance(MessageBar::kShowMs);
        settle();
    }
}

// A message that ends a wait shows over whatever page is in sight: over none
// of that page's controls nor the download dialog's title, whole, and on one
// line, in a short, a long and a right-to-left language, at both window sizes.
// Only where the page leaves no room as wide as the line (the art page's
// header at 1100 wide in German) does it wrap, in the room the page keeps for
// its messages.
TEST_F(NoticePlace, AMessageThatEndsAWaitStandsOnOneLineOverNoControlOfAnyPage)
{
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"en", "de", "ru", "ar"}) {
            landing->setLanguage(QString::fromLatin1(language));
            root->resize(size);
            auto cases = pages();
            cases.push_back(downloadDialogCase());
            for (const PageCase &c : cases) {
                const QString key = QStringLiteral("Experiment_list_could_not_be_read");
                SCOPED_TRACE(QStringLiteral("%1 in %2 at %3").arg(QLatin1String(c.name), QLatin1String(language)).arg(size.width()).toStdString());
                QWidget *page = open(c);
                ASSERT_NE(page, nullptr);
                expectWindowMessageClear(page, translate(key));
            }
        }
    }
}

// The longest window messages, said over the sensing gauges and the Control
// page, at both window sizes, left to right and right to left: where no place
// off the controls holds their one line (German, Russian) they take two or
// three lines rather than stand over the gauges' count buttons, and they keep
// clear of the Control panels' titles. A click at each count button's place
// reaches it while the message shows.
TEST_F(NoticePlace, ALongWindowMessageLeavesTheGaugeCountsAndTheControlTitlesInSight)
{
    const auto page = [all = pages()](const char *name) {
        return *std::find_if(all.begin(), all.end(),
                             [name](const PageCase &c) { return QLatin1String(c.name) == QLatin1String(name); });
    };
    const struct {
        PageCase page;
        QStringList needed;
    } cases[] = {
        {page("sensing-gauges"), {"GaugeCount1", "GaugeCount2", "GaugeCount3", "GaugeCount4"}},
        {page("control"), {"ControlIfPanelTitle", "ControlThenPanelTitle"}},
    };
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"en", "de", "ru", "he", "ar"}) {
            landing->setLanguage(QString::fromLatin1(language));
            root->resize(size);
            for (const auto &c : cases) {
                QWidget *shown = open(c.page);
                ASSERT_NE(shown, nullptr);
                for (const char *key : {"Device_records_a_run_of_its_own", "Device_run_kept_in_memory"}) {
                    SCOPED_TRACE(QStringLiteral("%1 in %2 at %3, %4")
                                     .arg(QLatin1String(c.page.name), QLatin1String(language))
                                     .arg(size.width())
                                     .arg(QLatin1String(key))
                                     .toStdString());
                    const QString text = translate(QLatin1String(key));
                    dataLogging->showLastingMsg(text);
                    settle();
                    MessageBar *bar = shell->messageBar();
                    ASSERT_TRUE(bar->isVisible());
                    const QRect place = inRoot(bar);
                    EXPECT_TRUE(root->rect().contains(place));
                    EXPECT_GE(bar->height(), bar->heightForWidth(bar->width())) << "its text is cut";
                    for (const QString &name : c.needed) {
                        QWidget *w = visibleNamed(shown, name).value(0);
                        ASSERT_NE(w, nullptr) << name.toStdString();
                        EXPECT_FALSE(inRoot(w).intersects(place)) << name.toStdString() << " covered";
                    }
                    if (c.needed.first().startsWith(QLatin1String("GaugeCount")))
                        for (int n : {2, 4}) {
                            click(visibleNamed(shown, QStringLiteral("GaugeCount%1").arg(n)).value(0));
                            settle();
                            EXPECT_EQ(SensingController::to().numbersOfGaugesToDisplay(), n);
                        }
                    dataLogging->withdrawMsg(text);
                    settle();
                }
            }
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

// The message that the link ended while the device recorded, the longest
// window message, said over the pages where a long line finds least room, in
// two long languages and both right-to-left ones, at both window sizes: it
// covers none of the page's controls, and leaves in sight the Control panels'
// titles, the landing tiles' labels, the title of an open Configuration
// dialog and the line chart's axis numbers and titles. Where no place holds
// its line it takes more lines.
TEST_F(NoticePlace, TheLinkEndedMessageLeavesTitlesTileLabelsAndChartAxesInSight)
{
    const auto named = [](QStringList names) {
        return [names](QWidget *page) {
            QList<std::pair<QString, QRect>> reads;
            for (const QString &name : names) {
                QWidget *w = visibleNamed(page, name).value(0);
                EXPECT_NE(w, nullptr) << name.toStdString();
                if (w)
                    reads.append({name, inRoot(w)});
            }
            return reads;
        };
    };
    const auto tileLabels = [](QWidget *page) {
        QList<std::pair<QString, QRect>> reads;
        auto *landing = qobject_cast<LandingView *>(page);
        EXPECT_NE(landing, nullptr);
        for (LottieButton *tile : landing ? landing->tiles() : std::vector<LottieButton *>())
            reads.append({tile->label(), LottieButton::labelBarRect(tile->size(), tile->label())
                                             .toAlignedRect()
                                             .translated(tile->mapTo(tile->window(), QPoint(0, 0)))});
        return reads;
    };
    const PageCase configuration{"configuration", "/", {}, {}, [this](QWidget *page) {
                                     auto *landing = qobject_cast<LandingView *>(page);
                                     ASSERT_TRUE(landing && landing->header() && landing->header()->configurationButton());
                                     click(landing->header()->configurationButton());
                                     settle();
                                     ASSERT_EQ(shell->router().top()->objectName(), "ConfigurationDialog");
                                 }};
    const struct {
        PageCase page;
        std::function<QList<std::pair<QString, QRect>>(QWidget *)> reads;
    } cases[] = {
        {{"control", "/Control"}, named({"ControlIfPanelTitle", "ControlThenPanelTitle"})},
        {{"home", "/"}, tileLabels},
        {configuration, named({"ConfigurationTitle"})},
        {{"datalogging-line", "/DataLoggingView"}, [](QWidget *) { return QList<std::pair<QString, QRect>>(); }},
    };
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"de", "ru", "he", "ar"}) {
            landing->setLanguage(QString::fromLatin1(language));
            root->resize(size);
            for (const auto &c : cases) {
                SCOPED_TRACE(QStringLiteral("%1 in %2 at %3").arg(QLatin1String(c.page.name), QLatin1String(language)).arg(size.width()).toStdString());
                QWidget *shown = open(c.page);
                ASSERT_NE(shown, nullptr);
                shown = shell->router().top();
                const QString text = translate(QStringLiteral("Device_run_goes_on_in_memory"));
                dataLogging->showLastingMsg(text);
                settle();
                MessageBar *bar = shell->messageBar();
                ASSERT_TRUE(bar->isVisible());
                const QRect place = inRoot(bar);
                EXPECT_TRUE(root->rect().contains(place));
                EXPECT_GE(bar->height(), bar->heightForWidth(bar->width())) << "its text is cut";
                EXPECT_EQ(covered(shown, place).join(QStringLiteral(", ")).toStdString(), "");
                QStringList reads = coveredTexts(shown, place);
                for (const auto &[name, read] : c.reads(shown))
                    if (read.intersects(place))
                        reads.append(name);
                EXPECT_EQ(reads.join(QStringLiteral(", ")).toStdString(), "")
                    << "message at " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
                dataLogging->withdrawMsg(text);
                settle();
            }
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

// The longest window message, that the device keeps its run in memory, said
// while the download dialog is open: in short and long languages and in both
// right-to-left ones, at both window sizes and at the smallest page a window
// gets, it stands wholly inside the dialog's box or wholly outside it, clear
// of its title; where its line is wider than the box (German, Russian, Greek
// at 1100 wide), it wraps inside the box.
TEST_F(NoticePlace, TheLongestWindowMessageStandsClearOfTheDownloadDialogsEdgeInLongLanguages)
{
    const PageCase waiting = downloadDialogCase();
    const PageCase listed = downloadDialogCase(2);
    for (const char *language : {"en", "de", "ru", "el", "ar", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const QSize size : {QSize(1400, 760), QSize(1100, 700), QSize(1100, 640)}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(QLatin1String(language)).arg(size.width()).arg(size.height()).toStdString());
            root->resize(size);
            QWidget *page = open(waiting);
            ASSERT_NE(page, nullptr);
            expectWindowMessageClear(page, translate(QStringLiteral("Device_run_kept_in_memory")), false);
            // With its list shown, the message and the one that the device
            // records a run of its own stand under the list's rows, over
            // neither the rows, the buttons nor the title.
            SCOPED_TRACE("its list shown");
            page = open(listed);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(visibleNamed(page, QStringLiteral("DownloadGrid")).size() == 1);
            for (const char *key : {"Device_run_kept_in_memory", "Device_records_a_run_of_its_own"})
                expectWindowMessageClear(page, translate(QLatin1String(key)), false);
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

// A page's brief message that comes while a message that ends a wait is shown
// stands clear of it: neither hides the other.
TEST_F(NoticePlace, ABriefMessageStandsClearOfAMessageThatEndsAWait)
{
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        SCOPED_TRACE(size.width());
        root->resize(size);
        QWidget *page = open(pages()[4]); // the data-logging page's line chart
        ASSERT_NE(page, nullptr);
        dataLogging->showLastingMsg(translate(QStringLiteral("Experiment_could_not_be_read")));
        settle();
        dataLogging->showMsg(QStringLiteral("Files should have the same sensor type and sampling rate"), 520);
        settle();
        QList<MessageBar *> shown;
        for (MessageBar *bar : root->findChildren<MessageBar *>())
            if (bar->isVisible())
                shown.append(bar);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_FALSE(inRoot(shown[0]).intersects(inRoot(shown[1])));
        for (MessageBar *bar : shown) {
            EXPECT_TRUE(root->rect().contains(inRoot(bar)));
            EXPECT_EQ(covered(page, inRoot(bar)).join(QStringLiteral(", ")).toStdString(), "");
        }
        scheduler->advance(MessageBar::readingMs(shown[0]->text()));
        pressKey(root.get(), Qt::Key_Shift);
        settle();
    }
}

// The stop-first question of a recording device (Download from the Files
// menu) in every direction and at both window sizes: where the toolbar leaves
// no stretch wide enough at the top, the question wraps or stands below it.
TEST_F(NoticePlace, TheStopFirstQuestionClearsTheToolbarInEveryLanguageAndSize)
{
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"en", "he", "ar"}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(QLatin1String(language)).arg(size.width()).arg(size.height()).toStdString());
            root->resize(size);
            settle();
            ASSERT_NE(askToStopRecording(language), nullptr);
            ASSERT_EQ(control->notice().kind, Notice::Kind::StopFirst);
            EXPECT_EQ(noticeCovers().toStdString(), "");
            EXPECT_TRUE(root->rect().contains(QRect(shell->noticeBar()->pos(), shell->noticeBar()->size())));
            control->closeNotice();
            shell->router().pop();
            settle();
        }
    }
}

// The notice is placed again when what lies under it changes, and only the
// controls in sight count: not those of the pages under the route shown.
TEST_F(NoticePlace, TheNoticeIsPlacedAgainWhenWhatLiesUnderItChanges)
{
    struct Change {
        const char *name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"the window narrows", [this] { root->resize(1100, 700); }},
        {"the language turns to Arabic", [this] { landing->setLanguage(QStringLiteral("ar")); }},
        // The device reports the recording ended: Stop turns into Setup and
        // Record, here under the restart notice (the stop-first question goes
        // with the run).
        {"the toolbar's Stop turns into Record",
         [this] {
             control->showPythonConnectMsg();
             slideEnded();
             device->setMainMode(QStringLiteral("00"));
         }},
        {"the page closes", [this] { shell->router().pop(); }},
        {"another page opens", [this] { shell->router().push(QStringLiteral("/Control")); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        root->resize(1400, 760);
        ASSERT_NE(askToStopRecording("he"), nullptr);
        const QRect before(shell->noticeBar()->pos(), shell->noticeBar()->size());
        change.apply();
        settle();
        slideEnded();
        ASSERT_TRUE(shell->noticeBar()->isVisible());
        EXPECT_EQ(noticeCovers().toStdString(), "") << "placed before at " << before.x() << "," << before.y();
        control->closeNotice();
        while (shell->router().depth() > 1)
            shell->router().pop();
        landing->setLanguage(QStringLiteral("en"));
        settle();
    }
}

// In Hebrew and Arabic every notice and message lays its paragraph out right
// to left, also where its text starts with a Latin word (the device's name, an
// untranslated English message): a label takes the direction of its text's
// first strong letter. In English the texts are shown as they are.
TEST_F(NoticePlace, NoticesAndMessagesReadInTheLanguagesDirectionWhateverTheirFirstLetter)
{
    for (const char *language : {"he", "ar", "en"}) {
        SCOPED_TRACE(language);
        const bool rtl = QLatin1String(language) != QLatin1String("en");
        DataLoggingPage *page = askToStopRecording(language);
        ASSERT_NE(page, nullptr);
        NoticeBar *bar = shell->noticeBar();
        ASSERT_NE(bar->textLabel(), nullptr);
        // The direction a label lays its paragraph out in: "?" at the left end
        // in Hebrew and Arabic; English as it is.
        EXPECT_EQ(bar->textLabel()->text().isRightToLeft(), rtl) << bar->textLabel()->text().toStdString();
        if (!rtl) {
            EXPECT_EQ(bar->textLabel()->text(), control->notice().text);
        }

        control->showMsg(QStringLiteral("Note"), QStringLiteral("Started"));
        settle();
        auto *title = bar->findChild<QLabel *>(QStringLiteral("NoticeTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().isRightToLeft(), rtl);
        EXPECT_EQ(bar->textLabel()->text().isRightToLeft(), rtl);
        control->closeNotice();

        const QString joinError = QStringLiteral("Files should have the same sensor type and sampling rate");
        dataLogging->showMsg(joinError, 520);
        settle();
        auto *message = page->findChild<MessageBar *>();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text().isRightToLeft(), rtl);
        EXPECT_EQ(message->text() == joinError, !rtl);
        scheduler->advance(MessageBar::kShowMs);
        shell->router().pop();
        settle();
    }
}

} // namespace
} // namespace brenlow::test
