/*
 * Keeps the pages and dialogs on screen as a stack of full-size children of the root view. push
 * looks a name up in the route table, where a placeholder stands until setRoute replaces it, and
 * like pushDialog and setHome it goes through show; pop takes the top entry off again and settles
 * the keyboard. Both show and pop write the current route to Navigation before they emit
 * stackChanged. Event filters bring in resizes of the root view and Escape presses.
 */
#include "Router.h"

#include "Announcer.h"
#include "Page.h"
#include "widgets/EscapeCloses.h"

#include "control/ControlController.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "settings/AppDirection.h"
#include "settings/Translations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include <algorithm>

namespace brenlow {

Q_LOGGING_CATEGORY(lcRouter, "brenlow.router")

namespace {

// A route whose page has not been built yet: an empty page with its name.
QWidget *placeholderPage(const QString &name)
{
    auto *page = new Page;
    page->setObjectName(QStringLiteral("PlaceholderPage"));
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(name, page);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 24px;"));
    layout->addWidget(label);
    return page;
}

} // namespace

const QStringList &Router::routeNames()
{
    static const QStringList names = {
        "/Sensing", "/DataLoggingView", "/Control", "/Art", "/ComposerView", "/CodingView",
        "/ManagementCommand", "/SerialNumber", "/ScienceNavigationView", "/EngineeringNavigationView",
        "/ArtNavigationView", "/Pdf"};
    return names;
}

Router::Router(QWidget *rootView, Navigation &navigation, std::unique_ptr<Announcer> announcer)
    : m_root(rootView), m_navigation(navigation), m_announcer(std::move(announcer))
{
    for (const QString &name : routeNames())
        m_routes[name] = [name] { return placeholderPage(name); };
    m_root->installEventFilter(this);
    // On the application, since a filter on the root view alone would miss keys sent to its
    // children.
    qApp->installEventFilter(this);
    if (auto *translations = Registry::find<Translations>())
        connect(translations, &Translations::languageChanged, this, &Router::setLocale);
    m_root->setLayoutDirection(m_direction);
}

Router::~Router()
{
    qApp->removeEventFilter(this);
    // Null where the root view went first and took its pages with it; deleting null does nothing.
    for (auto &entry : m_stack)
        delete entry.widget.data();
}

void Router::setRoute(const QString &name, Factory factory) { m_routes[name] = std::move(factory); }

void Router::setHome(QWidget *home)
{
    // A new home drops the whole stack, and the onClosed callbacks of the dropped entries do not
    // run.
    for (auto &entry : m_stack)
        delete entry.widget.data();
    m_stack.clear();
    show({QStringLiteral("/"), home, {}, {}, {}});
}

QWidget *Router::push(const QString &name, Closed onClosed)
{
    const auto it = m_routes.find(name);
    if (it == m_routes.end()) {
        qCWarning(lcRouter) << "no route" << name;
        return nullptr;
    }
    QWidget *page = it->second();
    if (!page)
        page = new QWidget;
    page->setProperty("brenlowRoute", name);
    show({name, page, std::move(onClosed), {}, {}});
    if (m_announcer && !name.isEmpty())
        m_announcer->announce(name, m_direction);
    return page;
}

void Router::pushDialog(QWidget *dialog, Closed onClosed) { show({QString(), dialog, std::move(onClosed), {}, {}}); }

void Router::show(Entry entry)
{
    QWidget *widget = entry.widget;
    // Read before the new widget can take the focus further down.
    if (QWidget *focus = QApplication::focusWidget(); focus && m_root->isAncestorOf(focus)) {
        entry.opener = focus;
        entry.openerName = focus->objectName();
    }
    widget->setParent(m_root);
    // Pages take the theme's surface colour unless they paint their own.
    widget->setProperty("brenlowPage", true);
    widget->setAttribute(Qt::WA_StyledBackground);
    m_stack.push_back(std::move(entry));
    // The entry must be on the stack by now, so that its widget gets its size before it is shown.
    layoutEntries();
    widget->show();
    widget->raise();
    // After the page's own raise, which would otherwise leave it covering the overlays.
    raiseOverlays();
    // A page takes the keyboard, so that Escape reaches the wrapper.
    if (!widget->focusWidget())
        widget->setFocus();
    m_navigation.setCurrentRoute(currentRoute());
    emit stackChanged();
}

bool Router::maybePop()
{
    if (m_stack.size() <= 1)
        return false;
    // A widget that is not a Page has no willPop to ask and is popped at once.
    if (auto *page = qobject_cast<Page *>(m_stack.back().widget.data()); page && !page->willPop())
        return false;
    pop();
    return true;
}

void Router::pop()
{
    if (m_stack.size() <= 1)
        return;
    // Moved out first, so that top() and currentRoute() already answer for the entry below, while
    // onClosed stays callable to the end.
    Entry entry = std::move(m_stack.back());
    m_stack.pop_back();
    if (entry.widget) {
        entry.widget->hide();
        // Deletion waits for the event loop, as the page may itself have asked for the pop, as the
        // PDF page's callback does.
        entry.widget->deleteLater();
        entry.widget->setParent(nullptr);
    }
    if (QWidget *below = top()) {
        // The keyboard goes back to what opened the entry (a dialog's own
        // focus scope has given it back as it hid), else to the page.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus == below || !below->isAncestorOf(focus)) {
            const auto fits = [below](const QWidget *w) {
                return w && below->isAncestorOf(w) && w->isVisibleTo(below) && w->isEnabled();
            };
            QWidget *opener = entry.opener.data();
            // The name is tried only when the opener has been destroyed; one that lives but is
            // hidden or disabled leaves the keyboard to the page.
            if (!opener && !entry.openerName.isEmpty()) {
                const QList<QWidget *> named = below->findChildren<QWidget *>(entry.openerName);
                const auto found = std::find_if(named.begin(), named.end(), fits);
                opener = found == named.end() ? nullptr : *found;
            }
            if (fits(opener))
                opener->setFocus(Qt::PopupFocusReason);
            else if (focus != below)
                below->setFocus();
        }
    }
    m_navigation.setCurrentRoute(currentRoute());
    emit stackChanged();
    // Last, with stack, focus and route settled, so that the callback may push or pop in turn.
    if (entry.onClosed)
        entry.onClosed();
}

QWidget *Router::top() const { return m_stack.empty() ? nullptr : m_stack.back().widget.data(); }

QString Router::currentRoute() const
{
    // With "/", "/Pdf" and an unnamed dialog on the stack, the walk from the top skips the dialog
    // and gives "/Pdf".
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (!it->name.isEmpty())
            return it->name;
    return QStringLiteral("/");
}

void Router::setLocale(const QString &code)
{
    m_locale = code;
    m_direction = AppDirection::fromLocale(code);
    if (m_root)
        m_root->setLayoutDirection(m_direction);
}

bool Router::handleEscape()
{
    if (auto *control = Registry::find<ControlController>(); control && control->notice().isShown()) {
        control->closeNotice();
        return true;
    }
    // What the top route opened over itself closes before the route goes;
    // the pages under it keep theirs.
    QList<QWidget *> covered;
    // Written as i + 1 because size() - 1 would wrap round on an empty stack; of three entries,
    // the lower two are covered.
    for (std::size_t i = 0; i + 1 < m_stack.size(); ++i)
        covered.append(m_stack[i].widget.data());
    if (m_root && EscapeCloses::closeTopmost(m_root->window(), covered))
        return true;
    return maybePop();
}

void Router::layoutEntries()
{
    if (!m_root)
        return;
    for (auto &entry : m_stack)
        if (entry.widget)
            entry.widget->setGeometry(m_root->rect());
}

void Router::raiseOverlays()
{
    if (!m_root)
        return;
    // Raising reorders the children: the walk goes over the order before it.
    const QObjectList children = m_root->children();
    // Overlays are raised in their present order, so they keep their stacking among themselves.
    for (QObject *child : children)
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->property("brenlowOverlay").toBool())
            widget->raise();
}

bool Router::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_root)
        return false;
    if (watched == m_root && event->type() == QEvent::Resize) {
        layoutEntries();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    // Null for a key press on its way through the native window object, which must pass on to
    // reach a widget.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only keys meant for the root view's window; a drop-down's menu is a
    // window of its own and closes on Escape by itself.
    if (!widget || !(widget == m_root || m_root->isAncestorOf(widget) || widget == m_root->window()))
        return false;
    handleEscape();
    // Used up even when nothing closed, so Escape on the home page goes no further.
    return true;
}

} // namespace brenlow
