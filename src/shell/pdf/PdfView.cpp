#include "PdfView.h"

#include "shell/widgets/IconButtonWidget.h"

#include "settings/PdfController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QVBoxLayout>

namespace brenlow {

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
    column->addWidget(bar);

    if (!path) {
        column->addStretch(1);
        return;
    }
    m_document = new QPdfDocument(this);
    m_document->load(*path);
    m_viewer = new QPdfView(this);
    m_viewer->setObjectName(QStringLiteral("PdfViewer"));
    m_viewer->setPageMode(QPdfView::PageMode::MultiPage);
    m_viewer->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_viewer->setDocument(m_document);
    column->addWidget(m_viewer, 1);
}

} // namespace brenlow
