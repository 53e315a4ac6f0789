#include "ShellFixture.h"

#include "shell/pdf/LessonPlanOpener.h"
#include "shell/pdf/PdfView.h"

#include "settings/files/FileRepository.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>

namespace brenlow::test {
namespace {

class PdfTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        startShell();
    }
    QString writePdf(const QString &path)
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, "Lesson 1");
        writer.newPage();
        painter.drawText(100, 100, "Page 2");
        return path;
    }
};

TEST(PdfTitles, SplitAtTheLastBackslashOrSlash)
{
    EXPECT_EQ(PdfView::titleFor(QString("C:\\Users\\me\\Lesson plans\\Lesson 1.pdf")), "Lesson 1.pdf");
    EXPECT_EQ(PdfView::titleFor(QString("/home/me/Lesson plans/Lesson 1.pdf")), "Lesson 1.pdf");
    EXPECT_EQ(PdfView::titleFor(std::nullopt), "PDF document");
}

TEST_F(PdfTest, ShowsTheChosenDocumentFromItsFirstPage)
{
    PdfController::to().setPdfPath(writePdf(temp.filePath("Lesson 1.pdf")));
    auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title()->text(), "Lesson 1.pdf");
    ASSERT_NE(page->viewer(), nullptr);
    EXPECT_EQ(page->document()->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(page->document()->pageCount(), 2);
    EXPECT_EQ(page->viewer()->pageNavigator()->currentPage(), 0);
}

TEST_F(PdfTest, WithoutADocumentOnlyTheAppBarShows)
{
    auto *page = qobject_cast<PdfView *>(shell->router().push("/Pdf"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title()->text(), "PDF document");
    EXPECT_EQ(page->viewer(), nullptr);
    // The back button pops the page.
    auto *back = page->findChild<QAbstractButton *>("PdfBackButton");
    ASSERT_NE(back, nullptr);
    click(back);
    EXPECT_EQ(shell->router().top(), home);
}

TEST_F(PdfTest, TheOpenerPicksAPdfInTheLessonPlansFolder)
{
    PdfController::to().setPdfPath("/old.pdf");
    EXPECT_FALSE(openLessonPlan(shell->router(), &FileRepositoryPaths::controlLessonPlans));
    // Cancelled: page and path stay.
    EXPECT_EQ(shell->router().top(), home);
    EXPECT_EQ(PdfController::to().pdfPath(), "/old.pdf");
    ASSERT_EQ(picker->asked.size(), 1);
    const QString folder = picker->asked[0][1];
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
