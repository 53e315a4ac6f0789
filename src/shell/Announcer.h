#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace brenlow {

// The platform's accessibility announcement service.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString &text, Qt::LayoutDirection direction) = 0;
};

// Raises an alert event on a hidden label that carries the text (the toolkit has
// no announcement call of its own).
class AccessibleAlertAnnouncer final : public Announcer {
public:
    explicit AccessibleAlertAnnouncer(QWidget *root);
    void announce(const QString &text, Qt::LayoutDirection direction) override;

private:
    QWidget *m_label;
};

} // namespace brenlow
