#include "ClippedText.h"

#include "support/TextRecorder.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

#include <algorithm>

namespace brenlow::test {

namespace {

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The room a button leaves for its text: its contents box (after the style's
// or the style sheet's padding) less the icon.
int buttonRoom(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    int room = button->contentsRect().width();
    if (qobject_cast<QPushButton *>(button))
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}


// A label's or a button's own text (not only an accessible name).
bool shownText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return !label->text().isEmpty();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return !button->text().isEmpty();
    return false;
}

bool hasText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return !label->text().isEmpty();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return !button->text().isEmpty() || !button->accessibleName().isEmpty();
    return false;
}

// The layout under `layout` (itself included) that holds w directly.
QLayout *layoutHolding(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *found = layoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

// The width the row of w leaves it: the row's width within its margins, less
// the other widgets and layouts in it and the spacing between them; -1 when
// w stands in no layout.
int rowRoom(QWidget *w)
{
    QLayout *row = w->parentWidget() ? layoutHolding(w->parentWidget()->layout(), w) : nullptr;
    if (!row)
        return -1;
    const int width = row->contentsRect().width();
    auto *box = qobject_cast<QBoxLayout *>(row);
    if (!box || box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)
        return width;
    int room = width;
    int parts = 0;
    for (int i = 0; i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        if (item->spacerItem() || (item->widget() && !item->widget()->isVisible()))
            continue;
        ++parts;
        if (item->widget() != w)
            room -= item->geometry().width();
    }
    return room - std::max(0, box->spacing()) * std::max(0, parts - 1);
}

} // namespace

// A visible text or button of a later sibling drawn over part of the widget
// (siblings paint in creation order), or the parent's edge cutting it off
// (scrolled content aside).
// `target` is the text's box in the coordinates of w's parent.
QString coveredBy(QWidget *w, const QRect &target)
{
    QWidget *parent = w->parentWidget();
    if (!parent || w->isWindow())
        return QString();
    if (parent->objectName() != QLatin1String("qt_scrollarea_viewport") && !parent->rect().contains(target))
        return QStringLiteral("the edge of ") + nameOf(parent);
    const QObjectList &siblings = parent->children();
    for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
        auto *sibling = qobject_cast<QWidget *>(siblings[i]);
        if (!sibling || !sibling->isVisible() || sibling->isWindow() || !sibling->geometry().intersects(target))
            continue;
        // The sibling's own text, or that of its direct children (a button in
        // a wrapper); painted icons and empty overlays do not count.
        QList<QWidget *> parts = sibling->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        parts.prepend(sibling);
        for (QWidget *part : parts)
            if (part->isVisible() && shownText(part) &&
                QRect(part->mapTo(parent, QPoint(0, 0)), part->size()).intersects(target))
                return part == sibling ? nameOf(sibling) : nameOf(sibling) + QLatin1Char('/') + nameOf(part);
    }
    return QString();
}

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (w != root && hasText(w)) {
            // The text's box, or the box of the nearest ancestor below root
            // that holds it, must not be covered or cut off.
            for (QWidget *box = w; box && box != root; box = box->parentWidget()) {
                const QRect target(w->mapTo(box, QPoint(0, 0)) + box->pos(), w->size());
                if (const QString cover = coveredBy(box, target); !cover.isEmpty()) {
                    const auto *label = qobject_cast<QLabel *>(w);
                    const auto *button = qobject_cast<QAbstractButton *>(w);
                    const QString text = label ? label->text() : button->text().isEmpty() ? button->accessibleName() : button->text();
                    clipped.append(QStringLiteral("%1 '%2' is covered by %3").arg(nameOf(w), text, cover));
                    break;
                }
                if (box->parentWidget() && qobject_cast<QAbstractScrollArea *>(box->parentWidget()->parentWidget()))
                    break; // scrolled content may run past its viewport
            }
        }
        QString text;
        int room = 0;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text))
                continue;
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height() + 1)
                    clipped.append(QStringLiteral("%1 '%2' needs height %3, has %4")
                                       .arg(nameOf(w), text)
                                       .arg(needed)
                                       .arg(label->height()));
                continue;
            }
            room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            if (text.isEmpty() && !button->accessibleName().isEmpty()) {
                // A button that paints its own text measures it in its size hint.
                const int needed = button->sizeHint().width();
                if (needed > button->width() + 1 && button->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
                    clipped.append(QStringLiteral("%1 '%2' needs %3, has %4")
                                       .arg(nameOf(w), button->accessibleName())
                                       .arg(needed)
                                       .arg(button->width()));
                continue;
            }
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
            room = buttonRoom(button);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->property("iconOnly").toBool())
                continue;
            text = combo->currentText();
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        }
        if (text.trimmed().isEmpty())
            continue;
        const int needed = widestLine(QFontMetrics(w->font()), text);
        if (needed > room + 1)
            clipped.append(QStringLiteral("%1 '%2' needs %3, has %4").arg(nameOf(w), text).arg(needed).arg(room));
    }
    return clipped;
}

QStringList cutTexts(QWidget *root)
{
    QStringList cut;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        // A field's text is the user's and scrolls within it.
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 || qobject_cast<QLineEdit *>(w))
            continue;
        // The widget's own painting, its children aside.
        for (const TextRecorder::Run &run : TextRecorder::textsOf(w, {})) {
            // Marks of direction and other format characters draw nothing.
            if (std::all_of(run.text.begin(), run.text.end(),
                            [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Format; }))
                continue;
            if (run.text.contains(QChar(0x2026))) {
                cut.append(QStringLiteral("%1 '%2' is cut short").arg(nameOf(w), run.text));
                continue;
            }
            const QRectF ink = QFontMetricsF(run.font).tightBoundingRect(run.text).translated(run.at);
            QRectF room(w->rect());
            if (!run.clip.isNull())
                room &= run.clip;
            // A cut letter, not the pixel or two of a glyph's edge that the
            // measure puts beyond its advance (hinting, antialiasing) or the
            // marks above and below a line of some scripts at their font's edges.
            constexpr double kEdge = 2.5;
            if (ink.left() < room.left() - kEdge || ink.right() > room.right() + kEdge ||
                ink.top() < room.top() - kEdge || ink.bottom() > room.bottom() + kEdge)
                cut.append(QStringLiteral("%1 '%2' has its ink at x %3 to %4, y %5 to %6, shown x %7 to %8, y %9 to %10")
                               .arg(nameOf(w), run.text)
                               .arg(ink.left(), 0, 'f', 1)
                               .arg(ink.right(), 0, 'f', 1)
                               .arg(ink.top(), 0, 'f', 1)
                               .arg(ink.bottom(), 0, 'f', 1)
                               .arg(room.left(), 0, 'f', 1)
                               .arg(room.right(), 0, 'f', 1)
                               .arg(room.top(), 0, 'f', 1)
                               .arg(room.bottom(), 0, 'f', 1));
        }
        auto *label = qobject_cast<QLabel *>(w);
        if (!label || !label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            continue;
        const int oneLine = widestLine(QFontMetrics(label->font()), label->text());
        const int has = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        const int room = rowRoom(label) - (label->width() - has);
        // A single word does not wrap (its ink runs out of the label instead).
        const bool wraps = oneLine > has + 1 && label->text().trimmed().contains(QRegularExpression(QStringLiteral("\\s")));
        if (wraps && room >= oneLine)
            cut.append(QStringLiteral("%1 '%2' wraps in %3 although its row leaves it %4 for the %5 it needs")
                           .arg(nameOf(w), label->text())
                           .arg(has)
                           .arg(room)
                           .arg(oneLine));
    }
    return cut;
}

} // namespace brenlow::test
