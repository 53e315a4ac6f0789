/*
 * Lays a dimmed overlay with a centred colour picker over the page and passes each picked colour
 * straight to the art controller. The active palette entry is copied at construction, and pick()
 * keeps its id, so later changes go to that same entry. Escape and a press outside the panel both
 * end in dismiss().
 */
#include "ArtColorDialog.h"

#include "art/ArtController.h"
#include "core/Helpers.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/ColorPickerPanel.h"
#include "shell/widgets/EscapeCloses.h"
#include "shell/widgets/ScreenUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

ArtColorDialog::ArtColorDialog(ArtController &art, QWidget *page)
    : QWidget(page), m_art(art), m_entry(art.getActivePaintColor())
{
    setObjectName(QStringLiteral("ArtColorDialog"));
    setProperty("brenlowOverlay", true);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ArtColorDialogPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#ArtColorDialogPanel { background: white; border-radius: 4px; }"));
    addPanelShadow(m_panel);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 8);
    m_picker = new ColorPickerPanel(m_panel);
    m_picker->setObjectName(QStringLiteral("ArtColorPicker"));
    m_picker->setAreaWidth(300);
    m_picker->setSliderSize(QSize(260, 40));
    m_picker->setColor(QColor(m_entry.color));
    // The keyboard stays in the dialog while it is open.
    column->addWidget(new A11yDialogFocusScope(m_picker, m_panel));
    connect(m_picker, &ColorPickerPanel::colorChanged, this, &ArtColorDialog::pick);
    setGeometry(page->rect());
    EscapeCloses::install(this, [this] { dismiss(); });
}

void ArtColorDialog::dismiss()
{
    // Hidden at once but deleted later, because this runs inside the dialog's own event handling.
    hide();
    deleteLater();
}

void ArtColorDialog::pick(const QColor &colour)
{
    const QString text = Helpers::getRGBFromColor(colour);
    m_entry = PaintColor{m_entry.id, text, true};
    m_art.setPaintColor(m_entry);
    // The picker gets the colour read back from the stored text, so both hold the same value.
    m_picker->setColor(QColor(text));
}

void ArtColorDialog::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press, inside the panel or out, keeps it from reaching the page below.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ArtColorDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 80));
}

void ArtColorDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel is at least 300 by 300. A 300 by 340 panel in a 1000 by 700 dialog lands at (350,
    // 180).
    const QSize size = m_panel->sizeHint().expandedTo(QSize(300, 300));
    m_panel->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

} // namespace brenlow
