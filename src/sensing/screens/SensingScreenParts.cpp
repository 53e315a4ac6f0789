#include "SensingScreenParts.h"

#include "core/Registry.h"
#include "protocol/SensorData.h"
#include "shell/Router.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

QSizeF sensingScreenSize(const QWidget *widget)
{
    if (auto *router = Registry::find<Router>(); router && router->rootView() && router->rootView()->width() > 0)
        return router->rootView()->size();
    if (widget && widget->window())
        return widget->window()->size();
    return QSizeF(1400, 760);
}

QList<qint64> sensingChoiceIds(const QList<SensorData> &sensors)
{
    QList<qint64> ids;
    qint64 previous = -1;
    for (const SensorData &s : sensors) {
        const qint64 id = s.ID.value_or(0);
        const bool repeatedVoltage = id == 64 && previous == 64;
        previous = id;
        if (id == 33 || id == 85 || id == 23 || id == 24 || repeatedVoltage)
            continue;
        ids.append(id);
    }
    return ids;
}

double sensingDialogHeight(double screenHeight) { return screenHeight * (screenHeight > 1000 ? 0.75 : 0.9); }

SensingModal *SensingModal::open(const QWidget *context, QSizeF panelSize, const QString &objectName)
{
    auto *modal = new SensingModal(panelSize);
    modal->setObjectName(objectName);
    if (auto *router = Registry::find<Router>()) {
        router->pushDialog(modal);
    } else {
        // Without the application's router (a page shown on its own).
        QWidget *host = context ? context->window() : nullptr;
        modal->setParent(host);
        if (host)
            modal->setGeometry(host->rect());
        modal->show();
        modal->raise();
    }
    return modal;
}

SensingModal::SensingModal(QSizeF panelSize, QWidget *parent) : Page(parent), m_panelSize(panelSize)
{
    // The barrier paints itself over the page below.
    setStyleSheet(QStringLiteral("brenlow--SensingModal { background: transparent; }"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("SensingModalPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#SensingModalPanel { background: white; border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(24, 20, 24, 20);
}

void SensingModal::setContent(QWidget *content)
{
    if (m_content) {
        // Out of the panel at once: only the new content is found and shown.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = content;
    m_panel->layout()->addWidget(content);
}

void SensingModal::close()
{
    if (auto *router = Registry::find<Router>(); router && router->top() == this) {
        router->pop();
        return;
    }
    hide();
    deleteLater();
}

void SensingModal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void SensingModal::resizeEvent(QResizeEvent *)
{
    const QSizeF size(std::min<double>(m_panelSize.width(), width()), std::min<double>(m_panelSize.height(), height()));
    m_panel->setGeometry(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size).toRect());
}

void SensingModal::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

} // namespace brenlow
