/*
 * Takes the held experiment out as a workbook file and the shown view out as a printed page.
 * exportWorkbook() finishes a temporary workbook first, then asks for a place, and copyInto()
 * moves the bytes there through a QSaveFile. print() hands the print facility a callback that runs
 * buildPdf(), which encodes the picture from captureShownView() as PNG and lays it on a page. An
 * empty image or byte array stands for "nothing to print" along that path, while failures the user
 * should see go through report().
 */
#include "ExportActions.h"

#include "BarChart.h"
#include "BarChartBox.h"
#include "DataLoggingPage.h"
#include "GridBox.h"
#include "SplineBox.h"
#include "SplineChart.h"
#include "ToolbarActions.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "datalogging/export/ExperimentWorkbook.h"
#include "datalogging/export/ImagePagePdf.h"
#include "datalogging/file/FileSaveHelper.h"
#include "datalogging/model/DataLoggingController.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "settings/files/PrintFacility.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcExport, "brenlow.datalogging.export")

namespace brenlow::ExportActions {

namespace {

const QString kXlsx = QStringLiteral(".xlsx");

void report(const QString &key)
{
    DataLoggingController::to().showMsg(translate(key), ToolbarActions::kFailureMessageWidth);
}

// The busy cursor while work runs; gone when the guard goes.
class BusyCursor {
public:
    // Override cursors form a stack, so each guard must pop exactly what it pushed; a copy would
    // pop twice, hence the deleted copies.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Copies the finished workbook into place at once or not at all.
bool copyInto(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    // QSaveFile writes beside the target and replaces it only in commit(), so a failure before
    // that leaves an existing file as it was.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        *error = target.errorString();
        return false;
    }
    // Pieces of 1 MiB keep memory use flat: a workbook of 2.5 MiB takes three rounds, the last
    // with half a piece.
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        // An empty read counts as a failure only together with an error state.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            *error = source.errorString();
            target.cancelWriting();
            return false;
        }
        // A short write is treated as a failure, not continued.
        if (target.write(chunk) != chunk.size()) {
            *error = target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    // The last piece may still sit in the device's buffer, and commit() (Qt 6.4)
    // replaces the old file even when flushing it fails.
    if (!target.flush() || target.error() != QFileDevice::NoError) {
        *error = target.errorString();
        target.cancelWriting();
        return false;
    }
    if (!target.commit() || target.error() != QFileDevice::NoError) {
        *error = target.errorString();
        return false;
    }
    return true;
}

} // namespace

void exportWorkbook()
{
    auto *picker = Registry::find<FilePicker>();
    // The workbook is complete before anything is asked; the temporary file
    // goes with this scope, whatever the dialog answers.
    QTemporaryFile workbook(QDir(QDir::tempPath()).filePath(QStringLiteral("brenlow-workbook-XXXXXX.xlsx")));
    {
        // The inner scope ends before the file dialog opens, so the dialog does not appear under
        // the busy cursor.
        BusyCursor busy;
        if (!picker || !workbook.open()) {
            qCWarning(lcExport) << "no temporary file for the workbook" << workbook.errorString();
            report(QStringLiteral("Spreadsheet_not_saved"));
            return;
        }
        // Opening served to create the file under a unique name. Closing lets the writer open it
        // by that name, and the file stays until the object goes.
        workbook.close();
        const auto written = ExperimentWorkbook::write(ExperimentWorkbook::ofHeldExperiment(), workbook.fileName());
        if (!written.ok) {
            qCWarning(lcExport).noquote() << "workbook not written:" << written.message;
            report(QStringLiteral("Spreadsheet_not_saved"));
            return;
        }
    }

    const auto folder = ToolbarActions::localSaveFolder();
    if (!folder) {
        report(QStringLiteral("Spreadsheet_not_saved"));
        return;
    }
    const QString name = ToolbarActions::suggestedFileName(DataLoggingController::to().loggingChartTitle(),
                                                           Registry::get<Scheduler>().currentDateTime(), kXlsx);
    auto path = picker->saveFile(translate(QStringLiteral("Save_experiment_data_to_excel")), *folder, name,
                                 {QStringLiteral("xlsx")});
    // No path means the dialog was cancelled, which is no failure and gets no message.
    if (!path)
        return;
    // A name typed without the ending gets it here: "run1" becomes "run1.xlsx".
    if (!path->endsWith(kXlsx))
        path->append(kXlsx);

    {
        BusyCursor busy;
        QString error;
        if (!copyInto(workbook.fileName(), *path, &error)) {
            qCWarning(lcExport).noquote() << "workbook not saved:" << *path << error;
            report(QStringLiteral("Spreadsheet_not_saved"));
            return;
        }
    }
    if (!FileSaveHelper::launchFile(*path))
        report(QStringLiteral("Spreadsheet_not_opened"));
}

// A null view fails each cast and comes back as null, which captureShownView() relies on when the
// stack has no current widget.
QWidget *printedPartOf(QWidget *view)
{
    if (auto *line = qobject_cast<SplineBox *>(view))
        return line->chart();
    if (auto *columns = qobject_cast<BarChartBox *>(view))
        return columns->getBarWidget();
    if (auto *table = qobject_cast<GridBox *>(view))
        return table->table();
    return view;
}

QImage captureShownView(const DataLoggingPage &page)
{
    QWidget *view = page.views() ? printedPartOf(page.views()->currentWidget()) : nullptr;
    if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0)
        return QImage();
    // The image takes the logical size at ratio 1, so a view of 800 by 600 gives 800 by 600 pixels
    // on a high-density screen too.
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    // A new QImage holds undefined pixels; clearing it keeps them out of places the view does not
    // paint.
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QByteArray buildPdf(const DataLoggingPage &page)
{
    const QImage capture = captureShownView(page);
    if (capture.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!capture.save(&buffer, "PNG"))
        return QByteArray();
    return ImagePagePdf::build(png);
}

void print(DataLoggingPage *page)
{
    auto *facility = Registry::find<PrintFacility>();
    if (!facility || !page) {
        qCWarning(lcExport) << "nothing to print with";
        return;
    }
    // The page may be destroyed before the facility calls back; the guarded pointer then turns
    // null and the callback returns empty bytes.
    QPointer<DataLoggingPage> shown(page);
    // Whatever format the dialog proposes, the page is the A4 layout of buildPdf.
    const auto outcome = facility->layoutPdf(DataLoggingController::to().loggingChartTitle(),
                                             [shown](const QPageLayout &) {
                                                 return shown ? buildPdf(*shown) : QByteArray();
                                             });
    // Only Failed is reported; other outcomes end without a message.
    if (outcome == PrintFacility::Outcome::Failed)
        report(QStringLiteral("Printing_failed"));
}

} // namespace brenlow::ExportActions
