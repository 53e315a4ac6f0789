/*
 * Builds the shared frame of small dialogs as nested widgets: the card, a focus scope inside it,
 * and in that a white box whose column takes the content. The card filters the box's events to
 * re-measure it when it is polished or its layout changes. Box and card sizes are set together, so
 * the margin for the shadow stays the same on every side.
 */
#include "ToolDialogCard.h"

#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brenlow {

ToolDialogCard::ToolDialogCard(const QString &objectName, QSize boxSize, QWidget *parent)
    : QWidget(parent), m_boxSize(boxSize)
{
    setObjectName(objectName);
    setLayoutDirection(Helpers::getTextDirection());
    // With a margin of 16, a 430 by 230 box gives a card of 462 by 262.
    setFixedSize(boxSize + QSize(2 * kShadowMargin, 2 * kShadowMargin));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_box = new QWidget;
    m_box->setObjectName(objectName + QStringLiteral("Box"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the background and radius do not spread to the widgets inside
    // it.
    m_box->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 8px; }").arg(m_box->objectName()));
    m_box->setFixedSize(boxSize);
    m_box->setFocusPolicy(Qt::ClickFocus);
    auto *shadow = new QGraphicsDropShadowEffect(m_box);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_box->setGraphicsEffect(shadow);
    m_column = new QVBoxLayout(m_box);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The shadow is drawn inside the scope, around the box.
    auto *scope = new A11yDialogFocusScope(m_box, this);
    scope->layout()->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    outer->addWidget(scope);
    // Measured once the content is there (before the box first shows) and
    // again whenever it changes.
    m_box->installEventFilter(this);
}

bool ToolDialogCard::eventFilter(QObject *watched, QEvent *event)
{
    // Only measures, then passes the event on, so the box still handles it.
    if (watched == m_box && (event->type() == QEvent::Polish || event->type() == QEvent::LayoutRequest))
        fitToContent();
    return QWidget::eventFilter(watched, event);
}

// Takes the larger of wanted and needed size for width and height separately: a 430 by 230 box
// whose content needs 480 by 200 becomes 480 by 230. It starts from m_boxSize, not the current
// size, so the box shrinks back when the content does.
void ToolDialogCard::fitToContent()
{
    const QSize size = m_boxSize.expandedTo(m_column->minimumSize());
    // Resizing can itself cause another layout request; stopping at an unchanged size keeps that
    // from repeating.
    if (size == m_box->size())
        return;
    m_box->setFixedSize(size);
    setFixedSize(size + QSize(2 * kShadowMargin, 2 * kShadowMargin));
}

// Appends to the column, so it has to be called before the content is added if the row is to be on
// top. The stretch pushes the button to the opposite side, which follows the layout direction.
void ToolDialogCard::addCloseRow(std::function<void()> onClose, bool atStart)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 0);
    auto *close = new A11yModalCloseButton(std::move(onClose), m_box);
    close->setObjectName(objectName() + QStringLiteral("Close"));
    if (!atStart)
        row->addStretch();
    row->addWidget(close);
    if (atStart)
        row->addStretch();
    m_column->addLayout(row);
}

QAbstractButton *dialogIconButton(const QString &objectName, const QString &accessibleKey, const QString &icon,
                                  const QColor &background, const QColor &iconColor, std::function<void()> action,
                                  QWidget *parent, const QString &tooltipKey)
{
    IconButtonOptions options;
    options.imgPath = icon;
    options.iconWidth = 26;
    options.iconHeight = 26;
    if (!tooltipKey.isEmpty())
        options.tooltip = translate(tooltipKey);
    auto *button = new IconButtonWidget(background, iconColor, std::move(action), 50, options, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(translate(accessibleKey));
    // The button stays reachable with the Tab key.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace brenlow
