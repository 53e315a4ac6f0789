#pragma once

#include "FocusRing.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace brenlow {

// One accessibility node around a child: a button with a label, an enabled
// flag, and a press action that calls onActivate (none while disabled).
class A11yFocusable : public QWidget {
    Q_OBJECT
public:
    A11yFocusable(QString semanticLabel, QWidget *child, std::function<void()> onActivate,
                  std::optional<bool> enabled = std::nullopt, QWidget *parent = nullptr);

    const QString &semanticLabel() const { return m_label; }
    // A label that follows what the control shows (a title the user gives).
    void setSemanticLabel(const QString &label);
    bool isA11yEnabled() const { return m_enabled; }
    // The press action; does nothing while disabled.
    void activate();
    QWidget *child() const { return m_child; }

protected:
    // Makes the node itself a Tab stop (when enabled): while it holds the
    // keyboard's focus (FocusRing), the ring is drawn over its child, `inset`
    // inside its edge, with that corner radius (negative: the inscribed
    // ellipse).
    void becomeTabStop(qreal cornerRadius, qreal inset);
    void setFocusRingShape(qreal cornerRadius, qreal inset);
    // Space, Enter and Return run the press action: on the node itself, and
    // when they climb from a child that leaves them (a button that takes only
    // Space).
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    QWidget *m_child;
    std::function<void()> m_onActivate;
    bool m_enabled;
    FocusRingLayer *m_ringLayer = nullptr;
};

// A clickable area: onTap on a click, onTapDown with the press position. Its
// press action is onTap, or onTapDown at (0, 0); Space, Enter and Return run
// the press action too.
//
// A click reaches the well the way Qt delivers it: a press or release that its
// child leaves unhandled climbs to the well, which acts once; a child that
// handles the click itself (a button) runs its own action and the well stays
// out of it.
class A11yInkWell : public A11yFocusable {
    Q_OBJECT
public:
    A11yInkWell(const QString &semanticLabel, QWidget *child, std::function<void()> onTap,
                std::function<void(QPoint)> onTapDown = {}, QWidget *parent = nullptr);

    // While the well holds the keyboard's focus (FocusRing), the ring is drawn
    // over its child, `inset` inside its edge, with that corner radius.
    using A11yFocusable::setFocusRingShape;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    std::function<void(QPoint)> m_onTapDown;
};

// A flat text button and a raised one, wrapped with their label. The button
// inside is the Tab stop, ringed along its outline (a rounded rectangle of
// kElevatedCornerRadius unless its owner gives the corner radius its style
// sheet draws).
inline constexpr qreal kElevatedCornerRadius = 8;

class A11yTextButton : public A11yFocusable {
    Q_OBJECT
public:
    A11yTextButton(const QString &semanticLabel, std::function<void()> onPressed, const QString &text,
                   QWidget *parent = nullptr);
    QAbstractButton *button() const;
};

class A11yElevatedButton : public A11yFocusable {
    Q_OBJECT
public:
    // Always enabled: every caller gives it an action.
    A11yElevatedButton(const QString &semanticLabel, std::function<void()> onPressed, const QString &text,
                       QWidget *parent = nullptr);
    FocusRingButton *button() const;
};

// The 40 × 40 close button of a dialog, labelled with the translation of "cancel".
// Escape presses it while its dialog is the layer on top (EscapeCloses.h). It
// is a Tab stop of its own (its round button inside is none), ringed along
// its circle, that Space and Return press.
class A11yModalCloseButton : public A11yFocusable {
    Q_OBJECT
public:
    A11yModalCloseButton(std::function<void()> onPressed, QWidget *parent = nullptr);
};

// A dialog's own focus scope: Tab and Backtab move among its own controls only,
// in reading order (TabStops).
// While it is shown the keyboard stays with the dialog: it takes the keyboard
// when it shows (into its first text field, else into the scope itself), it
// takes it back from any control of its window that is not drawn over it (and
// when the control that held it goes, as a choice that rebuilds the dialog
// does), Down and Up while it holds the keyboard itself go to its first and
// last control, and a key that none of its controls uses ends here instead of
// climbing to the page behind (Escape is the page wrapper's before it reaches
// any widget). When it goes (hidden or deleted, however the dialog closes) the
// keyboard goes back to what opened it: the control that held the keyboard
// when it showed, else the page under it.
//
// Every dialog, popup and in-page overlay that takes the keyboard holds its
// controls in one of these.
class A11yDialogFocusScope : public QWidget {
    Q_OBJECT
public:
    explicit A11yDialogFocusScope(QWidget *child, QWidget *parent = nullptr);
    // Stops following the application's focus before QWidget's destructor
    // hands the keyboard on (which reports a focus change of its own), and
    // gives the keyboard back (on the next turn) when the dialog is deleted
    // while shown.
    ~A11yDialogFocusScope() override;

    // Where the keyboard goes when the dialog shows: the first field that
    // takes text, in reading order (TabStops); null when there is none.
    QWidget *firstTextField() const;

    // What the keyboard goes back to when the scope goes: by default the
    // control that held it when the scope showed (or, when that control has
    // gone, what opened the dialog it stood in); a popup names its anchor
    // (also the one a rebuilt page put in place of the first).
    // When that control has gone by then (a toolbar made anew while the
    // dialog was open), the control of its name that took its place in the
    // page under the dialog takes the keyboard.
    QWidget *opener() const { return m_opener; }
    void setOpener(QWidget *opener)
    {
        m_opener = opener;
        m_openerName = opener ? opener->objectName() : QString();
    }

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusMoved(QWidget *now);
    void takeFocus(QWidget *to);
    void takeBack();
    void giveBack();
    // The opener where it can take the keyboard, else the page under the
    // dialog; null when neither can.
    QWidget *giveBackTarget() const;
    bool holds(const QWidget *w) const { return w && (w == this || isAncestorOf(w)); }

    // The control of the dialog that last held the keyboard.
    QPointer<QWidget> m_last;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_openersOpener;
    QString m_openerName;
    QString m_openersOpenerName;
    QMetaObject::Connection m_focusChanged;
};

// The live-text mode is always off: the scopes pass their page through.
namespace LiveTextModeScope {
inline bool of(const QWidget *) { return false; }
} // namespace LiveTextModeScope

} // namespace brenlow
