#include "HostWindowControl.h"

#include "WindowActions.h"

#include <QScreen>
#include <QWidget>

namespace brenlow {

bool HostWindowControl::available() { return WindowActions::table() != nullptr; }

void HostWindowControl::setCanBeShown()
{
    const BrenlowWindowApi *api = WindowActions::table();
    if (api && api->publicTable && api->publicTable->setCanBeShown)
        api->publicTable->setCanBeShown(1);
}

void HostWindowControl::setMinimumSize(QSize size) { WindowActions::setMinimumSize(size.width(), size.height()); }

void HostWindowControl::setTitle(const QString &title) { WindowActions::setTitle(title); }

void HostWindowControl::setSize(QSize size)
{
    // The size is queued: remember it, so an alignment asked for before the
    // queue delivers it places the window by its coming size.
    m_size = size;
    WindowActions::setSize(size.width(), size.height());
}

void HostWindowControl::setAlignment(Qt::Alignment alignment)
{
    QWidget *window = m_view ? m_view->window() : nullptr;
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The host cuts a size beyond the area down to it.
    const QSize size = (m_size.isValid() ? m_size : window->frameGeometry().size()).boundedTo(area.size());
    int x = area.left();
    if (alignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    int y = area.top();
    if (alignment & Qt::AlignVCenter)
        y = area.top() + (area.height() - size.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        y = area.bottom() + 1 - size.height();
    WindowActions::setPosition(x, y, 0, 0, WINDOW_POS_KEEP_SIZE);
}

void HostWindowControl::maximize() { WindowActions::maximize(); }

void HostWindowControl::show() { WindowActions::show(); }

} // namespace brenlow
