#include "shell/widgets/AnchorFollower.h"

#include <QEvent>

namespace brenlow {

AnchorFollower::AnchorFollower(std::function<QWidget *()> locate, std::function<void()> moved, QObject *parent)
    : QObject(parent), m_locate(std::move(locate)), m_moved(std::move(moved)), m_follow(this, [this] {
          watch();
          if (m_moved)
              m_moved();
      })
{
    watch();
}

void AnchorFollower::watch()
{
    for (const QPointer<QWidget> &w : m_watched)
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    if (m_anchor)
        disconnect(m_anchor, &QObject::destroyed, this, nullptr);
    m_anchor = m_locate ? m_locate() : nullptr;
    if (!m_anchor)
        return;
    // A replaced anchor goes before its successor is laid out: look again then.
    connect(m_anchor, &QObject::destroyed, this, [this] { m_follow.request(); });
    for (QWidget *w = m_anchor; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

std::function<QWidget *()> AnchorFollower::sameNamed(QWidget *anchor)
{
    QList<QPointer<QWidget>> ancestors;
    for (QWidget *w = anchor; w && !w->isWindow(); w = w->parentWidget())
        ancestors.append(w->parentWidget());
    return [anchor = QPointer<QWidget>(anchor), name = anchor ? anchor->objectName() : QString(),
            ancestors]() mutable -> QWidget * {
        if (anchor || name.isEmpty())
            return anchor.data();
        for (const QPointer<QWidget> &ancestor : ancestors) {
            if (!ancestor)
                continue;
            // A successor still waiting for its layout to show it counts too,
            // but a shown one comes first.
            QWidget *found = nullptr;
            for (QWidget *w : ancestor->findChildren<QWidget *>(name))
                if (!found || (w->isVisible() && !found->isVisible()))
                    found = w;
            if (found)
                anchor = found;
            return found;
        }
        return nullptr;
    };
}

bool AnchorFollower::eventFilter(QObject *, QEvent *event)
{
    // These events go to the widget itself only; none climbs to a parent, so a
    // change is seen once.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        m_follow.request();
        break;
    default:
        break;
    }
    return false;
}

} // namespace brenlow
