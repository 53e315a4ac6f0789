#include "MessageBar.h"

#include "core/Registry.h"

#include <QPointer>

namespace brenlow {

MessageBar::MessageBar(QWidget *page) : QLabel(page)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // A message never takes a press: the control under it (a page's play or
    // stop button) stays usable while it shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral(
        "background: black; color: white; font-size: 18px; font-weight: 500; padding: 12px 16px; border-radius: 4px;"));
    hide();
}

MessageBar::~MessageBar()
{
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
}

void MessageBar::showMessage(const QString &text, double maxWidth)
{
    setText(text);
    setMaximumWidth(int(maxWidth > 0 ? maxWidth : kDefaultWidth));
    setMinimumWidth(0);
    adjustSize();
    place();
    show();
    raise();
    if (auto *scheduler = Registry::find<Scheduler>()) {
        scheduler->cancel(m_timer);
        QPointer<MessageBar> self(this);
        m_timer = scheduler->after(kShowMs, [self] {
            if (self)
                self->hide();
        });
    }
}

void MessageBar::place()
{
    QWidget *page = parentWidget();
    if (!page)
        return;
    const QSize size = sizeHint().boundedTo(QSize(maximumWidth(), page->height()));
    const int h = heightForWidth(size.width()) > 0 ? heightForWidth(size.width()) : size.height();
    setGeometry((page->width() - size.width()) / 2, page->height() - kBottom - h, size.width(), h);
}

} // namespace brenlow
