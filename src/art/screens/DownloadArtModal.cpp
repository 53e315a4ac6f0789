/*
 * Covers its page with a dark, blurred layer and centres on it a panel that holds a title, a close
 * button and the DownloadArtBox. The close button and Escape share one function, which asks the
 * box's state to close; the dialog does not delete itself here. Sizing and centring happen in
 * resizeEvent(), so the panel has no set place before the first resize.
 */
#include "DownloadArtModal.h"

#include "DownloadArtBox.h"

#include "art/ArtController.h"
#include "art/DownloadArtBoxState.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/BlurredBackdrop.h"
#include "shell/widgets/EscapeCloses.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

DownloadArtModal::DownloadArtModal(ArtController &art, const QList<QWidget *> &behind, QWidget *page)
    : QWidget(page), m_art(art)
{
    setObjectName(QStringLiteral("DownloadArtModal"));
    setProperty("brenlowOverlay", true);
    new BlurredBackdrop(this, behind);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("DownloadArtPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#DownloadArtPanel { background: #F3F3F3; border-radius: 8px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_panel->setGraphicsEffect(shadow);

    // The keyboard stays in the dialog while it is open.
    auto *scope = new A11yDialogFocusScope(nullptr, m_panel);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(scope);
    auto *column = new QVBoxLayout;
    // The cast needs the scope's own layout to be a QVBoxLayout; another kind would make this call
    // invalid.
    static_cast<QVBoxLayout *>(scope->layout())->addLayout(column);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 16, 0);
    auto *title = new QLabel(Helpers::inTextDirection(translate(QStringLiteral("Velmora_-_Animation"))), m_panel);
    title->setObjectName(QStringLiteral("DownloadArtTitle"));
    title->setStyleSheet(QStringLiteral("color: black; font-size: 22px; font-weight: 600;"));
    header->addWidget(title, 1);
    IconButtonOptions closeOptions;
    closeOptions.icon = Glyph::Close;
    closeOptions.tooltip = translate(QStringLiteral("cancel"));
    // The close button is made before the box, so the function keeps the address of m_box and
    // reads it when called. Copying the pointer here would keep null for good.
    DownloadArtBox **box = &m_box;
    const auto closeBox = [box] {
        if (*box)
            (*box)->state().close();
    };
    auto *close = new IconButtonWidget(QColor(QStringLiteral("#f4dec7")), Qt::black, closeBox, 37, closeOptions, m_panel);
    close->setObjectName(QStringLiteral("DownloadArtClose"));
    m_close = close;
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    m_box = new DownloadArtBox(art, m_panel);
    column->addWidget(m_box, 1);
    EscapeCloses::install(this, closeBox);
}

DownloadArtModal::~DownloadArtModal() = default;

// The caps apply from about 647 wide and 700 high: 1280 × 800 gives 550 × 630, while 600 × 600
// gives 510 × 540.
QSizeF DownloadArtModal::panelSize(double w, double h) { return {std::min(0.85 * w, 550.0), std::min(0.9 * h, 630.0)}; }

void DownloadArtModal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_panel)
        return;
    const QWidget *window = this->window();
    const QSizeF size = panelSize(window ? window->width() : width(), window ? window->height() : height());
    // The size comes from the window but the centring from the dialog: 1280 × 800 for both puts
    // the panel at 365, 85.
    m_panel->setGeometry(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size)
                             .toAlignedRect());
}

void DownloadArtModal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

// Accepting keeps a press beside the panel from passing to the page below; it does not close the
// dialog.
void DownloadArtModal::mousePressEvent(QMouseEvent *event) { event->accept(); }

} // namespace brenlow
