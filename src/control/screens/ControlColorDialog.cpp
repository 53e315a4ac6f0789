#include "ControlColorDialog.h"

#include "core/Registry.h"
#include "shell/Router.h"
#include "shell/widgets/ColorPickerPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

ControlColorDialog::ControlColorDialog(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                                       QWidget *parent)
    : Page(parent), m_onColorChanged(std::move(onColorChanged))
{
    setObjectName(QStringLiteral("ControlColorDialog"));
    // The page below stays visible through the dimmed backdrop.
    setStyleSheet(QStringLiteral("#ControlColorDialog { background: transparent; }"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ControlColorDialogPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#ControlColorDialogPanel { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 24, 24, 20);
    m_picker = new ColorPickerPanel(m_panel);
    m_picker->setAreaWidth(300);
    m_picker->setSliderSize(QSize(260, 40));
    m_picker->setColor(start);
    m_dialogData = start.name(QColor::HexRgb).toLower();
    column->addWidget(m_picker);
    m_panel->adjustSize();
    connect(m_picker, &ColorPickerPanel::colorChanged, this, [this](const QColor &c) {
        if (m_onColorChanged)
            m_onColorChanged(c);
        m_dialogData = c.name(QColor::HexRgb).toLower();
        m_picker->setColor(QColor(m_dialogData));
    });
}

ControlColorDialog *ControlColorDialog::open(const QColor &start, std::function<void(const QColor &)> onColorChanged,
                                             QWidget *context)
{
    auto *dialog = new ControlColorDialog(start, std::move(onColorChanged));
    if (auto *router = Registry::find<Router>(); router && router->rootView()) {
        router->pushDialog(dialog);
    } else {
        QWidget *host = context ? context->window() : nullptr;
        dialog->setParent(host);
        if (host)
            dialog->setGeometry(host->rect());
        dialog->show();
        dialog->raise();
    }
    dialog->setFocus();
    return dialog;
}

void ControlColorDialog::close()
{
    auto *router = Registry::find<Router>();
    if (router && router->top() == this) {
        router->pop();
        return;
    }
    hide();
    deleteLater();
}

void ControlColorDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void ControlColorDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

void ControlColorDialog::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const QSize s = m_panel->sizeHint();
    m_panel->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void ControlColorDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 100));
}

} // namespace brenlow
