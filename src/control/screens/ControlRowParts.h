#pragma once

#include "control/ControlFieldRules.h"
#include "shell/widgets/FocusRing.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QVariant>

#include <functional>

class QLabel;

namespace brenlow {

class CustomPointedPopup2;
class IconButtonWidget;

// Lays the parts of a rule row out in reading order, wrapping onto further
// lines when the row is narrow; mirrored right to left.
class ControlRowLayout : public QLayout {
public:
    ControlRowLayout(QWidget *parent, int spacing);
    ~ControlRowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
};

// A number field of a rule row: grey hint, optional prefix and suffix, no
// counter. edit decides what an edit leaves; focus gets each gain (true) and
// loss (false) of focus and gives the text to show and whether to store it.
class ControlValueField : public QWidget {
    Q_OBJECT
public:
    using EditRule = std::function<QString(const QString &previous, const QString &edited)>;
    using FocusRule = std::function<ControlFields::FocusStep(const QString &text, bool gained)>;
    using Store = std::function<void(const QString &text)>;

    ControlValueField(const QString &hint, const QString &prefix, const QString &suffix, int maxLength, int width,
                      EditRule edit, FocusRule focus, Store store, QWidget *parent = nullptr);
    ~ControlValueField() override;

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    // What reads after and before the number, in reading order: the suffix
    // then the sign after it ("lx <"), the sign before it then the prefix ("> ").
    QString suffix() const;
    QString prefix() const;

    // Comparison signs read before and after the number ("> 100 lx",
    // "500 lx <"); empty for none. A sign is a direction glyph: it stands at
    // the field's outer end, past the prefix or the unit (so the number stays
    // beside its unit), and turns with the field right to left, so the bound
    // reads from the start edge what the device is told.
    void setSigns(const QString &before, const QString &after);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The focus ring over the outline while the number has the keyboard's focus.
    void paintEvent(QPaintEvent *event) override;

private:
    // The field's width that shows the whole hint beside the prefix and suffix.
    int widthForHint(const QString &hint) const;
    void fitHint();
    void showSign(QLabel *label, const QString &sign);

    QLineEdit *m_edit;
    QLabel *m_signBefore;
    QLabel *m_prefix;
    QLabel *m_suffix;
    QLabel *m_signAfter;
    QString m_before;
    QString m_after;
    QString m_hint;
    int m_width;
    EditRule m_editRule;
    FocusRule m_focusRule;
    Store m_store;
    QString m_kept;
};

// A drop-down over ids with an icon and a name each (sensors of if rows,
// outputs of then rows). Without a selection it is wide and shows its hint;
// with one it shrinks to the selection's icon, mirrored right to left. Its menu
// is at most 400 high. Escape closes an open menu and is consumed there.
class ControlIconDropdown : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kMenuMaxHeight = 400;
    // Set (true) on the panel whose rows hold drop-downs: their menus stay
    // inside it.
    static constexpr const char *kRulePanelProperty = "controlRulePanel";
    struct Entry {
        QVariant id;
        QString icon;
        QString name;
    };
    // onChanged gets every choice; the if rows filter out the current one.
    ControlIconDropdown(const QString &focusLabel, QVariant selected, const QString &selectedIcon,
                        const QString &hint, const QList<Entry> &entries, int menuWidth,
                        std::function<void(const QVariant &)> onChanged, QWidget *parent = nullptr);

    bool isMenuOpen() const { return m_menuOpen; }
    QVariant selected() const { return m_selected; }
    QList<QVariant> offered() const;
    // Offers these entries from now on, the selection kept (the free
    // sensors or outputs changed with another row).
    void setEntries(const QList<Entry> &entries);
    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariant m_selected;
    QString m_selectedIcon;
    QString m_hint;
    QList<Entry> m_entries;
    bool m_menuOpen = false;
};

// A round icon button of the rule rows. A direction-glyph icon (a comparison
// sign) is turned with the row's direction whenever it is drawn.
IconButtonWidget *controlRoundButton(const QString &icon, double scale, QColor fill, QColor border,
                                     std::function<void()> onPressed, double size, const QString &name,
                                     QWidget *parent, bool iconIsDirectionGlyph = false);
// A rounded strip holding buttons side by side.
QWidget *controlChooserStrip(const QString &fill, const QList<QWidget *> &buttons, QWidget *parent);
// A pointed popup at anchor holding content; it deletes itself when dismissed,
// and goes with owner (the row) at the latest. Like every pointed popup, it
// keeps the keyboard among its own controls while it is open.
CustomPointedPopup2 *openControlPopup(QWidget *content, QWidget *anchor, const QColor &background, int columns,
                                      double height, QObject *owner);

// A sensor's or an output's icon. It is a picture of the thing, and some hold
// letters ("R", "L", "AV"): it is never mirrored, whatever the language.
QPixmap controlIcon(const QString &path, QSize size, qreal dpr);

} // namespace brenlow
