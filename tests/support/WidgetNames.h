#pragma once
// How the screen tests name a widget in their messages.

#include <QString>
#include <QWidget>

namespace brenlow::test {

// Its object name, or its class where it has none; "(none)" for no widget.
inline QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Its name behind those of its two nearest named ancestors
// ("Page/Row/Button"), so that one of many alike says where it stands.
inline QString pathOf(const QWidget *w)
{
    QString name = nameOf(w);
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p && name.count('/') < 2; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            name = p->objectName() + '/' + name;
    return name;
}

} // namespace brenlow::test
