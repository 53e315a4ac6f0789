// The page's spreadsheet export and printing, offscreen in virtual time: the
// workbook goes through a temporary file into the local data folder, and the
// printed page is read back with the PDF reader.

#include "ScreensFixture.h"

#include "datalogging/export/ImagePagePdf.h"
#include "datalogging/screens/BarChart.h"
#include "datalogging/screens/BarChartBox.h"
#include "datalogging/screens/DataLoggingToolbar.h"
#include "datalogging/screens/GridBox.h"
#include "datalogging/screens/SplineBox.h"
#include "datalogging/screens/SplineChart.h"
#include "datalogging/screens/ExportActions.h"
#include "datalogging/screens/ToolbarActions.h"
#include "settings/files/PrintFacility.h"
#include "shell/print/DialogPrintFacility.h"
#include "support/UserInput.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QStackedWidget>
#include <QTableView>

#include <cmath>

namespace brenlow::test {
namespace {

// Stands in for the system opener: it records the paths it is asked to open and replies with a
// preset answer, so no outside program starts during a test.
struct Opener : OpenWithSystem {
    // The comma appends the path before the answer is given back, so a refused launch is recorded
    // too.
    bool openFile(const QString &path) override { return opened.append(path), answer; }
    bool showInFileManager(const QString &) override { return true; }
    QStringList opened;
    bool answer = true;
};

// Workbooks waiting in the temporary folder.
QStringList pendingWorkbooks()
{
    // Gives bare file names, not full paths. On Unix tempPath reads TMPDIR at each call, so the
    // listing follows the folder that SetUp points to.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("brenlow-workbook-*")}, QDir::Files);
}

class Export : public ScreensFixture {
protected:
    // The base goes first, because the lines after it already use the temporary folder and the
    // scripted picker.
    void SetUp() override
    {
        ScreensFixture::SetUp();
        // The temporary folder of this test alone, so that no other run's file is counted.
        savedTmp = qgetenv("TMPDIR");
        // TMPDIR is saved before this assertion because TearDown runs even after a fatal failure
        // here and restores from savedTmp. The folder has to exist before the variable names it.
        ASSERT_TRUE(QDir().mkpath(temp.filePath("tmp")));
        qputenv("TMPDIR", QFile::encodeName(temp.filePath("tmp")));
        picker = scripted;
        // Which workbooks wait in the temporary folder while the dialog is open.
        picker->whileSaveDialogOpen = [this] {
            // Overwritten each time the callback runs, so a test sees the state of its latest save
            // dialog.
            pendingDuringDialog = pendingWorkbooks();
            busyDuringDialog = QGuiApplication::overrideCursor() != nullptr;
        };
        // The registry receives ownership through the unique_ptr; the fixture keeps a plain
        // pointer to set the answer and read the recorded paths. The cast is unchecked and relies
        // on put returning the object just handed in.
        opener = &static_cast<Opener &>(Registry::put<OpenWithSystem>(std::make_unique<Opener>()));
        baseData();
        samples(3);
    }
    void TearDown() override
    {
        // A null array means the variable was not set at all, so it is removed again instead of
        // being left behind as an empty value.
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
        ScreensFixture::TearDown();
    }

    // Where the tests expect saved workbooks. The path handed to the picker is cleaned before it
    // is compared with this one.
    QString dataFolder() const { return locations->documentsDir + "/Corbanel/Brenlow/Science/en/Data"; }
    // Opens the page's files menu and clicks an entry, as a user does.
    void fromFilesMenu(const QString &entry)
    {
        // Reuses the page if the test already opened one, so several entries can be clicked in a
        // row on the same page.
        DataLoggingPage &p = page ? *page : openPage();
        click(p.toolbar()->button(QStringLiteral("ToolbarFiles")));
        // The menu needs time to come up before its entry can be looked up and clicked.
        settle();
        QWidget *item = p.toolbar()->menuItem(entry);
        ASSERT_NE(item, nullptr);
        click(item);
        settle();
    }

    QByteArray savedTmp;
    ScriptedPicker *picker = nullptr;
    QStringList pendingDuringDialog;
    bool busyDuringDialog = false;
    Opener *opener = nullptr;
};

TEST_F(Export, WorkbookIsSavedInTheLocalTreeUnderTheNameRuleAndOpened)
{
    // Fixes the clock that the proposed name is built from: 14:07:55 on 13 December 2023 becomes
    // 14.07.55_13.12.2023.
    scheduler->setDateTimeUtc(QDateTime(QDate(2023, 12, 13), QTime(14, 7, 55), Qt::UTC));
    openPage();
    // A title that is itself a time and date is not used for the file name: the proposal checked
    // below carries the clock's time, not 09:15:00. A plain title such as Boiling water is
    // proposed as it stands.
    dataLogging->setLoggingChartTitle(QStringLiteral("09:15:00, 01-02-2023"));
    fromFilesMenu(QStringLiteral("FilesExcel"));

    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked[0].title, "Save experiment data to Excel");
    EXPECT_EQ(QDir::cleanPath(picker->asked[0].folder), dataFolder());
    EXPECT_EQ(picker->asked[0].name, "14.07.55_13.12.2023.xlsx");
    EXPECT_EQ(picker->asked[0].extensions, "xlsx");
    // Written before the dialog, not busy while it is open, gone afterwards.
    EXPECT_EQ(pendingDuringDialog.size(), 1);
    EXPECT_FALSE(busyDuringDialog);
    EXPECT_TRUE(pendingWorkbooks().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QString saved = dataFolder() + "/14.07.55_13.12.2023.xlsx";
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip archive, and those begin with the letters PK.
    EXPECT_TRUE(file.read(2) == "PK");
    // Comparing the whole list also proves that there was exactly one launch.
    EXPECT_EQ(opener->opened, QStringList{saved});
    EXPECT_TRUE(messages.isEmpty());

    // A chosen name without the extension gets it.
    dataLogging->setLoggingChartTitle(QStringLiteral("Boiling water"));
    // The scripted user overrides the proposal. The picker still records the proposed name, which
    // is why the title is expected in asked and Pond on disk.
    picker->saveName = QStringLiteral("Pond");
    ToolbarActions::switchFunction(QStringLiteral("excel"), nullptr);
    EXPECT_EQ(picker->asked.last().name, "Boiling water");
    EXPECT_TRUE(QFile::exists(dataFolder() + "/Pond.xlsx"));
    EXPECT_EQ(opener->opened.last(), dataFolder() + "/Pond.xlsx");
}

TEST_F(Export, CancelLeavesNothingAndFailuresAreReported)
{
    // No page is opened in this test; the export is called directly with a null second argument.
    picker->cancel = true;
    ToolbarActions::switchFunction(QStringLiteral("excel"), nullptr);
    // The workbook is written before the dialog is answered, so even a cancelled export has a
    // temporary file to clear away.
    EXPECT_EQ(pendingDuringDialog.size(), 1);
    EXPECT_TRUE(pendingWorkbooks().isEmpty());
    EXPECT_TRUE(QDir(dataFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // A copy that cannot be made: reported, nothing launched.
    picker->cancel = false;
    // The name leads into subfolders that do not exist in the data folder, so the copy has no
    // place to go.
    picker->saveName = QStringLiteral("missing/folder/x.xlsx");
    ToolbarActions::switchFunction(QStringLiteral("excel"), nullptr);
    // Messages pile up over the test: one after the failed copy, two after the failed launch.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, "The spreadsheet could not be saved");
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(pendingWorkbooks().isEmpty());

    // A launch that fails: reported, the saved file stays.
    picker->saveName = QStringLiteral("kept.xlsx");
    opener->answer = false;
    ToolbarActions::switchFunction(QStringLiteral("excel"), nullptr);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].first, "The spreadsheet was saved but could not be opened");
    EXPECT_TRUE(QFile::exists(dataFolder() + "/kept.xlsx"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The PDF page rendered at two pixels per point.
struct RenderedPage {
    QSizeF points;
    // Stays 0 when the document does not load, so callers assert the page count before they use
    // the image.
    int pages = 0;
    QImage image;
};

// Loads the PDF from memory and draws its first page. An A4 page of 595.28 x 841.89 points becomes
// 1191 x 1684 pixels after doubling and rounding.
RenderedPage render(const QByteArray &pdf)
{
    // Declared before the document so that it is destroyed after it, since the document reads from
    // this device.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    RenderedPage page;
    if (document.status() != QPdfDocument::Status::Ready)
        return page;
    page.pages = document.pageCount();
    page.points = document.pagePointSize(0);
    // The renderer leaves the paper transparent: on white, as printed.
    const QImage ink = document.render(0, (page.points * 2).toSize());
    page.image = QImage(ink.size(), QImage::Format_RGB32);
    page.image.fill(Qt::white);
    // The unnamed painter ends with this statement, so nothing is still painting on the image when
    // it is returned.
    QPainter(&page.image).drawImage(0, 0, ink);
    return page;
}

// The box of the pixels that are not white.
QRect inkBox(const QImage &image)
{
    // Starts null and grows by one pixel at a time; a blank image therefore gives an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb needs a 32-bit format, which render guarantees by drawing onto
        // RGB32.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // One channel below 250 is enough to count as ink; values from 250 to 255 pass as white,
        // so faint traces of smoothing do not widen the box.
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) < 250 || qGreen(line[x]) < 250 || qBlue(line[x]) < 250)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// An image as printed: its transparent parts on white paper.
QImage onWhite(const QImage &image)
{
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, image);
    return paper;
}

// Mean difference per channel of two images of one size.
double difference(const QImage &a, const QImage &b)
{
    // Runs over the size of the first image, so both must have the same size and at least one
    // pixel. The result lies between 0 for equal images and 255 for black against white: 765 per
    // pixel, divided by 3 channels.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

using Print = Export;

TEST_F(Print, PageIsA4WithTheShownViewCentredInsideTwoCentimetreMargins)
{
    auto &p = openPage();
    const QImage capture = ExportActions::captureShownView(p);
    ASSERT_FALSE(capture.isNull());
    EXPECT_EQ(capture.size(), ExportActions::printedPartOf(p.views()->currentWidget())->size());
    // With a ratio of 1 the capture's size in pixels equals the widget's size, which the line
    // above relies on.
    EXPECT_DOUBLE_EQ(capture.devicePixelRatio(), 1.0);

    const RenderedPage page = render(ExportActions::buildPdf(p));
    ASSERT_EQ(page.pages, 1);
    // A4 in points: 210 mm / 25.4 * 72 = 595.2756, and 297 mm gives 841.8898.
    EXPECT_NEAR(page.points.width(), 595.2756, 0.001);
    EXPECT_NEAR(page.points.height(), 841.8898, 0.001);

    // Nothing but white in the margins; the view inside its place.
    const QRectF place = ImagePagePdf::imageRect(QSizeF(capture.size()));
    // The place is in points and the rendering has two pixels per point, hence the doubling. The
    // slack of 2 pixels below is one point, for smoothed edges.
    const QRectF at2x(place.topLeft() * 2, place.size() * 2);
    const QRect ink = inkBox(page.image);
    EXPECT_TRUE(at2x.adjusted(-2, -2, 2, 2).contains(QRectF(ink))) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();

    // That place: as large as fits inside the 2 cm margins with the image's
    // proportions, centred (shown with images that fill their box, wide and tall).
    for (const QSize size : {capture.size(), QSize(300, 900), QSize(40, 40)}) {
        // A solid colour well below the white threshold makes the ink box equal to the image's
        // outline; a real view with white edges would measure too small.
        QImage solid(size, QImage::Format_RGB32);
        solid.fill(QColor(10, 109, 78));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(solid.save(&buffer, "PNG"));
        const RenderedPage laid = render(ImagePagePdf::build(png));
        ASSERT_EQ(laid.pages, 1);
        const QRect box = inkBox(laid.image);
        const double margin = 2 * ImagePagePdf::kMargin;
        const double width = laid.image.width() - 2 * margin, height = laid.image.height() - 2 * margin;
        // The tighter side decides. With 2 cm margins about 964 x 1457 pixels are free: 300 x 900
        // allows 3.21 by width but 1.62 by height, so it prints about 486 wide and fills the
        // height. The 40 x 40 image is enlarged about 24 times, until it fills the width.
        const double scale = std::min(width / size.width(), height / size.height());
        EXPECT_NEAR(box.width(), size.width() * scale, 2) << size.width() << "x" << size.height();
        EXPECT_NEAR(box.height(), size.height() * scale, 2) << size.width() << "x" << size.height();
        // QRect::right is the last pixel inside the box, so the extra 1 gives the free pixels to
        // its right: 1191 - 1077 - 1 = 113.
        EXPECT_NEAR(box.left(), laid.image.width() - box.right() - 1, 2);
        EXPECT_NEAR(box.top(), laid.image.height() - box.bottom() - 1, 2);
        EXPECT_GE(box.left(), margin - 1);
        EXPECT_GE(box.top(), margin - 1);
    }
}

TEST_F(Print, EachViewPrintsWhatItShowsWhateverPageFormatTheDialogProposes)
{
    // Plays the print dialog: it passes the proposed page format to the layout callback and keeps
    // the bytes that come back.
    struct FakePrintDialog : PrintFacility {
        Outcome layoutPdf(const QString &jobName, const Layout &layout) override
        {
            job = jobName;
            printed = layout(proposed);
            // A preset failure or cancel wins even though the layout has already run; otherwise an
            // empty document turns into NothingToPrint.
            return answer != Outcome::Printed ? answer : printed.isEmpty() ? Outcome::NothingToPrint : answer;
        }
        QPageLayout proposed{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
        QString job;
        QByteArray printed;
        Outcome answer = Outcome::Printed;
    };
    auto &dialog = static_cast<FakePrintDialog &>(Registry::put<PrintFacility>(std::make_unique<FakePrintDialog>()));
    auto &p = openPage();
    dataLogging->setLoggingChartTitle(QStringLiteral("Plants"));

    // Each view as its own capture, and the print of each.
    QMap<QString, QImage> captures;
    QMap<QString, QImage> printed;
    // Maps each function name to the object name of the widget the page must then show.
    const QMap<QString, QString> views{{"Line", "SplineBox"}, {"Bars", "BarChartBox"}, {"Table", "GridBox"}};
    for (const QString &kind : views.keys()) {
        dataLogging->setActiveFunction(kind);
        settle();
        QWidget *view = p.views()->currentWidget();
        ASSERT_EQ(view->objectName(), views[kind]);
        // The chart or the table itself, not the buttons under it.
        QWidget *part = nullptr;
        if (auto *line = qobject_cast<SplineBox *>(view))
            part = line->chart();
        else if (auto *columns = qobject_cast<BarChartBox *>(view))
            part = columns->getBarWidget();
        else if (auto *table = qobject_cast<GridBox *>(view))
            part = table->table();
        ASSERT_NE(part, nullptr) << kind.toStdString();
        const QImage shown = part->grab().toImage();
        // Both images are brought to one format so that the comparison rests on their pixels.
        ASSERT_EQ(ExportActions::captureShownView(p).convertToFormat(QImage::Format_ARGB32),
                  shown.convertToFormat(QImage::Format_ARGB32))
            << kind.toStdString();
        captures[kind] = onWhite(shown);

        dialog.proposed = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        fromFilesMenu(QStringLiteral("FilesPrint"));
        // Copied now because the next print overwrites the dialog's bytes.
        const QByteArray onA4 = dialog.printed;
        // Differs from the first proposal in paper, orientation and margins. Byte equality then
        // shows that the proposal has no influence, and it also requires two prints of an
        // unchanged view to build identical bytes.
        dialog.proposed = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(50, 10, 5, 30));
        p.switchFunction(QStringLiteral("print"));
        EXPECT_EQ(dialog.printed, onA4) << kind.toStdString();
        EXPECT_EQ(dialog.job, "Plants");
        const RenderedPage page = render(dialog.printed);
        ASSERT_EQ(page.pages, 1);
        EXPECT_NEAR(page.points.width(), 595.2756, 0.001);
        const QRectF place = ImagePagePdf::imageRect(QSizeF(captures[kind].size()));
        // Cuts the view out of the page, rounded outwards to whole pixels, so that the white
        // margins do not dilute the comparison.
        printed[kind] = page.image.copy(QRectF(place.topLeft() * 2, place.size() * 2).toAlignedRect());
    }
    // The print of a view looks like that view more than like any other.
    for (const QString &kind : views.keys()) {
        // The captures are stretched to the size of the print because difference needs equal
        // sizes. Comparing against the other views avoids a fixed limit for how much scaling may
        // change an image.
        const QImage own = captures[kind].scaled(printed[kind].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const QString &other : views.keys())
            if (other != kind)
                EXPECT_LT(difference(printed[kind], own),
                          difference(printed[kind], captures[other].scaled(printed[kind].size(), Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation)))
                    << kind.toStdString() << " against " << other.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty());

    // A printer that fails is reported; a cancelled dialog and a view that
    // cannot be captured print nothing and say nothing.
    dialog.answer = PrintFacility::Outcome::Failed;
    p.switchFunction(QStringLiteral("print"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, "The page could not be printed");
    dialog.answer = PrintFacility::Outcome::Cancelled;
    p.switchFunction(QStringLiteral("print"));
    dialog.answer = PrintFacility::Outcome::Printed;
    // A hidden page yields no capture and so an empty PDF. The dialog's answer is back to Printed,
    // so the fake reports NothingToPrint, and the one message left is that of the failed printer.
    p.hide();
    EXPECT_TRUE(ExportActions::buildPdf(p).isEmpty());
    p.switchFunction(QStringLiteral("print"));
    EXPECT_TRUE(dialog.printed.isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(Print, ThePrinterGetsTheA4PageWhateverPaperItWasSetTo)
{
    auto &p = openPage();
    const QByteArray pdf = ExportActions::buildPdf(p);
    const QString out = temp.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    // Deliberately wrong in paper, orientation and margins; printPdf has to replace all of it for
    // the size checks below to hold.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(40, 40, 40, 40)));
    ASSERT_TRUE(DialogPrintFacility::printPdf(printer, pdf));

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const RenderedPage printed = render(file.readAll());
    ASSERT_EQ(printed.pages, 1);
    // The printer's own PDF rounds its page to whole points.
    EXPECT_NEAR(printed.points.width(), 595.2756, 0.5);
    EXPECT_NEAR(printed.points.height(), 841.8898, 0.5);
    const QRect ink = inkBox(printed.image);
    const QRectF place = ImagePagePdf::imageRect(QSizeF(ExportActions::captureShownView(p).size()));
    // Checked on its own so that a blank page shows up as blank and not as misplaced ink.
    EXPECT_FALSE(ink.isEmpty());
    // The slack is 4 pixels, or 2 points, twice that of the direct rendering, as this page has
    // also passed through the printer.
    EXPECT_TRUE(QRectF(place.topLeft() * 2, place.size() * 2).adjusted(-4, -4, 4, 4).contains(QRectF(ink)));

    // The earlier output is already in memory, so its path can be reused. Bytes that are no PDF
    // must make printPdf return false.
    QPrinter refused;
    refused.setOutputFormat(QPrinter::PdfFormat);
    refused.setOutputFileName(out);
    EXPECT_FALSE(DialogPrintFacility::printPdf(refused, QByteArray("not a document")));
}

} // namespace
} // namespace brenlow::test
