/*
 * Runs the base class's focus handling first and then the owner's callback, if one is set and the
 * change happened within the dialog.
 */
#include "FocusReportingFields.h"

#include <QFocusEvent>

namespace brenlow {

namespace {

bool isDialogFocusChange(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

void FocusLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (isDialogFocusChange(event) && onFocusIn)
        onFocusIn();
}

void FocusLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isDialogFocusChange(event) && onFocusOut)
        onFocusOut();
}

void FocusTextEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (isDialogFocusChange(event) && onFocusOut)
        onFocusOut();
}

// Focus widens the border by 1 px and narrows the padding by 1 px, so the text does not shift: 1 +
// 10 and 2 + 9 both make 11 at the sides.
QString dialogFieldStyle(const QString &type)
{
    return QStringLiteral("%1 { background: white; color: black; font-size: 18px; border: 1px solid #9e9e9e;"
                          " border-radius: 5px; padding: 6px 10px; }"
                          "%1:focus { border: 2px solid #0a6d4e; padding: 5px 9px; }")
        .arg(type);
}

} // namespace brenlow
