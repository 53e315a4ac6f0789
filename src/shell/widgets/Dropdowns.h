#pragma once

#include <QComboBox>
#include <QVariant>

#include <climits>

#include <functional>
#include <optional>

class QLabel;
class QStyleOptionComboBox;

namespace brenlow {

// Places an open drop-down's menu inside the drop-down's window: below the
// field when the list fits there (or when there is more room below than
// above), else above it; never taller than the list itself, nor than
// maxListHeight or the room on its side (a longer list scrolls, showing whole
// rows only, so that its last shown row is not cut). Call right
// after QComboBox::showPopup. Drop-downs set "combobox-popup: 0", so the menu is
// a plain list (no scroll arrows, the current entry not laid over the field).
// within, when given, takes the window's place: the menu stays inside it.
// clearOf, when given (a widget holding the field), takes the field's place
// for the menu's top or bottom: the menu covers none of it.
void placeMenuInWindow(QComboBox *combo, int maxListHeight, const QWidget *within = nullptr,
                       const QWidget *clearOf = nullptr);

// The open list's look, one for every drop-down of the application: a white
// card with rounded corners and a thin outline, its entries at the fields'
// text size (18, weight 500), a grey highlight across the whole row. A style
// sheet for the drop-down itself (its rules name the drop-down's view); the
// list lays its entries out in the drop-down's own font, so the field takes
// the same text size.
QString dropdownMenuStyle();

// The start edge of the language in force as a physical alignment (right under
// Hebrew and Arabic, whatever the direction of the widget or painter), centred
// vertically: for fields, lists and menus.
Qt::Alignment startEdgeAlignment();

// Drop-downs align to the start edge of the language in force: the value in
// the field and the entries of the open list (right under Hebrew and Arabic).
// The open list lays each entry out in the language's direction too (its icon
// at the start edge, "1/שנ'" with its number at the right, as the closed field
// shows it). Call once the items are added.
void alignItemsToStart(QComboBox *combo);
// For a drop-down's initStyleOption: the closed field's text (the hint at the
// start edge while nothing is chosen) laid out in the language's direction, as
// the same entry reads in the open list.
void layOutFieldText(const QComboBox *combo, QStyleOptionComboBox *option);
// Call right before QComboBox::showPopup. The rows' alignments are physical
// (the field's style sheet reads them so): the open list lays its rows out left
// to right, so that a row aligned right stays at the right. The list's window
// takes the card's rounded outline, with no square shadow.
void prepareListToOpen(QComboBox *combo);

// Every member has an initialiser, so callers name only what they set.
struct DropdownControlOptions {
    QMargins contentPadding = {};
    std::optional<int> dropdownMaxHeight = {};
    std::optional<int> dropdownWidth = {};
    QString fillColor = {}; // "#D679B3"; white when empty
    QString sufix = {};     // unit text at the end ("ms")
};

// The shared drop-down field over any list of items (shown by their text
// form). Its menu closes on Escape by itself and keeps the key from the page.
class DropdownControl : public QComboBox {
    Q_OBJECT
public:
    using Options = DropdownControlOptions;

    DropdownControl(QVariant value, const QString &hint, const QVariantList &items,
                    std::function<void(const QVariant &)> onChanged, Options options = {},
                    QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    // The suffix shown, empty when none ("On" and "Off" take none).
    QString shownSuffix() const;
    bool isMenuOpen() const { return m_menuOpen; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;
    void changeEvent(QEvent *event) override;

private:
    // Right to left, the value starts after the suffix instead of under it.
    void updatePadding();

    QVariantList m_items;
    QColor m_fill;
    QMargins m_padding;
    QLabel *m_suffix = nullptr;
    bool m_menuOpen = false;
    int m_menuMaxHeight;
};

// A drop-down over option texts whose selection travels as a code of binary
// digits ("00" for the first option). A code past the list shows the hint.
class DropdownGeneralConvert : public QComboBox {
    Q_OBJECT
public:
    DropdownGeneralConvert(QMargins contentPadding, const QString &value, const QString &hint, bool enabled,
                           const QStringList &items, std::function<void(const QString &)> onChanged,
                           QWidget *parent = nullptr);
    // The option's position in binary, at least two digits.
    static QString codeFor(int index);
    // The position a code names; -1 when it names none of count options.
    static int indexFor(const QString &code, int count);

    void showPopup() override;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;
};

} // namespace brenlow
