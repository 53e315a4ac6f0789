#include "HostWindow.h"

#include <QVBoxLayout>

HostWindow::HostWindow(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void HostWindow::embedView(QWidget *view)
{
    releaseView();
    m_view = view;
    if (!view)
        return;
    m_layout->addWidget(view);
    view->show();
    view->setFocus();
}

void HostWindow::releaseView()
{
    if (!m_view)
        return;
    m_layout->removeWidget(m_view);
    m_view->hide();
    m_view->setParent(nullptr);
    m_view = nullptr;
}

void HostWindow::setMinimumSizeLimit(int width, int height)
{
    // A limit with a zero side is not applied.
    if (width > 0 && height > 0)
        setMinimumSize(width, height);
}

void HostWindow::setMaximumSizeLimit(int width, int height)
{
    if (width > 0 && height > 0)
        setMaximumSize(width, height);
}

void HostWindow::setCanBeShown(bool canBeShown) { m_canBeShown = canBeShown; }

void HostWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit shown();
}
