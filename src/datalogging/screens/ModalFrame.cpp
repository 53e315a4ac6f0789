/*
 * Draws a dimmed full-page overlay with a centred white panel that holds a title, a close button
 * and the caller's content. The constructor builds the widget tree once; each resize then
 * recomputes the panel's place from the frame's own size, because no layout manages the panel.
 */
#include "ModalFrame.h"

#include "settings/LanguageHelpers.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/ScreenUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

ModalFrame::ModalFrame(const QString &objectName, const QString &title, int maxWidth, int maxHeight,
                       QWidget *content, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_maxWidth(maxWidth), m_maxHeight(maxHeight)
{
    setObjectName(objectName);
    setAccessibleName(title);
    setLayoutDirection(Helpers::getTextDirection());

    m_panel = new QWidget(this);
    m_panel->setObjectName(objectName + QStringLiteral("Panel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The #name selector limits the white background and the radius to the panel, so its children
    // don't inherit the box style.
    m_panel->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 8px; }").arg(m_panel->objectName()));
    addPanelShadow(m_panel);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 14, 14, 20);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    m_title = new QLabel(Helpers::inTextDirection(title), inner);
    m_title->setObjectName(objectName + QStringLiteral("Title"));
    m_title->setStyleSheet(QStringLiteral("color: black; font-size: 24px; font-weight: bold;"));
    // Room at both ends for a letter whose ink reaches past its advance (the
    // first letter of an Arabic title at the start edge), which the label's
    // edge would cut.
    m_title->setContentsMargins(4, 0, 4, 0);
    markPanelTitle(m_title);
    header->addWidget(m_title, 1);
    m_close = new A11yModalCloseButton(std::move(onClose), inner);
    m_close->setObjectName(objectName + QStringLiteral("Close"));
    header->addWidget(m_close);
    column->addLayout(header);
    // The frame's widget tree takes ownership of the content, which is deleted with the frame.
    content->setParent(inner);
    column->addWidget(content, 1);

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new A11yDialogFocusScope(inner, m_panel));
}

QSize ModalFrame::panelSize(QSize page, int maxWidth, int maxHeight)
{
    // For a page of 1000 × 800 with limits 700 and 900, the width is min(950, 700) = 700 and the
    // height min(720, 900) = 720. Fractions are cut off.
    return {std::min(int(page.width() * 0.95), maxWidth), std::min(int(page.height() * 0.9), maxHeight)};
}

void ModalFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 120));
}

void ModalFrame::resizeEvent(QResizeEvent *)
{
    const QSize size = panelSize(this->size(), m_maxWidth, m_maxHeight);
    // Half of the space left over goes to each side: a 700 × 720 panel on a 1000 × 800 page starts
    // at (150, 40).
    m_panel->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

// An ignored press would travel on to the parent widget, so accepting it keeps clicks on the
// backdrop from reaching the page.
void ModalFrame::mousePressEvent(QMouseEvent *event) { event->accept(); }

} // namespace brenlow
