#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace brenlow {

// Text fields that report gaining and losing the keyboard focus. A switch of
// window or an opened menu is not a focus change of the dialog. The owner
// clears the callbacks before it goes.
class FocusLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class FocusTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> onFocusOut;

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// Grey outline, "#0a6d4e" 2 wide while focused, corner radius 5, black 18 pt text.
QString dialogFieldStyle(const QString &type);

} // namespace brenlow
