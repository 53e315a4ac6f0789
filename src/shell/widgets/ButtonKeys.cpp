/*
 * Turns Return and Enter on a focused button into a click, through one event filter on the
 * application object, which sees a key press before its receiver does.
 */
#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace brenlow::ButtonKeys {

namespace {

// Sees a key before the button it goes to, which would leave Return and
// Enter to climb to its parents.
class Presser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog *>(button->window()))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so that flag is masked out before the test for
        // modifiers.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A repeat is swallowed as well, so a held key does not climb to a parent that acts on
        // Return.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

// Goes null when the application deletes its child.
QPointer<Presser> g_presser;

} // namespace

void followApplication()
{
    if (g_presser || !QCoreApplication::instance())
        return;
    g_presser = new Presser(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_presser);
}

} // namespace brenlow::ButtonKeys
