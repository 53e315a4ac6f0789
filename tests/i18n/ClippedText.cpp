#include "ClippedText.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

namespace brenlow::test {

namespace {

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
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

} // namespace brenlow::test
