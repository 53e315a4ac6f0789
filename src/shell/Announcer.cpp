/*
 * Keeps one hidden label and reuses it for each announcement.
 */
#include "Announcer.h"

#include <QAccessible>
#include <QLabel>

namespace brenlow {

AccessibleAlertAnnouncer::AccessibleAlertAnnouncer(QWidget *root) : m_label(new QLabel(root))
{
    m_label->setObjectName(QStringLiteral("RouteAnnouncement"));
    m_label->hide();
}

void AccessibleAlertAnnouncer::announce(const QString &text, Qt::LayoutDirection direction)
{
    m_label->setLayoutDirection(direction);
    // Set before the event goes out, so that a screen reader handling the alert finds the new
    // text.
    m_label->setAccessibleName(text);
    QAccessibleEvent event(m_label, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace brenlow
