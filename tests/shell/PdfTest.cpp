/*
 * Opens the PDF page as a user would and checks its title, paging, zoom, mirroring and error
 * message. A test writes a two-page PDF into the temporary folder, gives its path to PdfController
 * and only then pushes "/Pdf"; the page that comes back shows the document that path names. Each
 * test starts from a new shell on its home page, with no path set. The last test goes through
 * openLessonPlan instead, where the fake picker stands for the user's choice.
 */
#include "ShellFixture.h"

#include "shell/pdf/LessonPlanOpener.h"
#include "shell/pdf/PdfView.h"

#include "settings/Translations.h"
#include "settings/files/FileRepository.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/TestPaths.h"
#include "support/InkChecks.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>

namespace brenlow::test {
namespace {

class PdfTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it makes the QApplication and registers the controllers and
        // fakes that the shell is built over.
        ShellFixture::SetUp();
        startShell();
    }
    // Returns the path it was given, so the call can stand inside setPdfPath. The painter is
    // declared after the writer and so is destroyed first, which ends the painting and completes
    // the file before the caller opens it.
    QString writePdf(const QString &path)
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, "Lesson 1");
        // The painter stays active across the page break. The paging tests rely on there being
        // exactly two pages.
        writer.newPage();
        painter.drawText(100, 100, "Page 2");
        return path;
    }
};

TEST(PdfTitles, SplitAtTheLastBackslashOrSlash)
{
    // Both separators count whatever the platform, so a Windows path gives its file name on Linux
    // too.
    EXPECT_EQ(PdfView::titleFor(QString("C:\\Users\\me\\Lesson plans\\Lesson 1.pdf")), "Lesson 1.pdf");
    EXPECT_EQ(PdfView::titleFor(QString("/home/me/Lesson plans/Lesson 1.pdf")), "Lesson 1.pdf");
    EXPECT_EQ(PdfView::titleFor(std::nullopt), "PDF document");
}

TEST_F(PdfTest, ShowsTheChosenDocumentFromItsFirstPage)
{
    PdfController::to().setPdfPath(writePdf(temp.filePath("Lesson 1.pdf")));
    // The cast gives null for a missing page as well as for a page of another type, so the
    // assertion below covers both.
    auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title()->text(), "Lesson 1.pdf");
    ASSERT_NE(page->viewer(), nullptr);
    // No events are processed before this check: the document must be loaded by the time push
    // returns.
    EXPECT_EQ(page->document()->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(page->document()->pageCount(), 2);
    // The navigator counts pages from 0, while the page's own label counts from 1.
    EXPECT_EQ(page->viewer()->pageNavigator()->currentPage(), 0);
}

TEST_F(PdfTest, WithoutADocumentOnlyTheAppBarShows)
{
    auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title()->text(), "PDF document");
    // With no path there is no viewer at all. A file that cannot be read is different: there the
    // viewer exists but is hidden.
    EXPECT_EQ(page->viewer(), nullptr);
    // The back button pops the page.
    auto *back = page->findChild<QAbstractButton *>("PdfBackButton");
    ASSERT_NE(back, nullptr);
    click(back);
    EXPECT_EQ(shell->router().top(), home);
}

// The columns that hold the title's black text, in the app bar's coordinates.
std::pair<int, int> inkColumns(QLabel *title)
{
    // The drawn pixels are measured because the label may be wider than its text, so its geometry
    // does not tell where the letters stand.
    const QImage image = title->grab().toImage();
    // The bounds start crossed, so a title without dark pixels gives left greater than right. With
    // an image 200 wide at x 50 the result is {250, 49}, which the caller's ASSERT_LT catches.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Adding the label's own x makes the columns comparable with the back button's x.
    return {title->x() + left, title->x() + right};
}

// Under Hebrew the app bar is mirrored: the back button at the right edge and
// the file name just before it, where a right-to-left reader starts.
TEST_F(PdfTest, TheTitleFollowsTheBackButtonInEitherDirection)
{
    PdfController::to().setPdfPath(writePdf(temp.filePath("Lesson 1.pdf")));
    for (const char *code : {"he", "en"}) {
        landing->setLanguage(code);
        auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
        ASSERT_NE(page, nullptr);
        // Lets pending layout work run, so that the positions read below are the final ones.
        QCoreApplication::processEvents();
        auto *back = page->findChild<QWidget *>("PdfBackButton");
        ASSERT_NE(back, nullptr);
        const auto [left, right] = inkColumns(page->title());
        ASSERT_LT(left, right) << code;
        if (QString(code) == "he") {
            EXPECT_GT(back->x(), page->width() / 2) << code;
            // Together with the next check this keeps the end of the text within 40 pixels of the
            // button. With the button at x 1350, the last dark column must lie from 1311 to 1349.
            EXPECT_LT(right, back->x()) << code;
            EXPECT_GT(right, back->x() - 40) << code;
        } else {
            EXPECT_LT(back->x(), page->width() / 2) << code;
            // QRect::right() is the last column inside the button, so the text has to start beyond
            // it.
            EXPECT_GT(left, back->geometry().right()) << code;
            EXPECT_LT(left, back->geometry().right() + 40) << code;
        }
        // Back to the home page, so the next language gets a page of its own.
        shell->router().pop();
    }
}

// The page arrows point outwards in either direction: under Hebrew the next
// page is the arrow at the left, pointing left, and a click there turns to it.
TEST_F(PdfTest, ThePageArrowsPointTheWayTheyTurnInEitherDirection)
{
    PdfController::to().setPdfPath(writePdf(temp.filePath("Lesson 1.pdf")));
    for (const char *code : {"he", "ar", "en"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(code);
        auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
        ASSERT_NE(page, nullptr);
        QCoreApplication::processEvents();
        const bool rtl = QString(code) != "en";
        QWidget *next = page->nextButton();
        QWidget *previous = page->previousButton();
        // Holds in both directions: next stands left of previous exactly when the layout is right
        // to left.
        EXPECT_EQ(next->x() < previous->x(), rtl);
        // The sign of the way forward: -1 is left, 1 is right. Previous must always show the
        // opposite sign.
        const int forward = rtl ? -1 : 1;
        EXPECT_EQ(pointing(next->grab().toImage()), forward);
        EXPECT_EQ(pointing(previous->grab().toImage()), -forward);
        click(next);
        // Checks that the arrow's action agrees with its picture, since mirroring could swap one
        // without the other.
        EXPECT_EQ(page->viewer()->pageNavigator()->currentPage(), 1);
        click(previous);
        EXPECT_EQ(page->viewer()->pageNavigator()->currentPage(), 0);
        shell->router().pop();
    }
}

// A teacher on a projector enlarges the page with the buttons or Ctrl+wheel,
// goes back to the page's width, and steps through the pages.
TEST_F(PdfTest, ZoomsAndStepsThroughThePages)
{
    PdfController::to().setPdfPath(writePdf(temp.filePath("Lesson 1.pdf")));
    auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    QPdfView *viewer = page->viewer();
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_FALSE(page->failure()->isVisible());
    EXPECT_EQ(viewer->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    EXPECT_EQ(viewer->horizontalScrollBar()->maximum(), 0);
    // Kept as the base for the zoom checks below. In FitToWidth mode the viewer's zoomFactor is
    // not the scale in use, so the page is asked for it.
    const double fit = page->effectiveZoom();
    EXPECT_GT(fit, 0.5);
    EXPECT_FALSE(page->fitWidthButton()->isEnabled());

    click(page->zoomInButton());
    EXPECT_EQ(viewer->zoomMode(), QPdfView::ZoomMode::Custom);
    // The first step starts from the fitted scale, so the page does not jump when the mode changes
    // to Custom.
    EXPECT_NEAR(viewer->zoomFactor(), fit * PdfView::kZoomStep, 1e-6);
    QCoreApplication::processEvents();
    EXPECT_GT(viewer->horizontalScrollBar()->maximum(), 0); // wider than the window now
    EXPECT_TRUE(page->fitWidthButton()->isEnabled());

    const QPoint middle = centreOf(viewer->viewport());
    // 120 is one notch of a usual mouse wheel, and one notch must equal one click on the button.
    wheel(viewer->viewport(), middle, 120, Qt::ControlModifier);
    EXPECT_NEAR(viewer->zoomFactor(), fit * PdfView::kZoomStep * PdfView::kZoomStep, 1e-6);
    // With s as the zoom step, the scale stands at fit × s × s. Two notches down bring it back to
    // fit, and the button then takes it to fit / s.
    wheel(viewer->viewport(), middle, -120, Qt::ControlModifier);
    wheel(viewer->viewport(), middle, -120, Qt::ControlModifier);
    click(page->zoomOutButton());
    EXPECT_NEAR(viewer->zoomFactor(), fit / PdfView::kZoomStep, 1e-6);
    // A plain wheel scrolls and leaves the zoom alone.
    wheel(viewer->viewport(), middle, -120);
    EXPECT_NEAR(viewer->zoomFactor(), fit / PdfView::kZoomStep, 1e-6);

    click(page->fitWidthButton());
    EXPECT_EQ(viewer->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    // The window has not changed size, so fitting again must give the scale measured at the start.
    EXPECT_NEAR(page->effectiveZoom(), fit, 1e-6);

    EXPECT_EQ(page->pageLabel()->text(), "1 / 2");
    // At either end of the document the button that would lead past it is disabled.
    EXPECT_FALSE(page->previousButton()->isEnabled());
    click(page->nextButton());
    EXPECT_EQ(viewer->pageNavigator()->currentPage(), 1);
    EXPECT_EQ(page->pageLabel()->text(), "2 / 2");
    EXPECT_FALSE(page->nextButton()->isEnabled());
    click(page->previousButton());
    EXPECT_EQ(viewer->pageNavigator()->currentPage(), 0);
    EXPECT_EQ(page->zoomInButton()->toolTip(), translate("Zoom_in"));
}

// A damaged file (a download cut short) and a missing one: a message in the
// user's language instead of an empty grey area, and back still works.
TEST_F(PdfTest, ADocumentThatCannotBeReadIsSaidSo)
{
    landing->setLanguage("de");
    for (const QString &path : {sourceDir() + "/tests/shell/fixtures/damaged-lesson-plan.pdf",
                                temp.filePath("missing.pdf")}) {
        SCOPED_TRACE(path.toStdString());
        PdfController::to().setPdfPath(path);
        auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
        ASSERT_NE(page, nullptr);
        QCoreApplication::processEvents();
        // This must hold before the text is compared, since a hidden label could carry the right
        // message unseen.
        ASSERT_TRUE(page->failure()->isVisible());
        EXPECT_EQ(page->failure()->text(), translate("Lesson_plan_not_read"));
        // If the text were missing and the key came back instead, both sides of the check above
        // would be equal, so the key itself is ruled out here.
        EXPECT_NE(page->failure()->text(), "Lesson_plan_not_read");
        EXPECT_FALSE(page->viewer()->isVisible());
        EXPECT_FALSE(page->tools()->isVisible());
        // Also brings the router back to the home page for the next path.
        click(page->findChild<QAbstractButton *>("PdfBackButton"));
        EXPECT_EQ(shell->router().top(), home);
    }
}

TEST_F(PdfTest, TheOpenerPicksAPdfInTheLessonPlansFolder)
{
    // This file need not exist: no page opens it, and it only shows whether the path was changed.
    PdfController::to().setPdfPath("/old.pdf");
    // The fake picker has no answer yet, which counts as a cancelled dialog.
    EXPECT_FALSE(openLessonPlan(shell->router(), &FileRepositoryPaths::controlLessonPlans));
    // Cancelled: page and path stay.
    EXPECT_EQ(shell->router().top(), home);
    EXPECT_EQ(PdfController::to().pdfPath(), "/old.pdf");
    ASSERT_EQ(picker->asked.size(), 1);
    // Each entry in asked holds the title, the folder and the extensions joined by commas, in that
    // order.
    const QString folder = picker->asked[0][1];
    // The folder must be there even though the dialog was cancelled, and the PDF written below
    // needs it.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(folder.endsWith("Corbanel/Brenlow/Control/en/Lesson plans"));
    EXPECT_EQ(picker->asked[0][2], "pdf");

    picker->answer = writePdf(folder + "/Plan.pdf");
    EXPECT_TRUE(openLessonPlan(shell->router(), &FileRepositoryPaths::controlLessonPlans));
    EXPECT_EQ(shell->router().currentRoute(), "/Pdf");
    EXPECT_EQ(PdfController::to().pdfPath(), *picker->answer);
}

} // namespace
} // namespace brenlow::test
