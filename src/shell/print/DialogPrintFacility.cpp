#include "DialogPrintFacility.h"

#include <QApplication>
#include <QBuffer>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPrint, "brenlow.shell.print")

namespace brenlow {

namespace {

// Enough for a sharp chart; the page is rendered at most this finely.
constexpr int kMaxRenderDpi = 300;

} // namespace

PrintFacility::Outcome DialogPrintFacility::layoutPdf(const QString &jobName, const Layout &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return Outcome::Cancelled;
    const QByteArray pdf = layout(printer.pageLayout());
    if (pdf.isEmpty())
        return Outcome::NothingToPrint;
    return printPdf(printer, pdf) ? Outcome::Printed : Outcome::Failed;
}

bool DialogPrintFacility::printPdf(QPrinter &printer, const QByteArray &pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        qCWarning(lcPrint) << "the document to print does not read as PDF";
        return false;
    }
    // The page as the document lays it out, edge to edge, on the standard paper
    // of that size (A4) so that every printer knows it.
    const QSizeF points = document.pagePointSize(0);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                      QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcPrint) << "the printer refused the job";
        return false;
    }
    const QRect target = painter.viewport();
    const double dpi = std::min(printer.resolution(), kMaxRenderDpi);
    const QImage page = document.render(0, (points * dpi / 72.0).toSize());
    painter.drawImage(target, page);
    return painter.end();
}

} // namespace brenlow
