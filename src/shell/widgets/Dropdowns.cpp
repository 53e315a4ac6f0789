#include "Dropdowns.h"

#include "FocusRing.h"

#include "settings/LanguageHelpers.h"
#include "settings/LandingController.h"
#include "settings/UnitText.h"
#include "core/Registry.h"

#include <QAbstractItemView>

#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace brenlow {

namespace {

constexpr int kListCornerRadius = 14;

// Cuts the open list's window to the list's rounded card, so that the page
// shows through the corners: a window shape needs no compositing desktop.
// Watches the list itself, which the window lays out after its own resize.
class RoundedListWindow final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) {
            auto *list = static_cast<QWidget *>(watched);
            QPainterPath card;
            card.addRoundedRect(QRectF(list->geometry()), kListCornerRadius, kListCornerRadius);
            list->window()->setMask(QRegion(card.toFillPolygon().toPolygon()));
        }
        return false;
    }
};

} // namespace

QString dropdownMenuStyle()
{
    // A white card with a thin grey outline, so that it stands out from a white
    // dialog, and a thin scroll bar when its rows scroll.
    return QStringLiteral(
        "QComboBox QAbstractItemView { background: white; border: 1px solid #BDBDBD; border-radius: %1px;"
        " padding: 6px 0px; font-size: 18px; font-weight: 500; color: black;"
        " selection-background-color: #eeefef; selection-color: black; }"
        "QComboBox QAbstractItemView QScrollBar:vertical { width: 8px; background: transparent;"
        " margin: 8px 2px; }"
        "QComboBox QAbstractItemView QScrollBar::handle:vertical { background: #C4C4C4; border-radius: 2px;"
        " min-height: 30px; }"
        "QComboBox QAbstractItemView QScrollBar::add-line:vertical,"
        " QComboBox QAbstractItemView QScrollBar::sub-line:vertical { height: 0px; }"
        "QComboBox QAbstractItemView QScrollBar::add-page:vertical,"
        " QComboBox QAbstractItemView QScrollBar::sub-page:vertical { background: none; }")
        .arg(kListCornerRadius);
}

namespace {

// The field's pill: its style sheet's corner radius, the ring's along it.
constexpr qreal kFieldCornerRadius = 30;

// padding is by the language's edges: left is the start side, right the end
// side, and the value keeps 20 more from the start edge. A style sheet's
// padding is physical: right to left, the sides swap here.
QString fieldStyle(const QColor &fill, const QMargins &padding, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    const int start = 20 + padding.left();
    const int end = padding.right();
    return QStringLiteral(
               "QComboBox { combobox-popup: 0; background: %1; border: 2px solid black; border-radius: 30px; min-height: 56px;"
               " padding: %2px %3px %4px %5px; font-size: 18px; font-weight: 500; color: black; }"
               "QComboBox:disabled { color: #616161; }"
               "QComboBox::drop-down { width: 0px; border: none; }"
               "QComboBox::down-arrow { image: none; width: 0px; }"
               "%6")
        .arg(fill.name())
        .arg(padding.top())
        .arg(rtl ? start : end)
        .arg(padding.bottom())
        .arg(rtl ? end : start)
        .arg(dropdownMenuStyle());
}

} // namespace

namespace {

Qt::Alignment startAlignment()
{
    return (Helpers::getTextDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// The entries of an open list, each laid out in the language's direction
// whatever the list's own (prepareListToOpen turns it left to right): the
// icon at the start edge, the text read as in the closed field.
class LanguageDirectionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Entries stand clear of the card's edges, where the field's value starts.
    static constexpr int kEntryInset = 16;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem entry = option;
        entry.rect.adjust(kEntryInset, 0, -kEntryInset, 0);
        // The entry that has the keyboard is the one lit (the list opens with
        // it on the chosen entry, or the first).
        if (!(option.state & (QStyle::State_Selected | QStyle::State_HasFocus))) {
            QStyledItemDelegate::paint(painter, entry, index);
            return;
        }
        // The highlight spans the whole row, an entry's icon with it: the
        // toolkit's style lights and frames the text's box only. So the entry
        // is drawn as neither chosen, hovered nor focused, then tinted with the
        // highlight, its ink kept dark.
        entry.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, entry, index);
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
        painter->restore();
        // The light tint alone is hardly seen: the list that holds a keyboard
        // focus rings its lit entry, as every other stop is marked.
        if (option.widget && FocusRing::keyboardFocusOn(option.widget)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            FocusRing::paint(*painter, QRectF(option.rect).adjusted(2, 1, -2, -1), 8);
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kEntryInset, 0);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->direction = Helpers::getTextDirection();
        option->text = UnitText::inLanguageDirection(option->text);
        // The rows' alignments are physical (see alignItemsToStart).
        option->displayAlignment |= Qt::AlignAbsolute;
    }
};

} // namespace

Qt::Alignment startEdgeAlignment() { return startAlignment() | Qt::AlignAbsolute; }

void alignItemsToStart(QComboBox *combo)
{
    const Qt::Alignment start = startAlignment();
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, QVariant::fromValue(start), Qt::TextAlignmentRole);
    if (!dynamic_cast<LanguageDirectionDelegate *>(combo->itemDelegate()))
        combo->setItemDelegate(new LanguageDirectionDelegate(combo));
}

void layOutFieldText(const QComboBox *combo, QStyleOptionComboBox *option)
{
    // The hint, shown while nothing is chosen, stands where a chosen value would.
    if (combo->currentIndex() < 0)
        option->textAlignment = startAlignment();
    option->currentText = UnitText::inLanguageDirection(option->currentText);
}

void prepareListToOpen(QComboBox *combo)
{
    QAbstractItemView *list = combo->view();
    list->setLayoutDirection(Qt::LeftToRight);
    QWidget *window = list->window();
    if (window != combo->window() && !window->property("brenlowRoundedList").toBool()) {
        window->setProperty("brenlowRoundedList", true);
        list->installEventFilter(new RoundedListWindow(list));
        // Before the window first shows: a square shadow would frame the card.
        window->setWindowFlag(Qt::NoDropShadowWindowHint);
    }
}

void placeMenuInWindow(QComboBox *combo, int maxListHeight, const QWidget *within, const QWidget *clearOf)
{
    QAbstractItemView *view = combo->view();
    QWidget *menu = view->window();
    QWidget *top = combo->window();
    if (!menu || menu == top || !menu->isVisible())
        return;
    // The rows, and what the view draws around its rows (frame, padding).
    const int viewChrome = std::max(0, view->height() - view->viewport()->height());
    int rowsHeight = 0;
    for (int row = 0; row < combo->count(); ++row)
        rowsHeight += view->sizeHintForRow(row);
    const int listHeight = viewChrome + rowsHeight;
    // What the menu adds around its list (its own frame and margins).
    const int chrome = std::max(0, menu->height() - view->height());
    const int wanted = std::min(listHeight, maxListHeight) + chrome;

    constexpr int gap = 4;
    QRect area(top->mapToGlobal(QPoint(0, 0)), top->size());
    if (within)
        area &= QRect(within->mapToGlobal(QPoint(0, 0)), within->size());
    QRect field(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    if (clearOf)
        field = QRect(field.left(), clearOf->mapToGlobal(QPoint(0, 0)).y(), field.width(), clearOf->height());
    const int below = area.bottom() - field.bottom() - gap;
    const int above = field.top() - area.top() - gap;
    const bool downwards = wanted <= below || below >= above;
    int height = std::min(wanted, downwards ? below : above);
    // A list that scrolls shows whole rows: the last one shown is not cut.
    if (const int room = height - chrome - viewChrome; room < rowsHeight) {
        int shown = 0;
        for (int row = 0; row < combo->count() && shown + view->sizeHintForRow(row) <= room; ++row)
            shown += view->sizeHintForRow(row);
        height = shown + viewChrome + chrome;
    }
    const int y = downwards ? field.bottom() + 1 + gap : field.top() - gap - height;
    const int width = std::min(std::max(menu->width(), combo->width()), area.width());
    int x = combo->isRightToLeft() ? field.right() + 1 - width : field.left();
    x = std::clamp(x, area.left(), area.right() + 1 - width);
    menu->setGeometry(x, y, width, std::max(height, 0));
    if (view->currentIndex().isValid())
        view->scrollTo(view->currentIndex());
}

DropdownControl::DropdownControl(QVariant value, const QString &hint, const QVariantList &items,
                                 std::function<void(const QVariant &)> onChanged, Options options, QWidget *parent)
    : QComboBox(parent), m_items(items)
{
    setObjectName(QStringLiteral("DropdownControl"));
    m_fill = options.fillColor.isEmpty() ? QColor(Qt::white) : QColor(options.fillColor);
    if (!m_fill.isValid())
        m_fill = Qt::white;
    m_padding = options.contentPadding;
    setStyleSheet(fieldStyle(m_fill, m_padding, Helpers::getTextDirection()));
    new FocusRingLayer(this, kFieldCornerRadius);
    setPlaceholderText(hint);
    for (const QVariant &item : items)
        addItem(item.toString(), item);
    alignItemsToStart(this);
    setCurrentIndex(value.isValid() ? items.indexOf(value) : -1);
    if (options.dropdownWidth)
        setFixedWidth(*options.dropdownWidth);
    view()->setMinimumWidth(260);
    m_menuMaxHeight = options.dropdownMaxHeight.value_or(INT_MAX);
    const QString shown = value.toString();
    if (!options.sufix.isEmpty() && shown != QLatin1String("On") && shown != QLatin1String("Off")) {
        auto *layout = new QHBoxLayout(this);
        layout->addStretch();
        m_suffix = new QLabel(options.sufix, this);
        m_suffix->setObjectName(QStringLiteral("DropdownSuffix"));
        m_suffix->setStyleSheet(QStringLiteral("color: black; font-size: 18px; font-weight: 500;"));
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_suffix);
    }
    updatePadding();
    connect(this, qOverload<int>(&QComboBox::activated), this, [this, onChanged](int index) {
        if (index >= 0 && index < m_items.size() && onChanged)
            onChanged(m_items.at(index));
    });
}

void DropdownControl::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    layOutFieldText(this, option);
}

void DropdownControl::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        updatePadding();
}

void DropdownControl::updatePadding()
{
    QMargins padding = m_padding;
    if (m_suffix) {
        // The suffix keeps 20 from the field's end edge; a layout's margins are
        // physical, so they are mirrored by hand.
        constexpr int kSuffixEndGap = 20;
        layout()->setContentsMargins(isRightToLeft() ? kSuffixEndGap : 0, 0, isRightToLeft() ? 0 : kSuffixEndGap, 0);
        // Right to left the value keeps clear of the suffix at the end edge.
        if (isRightToLeft())
            padding.setRight(padding.right() + kSuffixEndGap + m_suffix->sizeHint().width() + 8);
    }
    setStyleSheet(fieldStyle(m_fill, padding, layoutDirection()));
}

QString DropdownControl::shownSuffix() const { return m_suffix ? m_suffix->text() : QString(); }

void DropdownControl::showPopup()
{
    m_menuOpen = true;
    prepareListToOpen(this);
    QComboBox::showPopup();
    // A list taller than its menu scrolls, and shows that it does.
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    placeMenuInWindow(this, m_menuMaxHeight);
}

void DropdownControl::hidePopup()
{
    m_menuOpen = false;
    QComboBox::hidePopup();
}

DropdownGeneralConvert::DropdownGeneralConvert(QMargins contentPadding, const QString &value, const QString &hint,
                                               bool enabled, const QStringList &items,
                                               std::function<void(const QString &)> onChanged, QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("DropdownGeneralConvert"));
    setStyleSheet(fieldStyle(Qt::white, contentPadding, Helpers::getTextDirection()));
    new FocusRingLayer(this, kFieldCornerRadius);
    setFixedWidth(300);
    setPlaceholderText(hint);
    addItems(items);
    alignItemsToStart(this);
    const int selected = indexFor(value, count());
    setCurrentIndex(selected);
    setEnabled(enabled);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this, onChanged, items, selected](int index) {
        // The field keeps showing its value until the caller rebuilds it.
        setCurrentIndex(selected);
        if (!isEnabled() || index < 0 || !onChanged)
            return;
        // The first option equal to the chosen text.
        onChanged(codeFor(int(items.indexOf(items.at(index)))));
    });
}

QString DropdownGeneralConvert::codeFor(int index) { return QString::number(index, 2).rightJustified(2, QLatin1Char('0')); }

int DropdownGeneralConvert::indexFor(const QString &code, int count)
{
    bool ok = false;
    const int index = code.toInt(&ok, 2);
    return ok && index >= 0 && index < count ? index : -1;
}

void DropdownGeneralConvert::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    layOutFieldText(this, option);
}

void DropdownGeneralConvert::showPopup()
{
    if (!isEnabled())
        return;
    prepareListToOpen(this);
    QComboBox::showPopup();
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    placeMenuInWindow(this, INT_MAX);
}

} // namespace brenlow
