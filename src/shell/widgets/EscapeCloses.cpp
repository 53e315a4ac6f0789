#include "EscapeCloses.h"

#include <QWidget>

namespace brenlow::EscapeCloses {

namespace {

const QString kName = QStringLiteral("brenlowEscapeCloses");

// Held by the layer, so that it goes with it.
class Closer : public QObject {
public:
    Closer(QWidget *layer, std::function<void()> close) : QObject(layer), m_layer(layer), m_close(std::move(close))
    {
        setObjectName(kName);
    }
    QWidget *layer() const { return m_layer; }
    void close() const
    {
        // The close may delete the layer, and this with it.
        auto close = m_close;
        if (close)
            close();
    }

private:
    QWidget *m_layer;
    std::function<void()> m_close;
};

// The widget and its parents up to its window, the window first.
QList<const QWidget *> chain(const QWidget *w)
{
    QList<const QWidget *> out;
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        out.prepend(w);
    return out;
}

} // namespace

void install(QWidget *layer, std::function<void()> close)
{
    if (layer)
        new Closer(layer, std::move(close));
}

bool isAbove(const QWidget *a, const QWidget *b)
{
    const QList<const QWidget *> ca = chain(a);
    const QList<const QWidget *> cb = chain(b);
    qsizetype i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i])
        ++i;
    if (i == 0)
        return false; // different windows
    if (i == ca.size())
        return false; // a holds b (or is b)
    if (i == cb.size())
        return true; // b holds a
    // Siblings under one parent: the later child is raised over the earlier.
    const QObjectList &siblings = ca[i - 1]->children();
    return siblings.indexOf(const_cast<QWidget *>(ca[i])) > siblings.indexOf(const_cast<QWidget *>(cb[i]));
}

bool closeTopmost(QWidget *window, const QList<QWidget *> &covered)
{
    if (!window)
        return false;
    const Closer *top = nullptr;
    for (QObject *object : window->findChildren<QObject *>(kName)) {
        const auto *closer = dynamic_cast<const Closer *>(object);
        if (!closer || !closer->layer()->isVisible())
            continue;
        bool hidden = false;
        for (QWidget *page : covered)
            hidden = hidden || (page && page->isAncestorOf(closer->layer()));
        if (hidden)
            continue;
        if (!top || isAbove(closer->layer(), top->layer()))
            top = closer;
    }
    if (!top)
        return false;
    top->close();
    return true;
}

} // namespace brenlow::EscapeCloses
