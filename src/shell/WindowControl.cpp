/*
 * Carries out the window calls on a plain top-level widget and holds the start-up sequence, which
 * works through the WindowControl interface alone.
 */
#include "WindowControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brenlow {

void WidgetWindowControl::setMinimumSize(QSize size) { m_window->setMinimumSize(size); }
void WidgetWindowControl::setTitle(const QString &title) { m_window->setWindowTitle(title); }
void WidgetWindowControl::setSize(QSize size) { m_window->resize(size); }

// Only AlignHCenter and AlignTop have an effect; the other coordinate stays. The frame is measured
// because move() places the frame: 1400 wide on a 1920 screen starting at 0 gives left 260.
void WidgetWindowControl::setAlignment(Qt::Alignment alignment)
{
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = m_window->frameGeometry();
    if (alignment & Qt::AlignHCenter)
        frame.moveLeft(area.left() + (area.width() - frame.width()) / 2);
    if (alignment & Qt::AlignTop)
        frame.moveTop(area.top());
    m_window->move(frame.topLeft());
}

void WidgetWindowControl::maximize() { m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized); }
void WidgetWindowControl::show() { m_window->show(); }

QString titleVersion(const QString &applicationVersion)
{
    return applicationVersion.section(QLatin1Char('+'), 0, 0);
}

// Size and place come before maximize(), so the window has a normal geometry to return to when it
// is restored.
void runWindowReadyStep(WindowControl &window, const QString &applicationVersion)
{
    window.setCanBeShown();
    window.setMinimumSize(kWindowMinimumSize);
    window.setTitle(QString::fromLatin1(kWindowTitle));
    window.setSize(kWindowMinimumSize);
    window.setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    window.maximize();
    window.show();
    window.setTitle(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kWindowTitle), titleVersion(applicationVersion)));
}

} // namespace brenlow
