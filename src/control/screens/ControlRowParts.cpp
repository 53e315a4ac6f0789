#include "ControlRowParts.h"

#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/Glyph.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>

namespace brenlow {

// ---- ControlRowLayout -------------------------------------------------------------

ControlRowLayout::ControlRowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ControlRowLayout::~ControlRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ControlRowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *ControlRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void ControlRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize ControlRowLayout::sizeHint() const
{
    int w = 0, h = 0;
    for (auto *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += s.width() + (w ? m_spacing : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

QSize ControlRowLayout::minimumSize() const
{
    QSize size;
    for (auto *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    return size;
}

int ControlRowLayout::arrange(const QRect &rect, bool apply) const
{
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, lineHeight = 0;
    struct Placed {
        QLayoutItem *item;
        QRect box;
    };
    QList<Placed> line;
    auto flush = [&] {
        for (auto &p : line) {
            // Centre each part on its line.
            QRect box = p.box;
            box.moveTop(rect.y() + y + (lineHeight - box.height()) / 2);
            if (rtl)
                box.moveLeft(rect.right() - (box.left() - rect.x()) - box.width() + 1);
            if (apply)
                p.item->setGeometry(box);
        }
        line.clear();
    };
    for (auto *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        if (x > 0 && x + s.width() > rect.width()) {
            flush();
            y += lineHeight + m_spacing;
            x = 0;
            lineHeight = 0;
        }
        line.append({item, QRect(rect.x() + x, 0, s.width(), s.height())});
        x += s.width() + m_spacing;
        lineHeight = std::max(lineHeight, s.height());
    }
    flush();
    return y + lineHeight;
}

// ---- ControlValueField ------------------------------------------------------------

ControlValueField::ControlValueField(const QString &hint, const QString &prefix, const QString &suffix, int maxLength,
                                     int width, EditRule edit, FocusRule focus, Store store, QWidget *parent)
    : QWidget(parent), m_hint(hint), m_width(width), m_editRule(std::move(edit)), m_focusRule(std::move(focus)),
      m_store(std::move(store))
{
    setObjectName(QStringLiteral("ControlValueField"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("brenlow--ControlValueField { background: white; border: 2px solid black; border-radius: 28px; }"
                                 "QLabel { color: black; font-size: 18px; font-weight: 500; }"
                                 "QLineEdit { border: none; background: transparent; color: black; font-size: 18px;"
                                 " font-weight: 500; }"));
    setFixedSize(width, 56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(2);
    m_signBefore = new QLabel(this);
    m_signBefore->setObjectName(QStringLiteral("ControlValueSignBefore"));
    m_signBefore->hide();
    m_prefix = new QLabel(prefix, this);
    m_prefix->setVisible(!prefix.isEmpty());
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(hint);
    // A typed value stands where the hint does: at the language's start edge
    // (digits alone would lay the line out left to right).
    m_edit->setAlignment(startEdgeAlignment());
    m_edit->setMaxLength(maxLength);
    m_edit->setAccessibleName(hint);
    m_edit->installEventFilter(this);
    m_suffix = new QLabel(suffix, this);
    m_suffix->setObjectName(QStringLiteral("ControlValueSuffix"));
    m_suffix->setVisible(!suffix.isEmpty());
    m_signAfter = new QLabel(this);
    m_signAfter->setObjectName(QStringLiteral("ControlValueSignAfter"));
    m_signAfter->hide();
    for (QLabel *label : {m_signBefore, m_prefix, m_suffix, m_signAfter})
        label->installEventFilter(this);
    row->addWidget(m_signBefore);
    row->addWidget(m_prefix);
    row->addWidget(m_edit, 1);
    row->addWidget(m_suffix);
    row->addWidget(m_signAfter);
    fitHint();
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &edited) {
        const QString kept = m_editRule ? m_editRule(m_kept, edited) : edited;
        if (kept != edited)
            m_edit->setText(kept);
        m_kept = kept;
    });
}

ControlValueField::~ControlValueField()
{
    // Focus leaving a field that goes away stores nothing more.
    m_focusRule = nullptr;
    m_store = nullptr;
    m_edit->removeEventFilter(this);
    for (QLabel *label : {m_signBefore, m_prefix, m_suffix, m_signAfter})
        label->removeEventFilter(this);
}

int ControlValueField::widthForHint(const QString &hint) const
{
    // What the field needs around its text: its margins, the prefix and suffix
    // with the spacing before them, and what the line edit keeps around its
    // text (its frame and padding as its style draws them, its text margins and
    // the 2 pixels the toolkit keeps on each side).
    const auto *row = static_cast<const QHBoxLayout *>(layout());
    int around = row->contentsMargins().left() + row->contentsMargins().right();
    for (const QLabel *label : {m_signBefore, m_prefix, m_suffix, m_signAfter}) {
        if (label->isHidden() || label->text().isEmpty())
            continue;
        label->ensurePolished();
        around += label->fontMetrics().horizontalAdvance(label->text()) + label->contentsMargins().left()
                  + label->contentsMargins().right() + row->spacing();
    }
    m_edit->ensurePolished();
    QStyleOptionFrame frame;
    frame.initFrom(m_edit);
    frame.rect = QRect(0, 0, 200, height());
    frame.lineWidth = m_edit->hasFrame() ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, m_edit) : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QRect contents = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, m_edit);
    const QMargins text = m_edit->textMargins();
    around += frame.rect.width() - contents.width() + text.left() + text.right() + 2 * 2;
    // A text exactly as wide as its room is still cut short.
    return around + m_edit->fontMetrics().horizontalAdvance(hint) + 2;
}

QString ControlValueField::text() const { return m_edit->text(); }

void ControlValueField::setText(const QString &text)
{
    m_kept = text;
    if (m_edit->text() != text)
        m_edit->setText(text);
}

QString ControlValueField::suffix() const
{
    return m_after.isEmpty() ? m_suffix->text() : m_suffix->text() + QLatin1Char(' ') + m_after;
}

QString ControlValueField::prefix() const
{
    return m_before.isEmpty() ? m_prefix->text() : m_before + QLatin1Char(' ') + m_prefix->text();
}

void ControlValueField::setSigns(const QString &before, const QString &after)
{
    m_before = before;
    m_after = after;
    showSign(m_signBefore, before);
    showSign(m_signAfter, after);
    fitHint();
}

void ControlValueField::fitHint()
{
    // Wide enough for the whole hint in the language in force, never cut
    // short, measured in the fonts the field's parts are drawn in: again when
    // they change (a row made before its page stands in the window takes the
    // window's fonts and style there: the root view pads its line edits).
    setFixedWidth(std::max(m_width, widthForHint(m_hint)));
}

void ControlValueField::showSign(QLabel *label, const QString &sign)
{
    // The glyph is turned here, as the row reads now (again at each change of
    // direction): the label draws it as it is (left to right), never mirrored
    // a second time by the text layout. A margin on its inner side keeps it a
    // blank apart from the number or unit.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    label->setLayoutDirection(Qt::LeftToRight);
    label->setText(turnedGlyphText(sign, layoutDirection()));
    const bool before = label == m_signBefore;
    const int blank = label->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // Its inner side: towards the number, the right of a sign before it left
    // to right, its left right to left.
    const bool innerIsRight = before != rtl;
    label->setContentsMargins(innerIsRight ? 0 : blank, 0, innerIsRight ? blank : 0, 0);
    label->setVisible(!sign.isEmpty());
}

void ControlValueField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        showSign(m_signBefore, m_before);
        showSign(m_signAfter, m_after);
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHint();
}

void ControlValueField::paintEvent(QPaintEvent *)
{
    if (!FocusRing::keyboardFocusOn(m_edit))
        return;
    QPainter p(this);
    FocusRing::paint(p, QRectF(rect()), height() / 2.0);
}

bool ControlValueField::eventFilter(QObject *watched, QEvent *event)
{
    // The field's outline shows the focus of its number.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && watched != this)
        fitHint();
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_focusRule) {
        const bool gained = event->type() == QEvent::FocusIn;
        const auto step = m_focusRule(m_edit->text(), gained);
        setText(step.text);
        if (step.store && m_store) {
            // The store rebuilds the rows later; this field may be gone by then.
            auto store = m_store;
            store(step.text);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- ControlIconDropdown ----------------------------------------------------------

QPixmap controlIcon(const QString &path, QSize size, qreal dpr) { return renderSvg(path, size, QColor(), dpr); }

ControlIconDropdown::ControlIconDropdown(const QString &focusLabel, QVariant selected, const QString &selectedIcon,
                                         const QString &hint, const QList<Entry> &entries, int menuWidth,
                                         std::function<void(const QVariant &)> onChanged, QWidget *parent)
    : QComboBox(parent), m_selected(std::move(selected)), m_selectedIcon(selectedIcon), m_hint(hint),
      m_entries(entries)
{
    setObjectName(focusLabel);
    // Once chosen, the item shows as its icon, not as its text.
    setProperty("iconOnly", true);
    setAccessibleName(m_selected.isValid() ? QString() : hint);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(30, 30));
    m_entries.clear();
    setEntries(entries);
    if (m_selected.isValid()) {
        for (const Entry &e : entries)
            if (e.id == m_selected)
                setAccessibleName(e.name);
    }
    view()->setMinimumWidth(menuWidth);
    view()->setMaximumWidth(menuWidth);
    setMaxVisibleItems(8);
    // The field's text size is its list's too: the list lays its entries out
    // in the field's font.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; font-size: 18px; font-weight: 500; }")
                  + dropdownMenuStyle());
    connect(this, qOverload<int>(&QComboBox::activated), this, [this, onChanged](int i) {
        const QVariant id = itemData(i);
        // The field keeps showing the stored choice until the rows are rebuilt.
        setCurrentIndex(findData(m_selected));
        if (onChanged && id.isValid())
            onChanged(id);
    });
}

void ControlIconDropdown::setEntries(const QList<Entry> &entries)
{
    auto same = [](const Entry &a, const Entry &b) { return a.id == b.id && a.icon == b.icon && a.name == b.name; };
    if (count() == entries.size()
        && std::equal(m_entries.begin(), m_entries.end(), entries.begin(), entries.end(), same))
        return;
    m_entries = entries;
    clear();
    for (const Entry &e : entries)
        addItem(QIcon(controlIcon(e.icon, QSize(30, 30), 2)), QStringLiteral("  ") + e.name, e.id);
    alignItemsToStart(this);
    setCurrentIndex(findData(m_selected));
}

QList<QVariant> ControlIconDropdown::offered() const
{
    QList<QVariant> ids;
    for (const Entry &e : m_entries)
        ids.append(e.id);
    return ids;
}

void ControlIconDropdown::showPopup()
{
    m_menuOpen = true;
    prepareListToOpen(this);
    QComboBox::showPopup();
    // Under the field's row (or over it), so that it covers none of the row's
    // parts (a narrow row wraps its chooser under the field), and inside the
    // rule panel, never over the page's Play and Stop buttons below the panels.
    const QWidget *panel = nullptr;
    for (const QWidget *w = parentWidget(); w && !panel; w = w->parentWidget())
        if (w->property(kRulePanelProperty).toBool())
            panel = w;
    placeMenuInWindow(this, kMenuMaxHeight, panel, parentWidget());
}

void ControlIconDropdown::hidePopup()
{
    m_menuOpen = false;
    QComboBox::hidePopup();
}

QSize ControlIconDropdown::sizeHint() const
{
    if (m_selected.isValid())
        return {80, 60};
    return {std::max(200, fontMetrics().horizontalAdvance(m_hint) + 70), 60};
}

void ControlIconDropdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // The keyboard's focus thickens the outline and rings it inside; a click's leaves it as it is.
    const bool keyboardFocus = FocusRing::keyboardFocusOn(this);
    p.setPen(QPen(Qt::black, keyboardFocus ? 3 : 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (keyboardFocus) {
        const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
        FocusRing::paint(p, ring, ring.height() / 2);
    }
    if (m_selected.isValid()) {
        const QPixmap icon = controlIcon(m_selectedIcon, QSize(38, 38), devicePixelRatioF());
        const QSizeF s = icon.deviceIndependentSize();
        p.drawPixmap(QPointF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2), icon);
        return;
    }
    QFont f = font();
    f.setPixelSize(18);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(QColor(QStringLiteral("#757575")));
    const QRectF text = box.adjusted(22, 0, -40, 0);
    p.drawText(text, Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
               m_hint);
    const QPixmap arrow = renderSvg(QStringLiteral("assets/svg/General/dropdown.svg"), QSizeF(20, 20), Qt::black,
                                    devicePixelRatioF());
    const double ax = layoutDirection() == Qt::RightToLeft ? box.left() + 14 : box.right() - 34;
    p.drawPixmap(QPointF(ax, box.center().y() - 10), arrow);
}

// ---- small parts ------------------------------------------------------------------

IconButtonWidget *controlRoundButton(const QString &icon, double scale, QColor fill, QColor border,
                                     std::function<void()> onPressed, double size, const QString &name,
                                     QWidget *parent, bool iconIsDirectionGlyph)
{
    IconButtonOptions o;
    o.imgPath = icon;
    o.imgIsDirectionGlyph = iconIsDirectionGlyph;
    o.iconWidth = size * 0.8;
    o.iconHeight = size * 0.8;
    o.iconScale = scale;
    o.borderColor = border;
    o.borderWidth = border == Qt::transparent ? 1 : 3;
    o.tooltip = name;
    auto *button = new IconButtonWidget(fill, Qt::black, std::move(onPressed), size, o, parent);
    button->setObjectName(name);
    return button;
}

QWidget *controlChooserStrip(const QString &fill, const QList<QWidget *> &buttons, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("ControlChooserStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#ControlChooserStrip { background: %1; border-radius: 30px; }").arg(fill));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    for (QWidget *b : buttons) {
        b->setParent(strip);
        row->addWidget(b);
    }
    return strip;
}

CustomPointedPopup2 *openControlPopup(QWidget *content, QWidget *anchor, const QColor &background, int columns,
                                      double height, QObject *owner)
{
    auto holder = std::make_shared<QPointer<CustomPointedPopup2>>();
    PointedPopupOptions options;
    options.onDismiss = [holder] {
        if (*holder)
            (*holder)->deleteLater();
    };
    // Right under its anchor: the pointer's apex touches it, and the pointer
    // stands on the rule panel between the rows, where it shows.
    auto *popup = new CustomPointedPopup2(background, QPointF(0, 0), columns, height, 30, 10, options, owner);
    *holder = popup;
    popup->show(content, anchor);
    return popup;
}

} // namespace brenlow
