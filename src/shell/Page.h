#pragma once

#include <QWidget>

namespace brenlow {

// A page or dialog on the root navigator. A page may refuse a pop that the user
// asked for (Escape, the back button); Router::pop still removes it.
//
// The keyboard stays inside the page: Tab and Backtab go round its own
// controls in reading order (TabStops), never on to the pages the router
// keeps under it, which stay shown but out of sight.
class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool willPop() { return true; }

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace brenlow
