#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace brenlow {

class Announcer;
class Navigation;

// The root navigator: the home page ("/") at the bottom, named pages and
// unnamed dialogs above it, each filling the root view. Every push builds a new
// page; the top names Navigation::currentRoute (a dialog keeps the name of the
// page under it). Escape (repeats included) first closes an open notice, then
// the popup, menu or in-page dialog shown on top (EscapeCloses.h), then pops
// the top entry in the form a page may refuse; the home page never goes.
class Router : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    using Closed = std::function<void()>;

    // The routes of the application, in order.
    static const QStringList &routeNames();

    Router(QWidget *rootView, Navigation &navigation, std::unique_ptr<Announcer> announcer);
    ~Router() override;

    // A later screen replaces its route's placeholder here.
    void setRoute(const QString &name, Factory factory);
    // The home page ("/"); built once.
    void setHome(QWidget *home);

    // Builds and shows the route's page; onClosed runs when it leaves the
    // stack. Null for an unknown route.
    QWidget *push(const QString &name, Closed onClosed = {});
    // Shows a dialog (no route name, not announced) over the top page.
    void pushDialog(QWidget *dialog, Closed onClosed = {});
    // The pop a user asks for: false when only the home page is left or the top
    // page refuses.
    bool maybePop();
    // Removes the top entry (never the home page).
    void pop();

    QWidget *rootView() const { return m_root; }
    QWidget *top() const;
    int depth() const { return int(m_stack.size()); }
    QString currentRoute() const;
    Qt::LayoutDirection direction() const { return m_direction; }
    // The locale last set by the language change; "en" until then.
    const QString &locale() const { return m_locale; }
    void setLocale(const QString &code);

    // The page wrapper's Escape; true when the key was used.
    bool handleEscape();

signals:
    void stackChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QString name;
        QPointer<QWidget> widget;
        Closed onClosed;
        // What held the keyboard when the entry was shown, and its name: a
        // page rebuilt while the entry was shown (its header made anew in
        // another language) gives the keyboard to the control of that name.
        QPointer<QWidget> opener;
        QString openerName;
    };
    void show(Entry entry);
    void raiseOverlays();
    void layoutEntries();

    QPointer<QWidget> m_root;
    Navigation &m_navigation;
    std::unique_ptr<Announcer> m_announcer;
    std::map<QString, Factory> m_routes;
    std::vector<Entry> m_stack;
    QString m_locale = QStringLiteral("en");
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

} // namespace brenlow
