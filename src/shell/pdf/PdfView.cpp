/*
 * Shows the PDF whose path PdfController holds when the page is built, under a title bar and a row
 * of page and zoom buttons. The constructor creates the widgets, connects the signals and then
 * loads the file; showStatus() swaps the viewer for a message if that fails. Buttons and
 * Ctrl+wheel change the viewer itself, and its signals lead back to refreshPage(), which brings
 * the label and buttons in line. The page keeps no page number or zoom of its own here: both are
 * read from the viewer each time.
 */
#include "PdfView.h"

#include "shell/widgets/IconButtonWidget.h"

#include "settings/PdfController.h"
#include "settings/Translations.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace brenlow {

namespace {

constexpr double kToolSize = 36;
const QColor kToolFill{QStringLiteral("#EEEEEE")};

} // namespace

// Cuts after the last separator of either kind, so "plans/Unit 1.pdf" gives "Unit 1.pdf". With no
// separator both searches return -1, and the cut at 0 keeps the whole name.
QString PdfView::titleFor(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return QStringLiteral("PDF document");
    const qsizetype cut = std::max(path->lastIndexOf(QLatin1Char('\\')), path->lastIndexOf(QLatin1Char('/')));
    return path->mid(cut + 1);
}

PdfView::PdfView(std::function<void()> onBack, QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("PdfView"));
    setAutoFillBackground(true);
    const std::optional<QString> path = PdfController::to().currentPath();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PdfAppBar"));
    bar->setFixedHeight(56);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("#PdfAppBar { background: #9E9E9E; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto *back = new IconButtonWidget(Qt::transparent, Qt::black, std::move(onBack), 40,
                                      {.icon = Glyph::Back, .iconWidth = 24, .tooltip = QStringLiteral("Back")}, bar);
    back->setObjectName(QStringLiteral("PdfBackButton"));
    row->addWidget(back);
    m_title = new QLabel(titleFor(path), bar);
    m_title->setObjectName(QStringLiteral("PdfTitle"));
    m_title->setStyleSheet(QStringLiteral("color: black; font-size: 20px; font-weight: 500;"));
    row->addSpacing(16);
    row->addWidget(m_title, 1);
    alignTitle();
    column->addWidget(bar);

    // Without a path the page ends at its bar and no viewer or document is made, which is why the
    // methods below test m_viewer first. A path that is set but empty still goes on to load().
    if (!path) {
        column->addStretch(1);
        return;
    }
    // The buttons and the page label have to exist before the first refreshPage(), which uses them
    // without a null check.
    m_tools = new QWidget(this);
    buildTools(m_tools);
    column->addWidget(m_tools);

    m_document = new QPdfDocument(this);
    m_viewer = new QPdfView(this);
    m_viewer->setObjectName(QStringLiteral("PdfViewer"));
    m_viewer->setPageMode(QPdfView::PageMode::MultiPage);
    m_viewer->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_viewer->setDocument(m_document);
    // Ctrl+wheel zooms; a plain wheel scrolls as before.
    m_viewer->viewport()->installEventFilter(this);
    column->addWidget(m_viewer, 1);

    m_failure = new QLabel(translate(QStringLiteral("Lesson_plan_not_read")), this);
    m_failure->setObjectName(QStringLiteral("PdfFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("color: black; font-size: 20px; font-weight: 500;"));
    m_failure->hide();
    column->addWidget(m_failure, 1);

    connect(m_viewer->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PdfView::refreshPage);
    connect(m_viewer, &QPdfView::zoomFactorChanged, this, &PdfView::refreshPage);
    connect(m_viewer, &QPdfView::zoomModeChanged, this, &PdfView::refreshPage);
    connect(m_document, &QPdfDocument::statusChanged, this, &PdfView::showStatus);
    m_document->load(*path);
    // Sets the first state even if load() brought no change of status to signal.
    showStatus();
}

void PdfView::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTitle();
}

void PdfView::alignTitle()
{
    // The title follows the back button at the bar's start. A label aligns by
    // its text's own direction, and a file name in Latin letters would keep to
    // the left under a right-to-left page: the page's direction decides here.
    if (!m_title)
        return;
    const Qt::Alignment start = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute keeps Qt from mirroring the side chosen here a second time under
    // right-to-left.
    m_title->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}

PdfView::~PdfView()
{
    // The document closes as it goes and says so: not to this half-destroyed page.
    if (m_document)
        m_document->disconnect(this);
}

void PdfView::buildTools(QWidget *tools)
{
    tools->setObjectName(QStringLiteral("PdfTools"));
    tools->setFixedHeight(48);
    tools->setAttribute(Qt::WA_StyledBackground);
    tools->setStyleSheet(QStringLiteral("#PdfTools { background: #E0E0E0; }"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto button = [tools, row](const char *name, const QString &text, const QString &tooltipKey,
                               std::function<void()> action, bool arrow = false) {
        auto *b = new IconButtonWidget(
            kToolFill, Qt::black, std::move(action), kToolSize,
            {.textFontSize = 20, .tooltipKey = tooltipKey, .txt = text, .txtIsDirectionGlyph = arrow}, tools);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(translate(tooltipKey));
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    row->addStretch(1);
    m_previous = button("PdfPreviousPage", QStringLiteral("‹"), QStringLiteral("Previous_page"), [this] { stepPage(-1); },
                        true);
    m_pageLabel = new QLabel(tools);
    m_pageLabel->setObjectName(QStringLiteral("PdfPageLabel"));
    m_pageLabel->setMinimumWidth(80);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setStyleSheet(QStringLiteral("color: black; font-size: 16px;"));
    row->addWidget(m_pageLabel);
    m_next = button("PdfNextPage", QStringLiteral("›"), QStringLiteral("Next_page"), [this] { stepPage(1); }, true);
    row->addSpacing(24);
    // Zooming out uses the inverse of the zoom-in factor, so one step each way returns to the same
    // zoom unless a limit cut one short.
    m_zoomOut = button("PdfZoomOut", QStringLiteral("−"), QStringLiteral("Zoom_out"), [this] { zoomBy(1 / kZoomStep); });
    m_zoomIn = button("PdfZoomIn", QStringLiteral("+"), QStringLiteral("Zoom_in"), [this] { zoomBy(kZoomStep); });
    m_fitWidth = button("PdfFitWidth", QStringLiteral("↔"), QStringLiteral("Fit_width"), [this] { fitToWidth(); });
    row->addStretch(1);
}

// A document still loading does not count as failed: the viewer and tools stay visible, and
// refreshPage() disables the buttons while there are no pages.
void PdfView::showStatus()
{
    const QPdfDocument::Status status = m_document->status();
    // A file that is missing, damaged or not a PDF: the message takes the viewer's place.
    const bool failed = status == QPdfDocument::Status::Error ||
                        (status == QPdfDocument::Status::Ready && m_document->pageCount() == 0);
    m_failure->setVisible(failed);
    m_viewer->setVisible(!failed);
    m_tools->setVisible(!failed);
    refreshPage();
}

double PdfView::effectiveZoom() const
{
    if (!m_viewer || m_viewer->zoomMode() == QPdfView::ZoomMode::Custom)
        return m_viewer ? m_viewer->zoomFactor() : 1.0;
    // The viewer fits the current page's width into the viewport less its margins,
    // at the screen's resolution, as it lays the pages out.
    const int page = std::max(0, m_viewer->pageNavigator()->currentPage());
    const QSizeF points = m_document->pagePointSize(page);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A PDF point is 1/72 inch, so at 96 dots per inch it takes 1.333 pixels at zoom 1. A page 600
    // points wide is then 800 pixels, and a room of 1000 pixels gives a zoom of 1.25.
    const double perPoint = (screen ? screen->logicalDotsPerInch() : 96.0) / 72.0;
    const QMargins margins = m_viewer->documentMargins();
    const double room = m_viewer->viewport()->width() - margins.left() - margins.right();
    if (points.width() <= 0 || room <= 0)
        return 1.0;
    return room / (points.width() * perPoint);
}

void PdfView::zoomBy(double factor)
{
    if (!m_viewer)
        return;
    // The zoom is worked out before the mode changes, because in Custom mode effectiveZoom()
    // returns the stored factor. With a page fitted at 1.25 and a stored 1.0, switching first
    // would make the step start from 1.0 and the page jump.
    const double zoom = std::clamp(effectiveZoom() * factor, kMinZoom, kMaxZoom);
    m_viewer->setZoomMode(QPdfView::ZoomMode::Custom);
    m_viewer->setZoomFactor(zoom);
}

void PdfView::fitToWidth()
{
    if (m_viewer)
        m_viewer->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void PdfView::stepPage(int delta)
{
    // With no pages the upper bound below would be -1, under the lower bound of 0, which
    // std::clamp does not allow.
    if (!m_viewer || m_document->pageCount() == 0)
        return;
    QPdfPageNavigator *navigator = m_viewer->pageNavigator();
    // A step past either end stays on the first or last page.
    const int page = std::clamp(navigator->currentPage() + delta, 0, m_document->pageCount() - 1);
    navigator->jump(page, QPointF(), navigator->currentZoom());
}

void PdfView::refreshPage()
{
    if (!m_viewer)
        return;
    const int pages = m_document->pageCount();
    const int page = m_viewer->pageNavigator()->currentPage();
    // Pages count from 0 in the navigator and from 1 in the label: page 0 of 12 reads "1 / 12".
    m_pageLabel->setText(pages > 0 ? QStringLiteral("%1 / %2").arg(page + 1).arg(pages) : QString());
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < pages);
    const double zoom = effectiveZoom();
    // Repeated multiplying can end a rounding error short of a limit. The small tolerance treats
    // that as reached, so the button does not stay enabled with nothing left to do.
    m_zoomIn->setEnabled(pages > 0 && zoom < kMaxZoom - 1e-9);
    m_zoomOut->setEnabled(pages > 0 && zoom > kMinZoom + 1e-9);
    m_fitWidth->setEnabled(pages > 0 && m_viewer->zoomMode() != QPdfView::ZoomMode::FitToWidth);
}

bool PdfView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_viewer && watched == m_viewer->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Each wheel event makes one zoom step, whatever the size of its delta. A purely
            // sideways turn has a delta of 0 and changes nothing, but it is still consumed, so the
            // viewer does not scroll while Ctrl is held.
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                zoomBy(delta > 0 ? kZoomStep : 1 / kZoomStep);
            wheel->accept();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

} // namespace brenlow
