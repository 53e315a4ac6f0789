#pragma once

#include <QWidget>

namespace brenlow {

// A page or dialog on the root navigator. A page may refuse a pop that the user
// asked for (Escape, the back button); Router::pop still removes it.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool willPop() { return true; }
};

} // namespace brenlow
