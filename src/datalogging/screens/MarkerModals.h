#pragma once

#include "ToolDialogCard.h"

class QHBoxLayout;

namespace brenlow {

// The small dialogs of the markers. Every action closes its dialog first and
// only then changes the store.
class MarkerModalBase : public ToolDialogCard {
    Q_OBJECT
public:
    static inline const QSize kSize{220, 120};

protected:
    MarkerModalBase(const QString &objectName, std::function<void()> onClose, QWidget *parent);
    QAbstractButton *addAction(const QString &objectName, const QString &accessibleKey, const QString &icon,
                               std::function<void()> action);

private:
    QHBoxLayout *m_row;
};

// One marker of the line chart: Lock (into the locked markers) or Delete.
class MarkerModal : public MarkerModalBase {
    Q_OBJECT
public:
    explicit MarkerModal(qint64 id, QWidget *parent = nullptr);
    static bool exists(qint64 id);
    QAbstractButton *lockButton() const { return m_lock; }
    QAbstractButton *deleteButton() const { return m_delete; }

private:
    QAbstractButton *m_lock;
    QAbstractButton *m_delete;
};

// One locked marker of the line chart: Delete.
class StayMarkerModal : public MarkerModalBase {
    Q_OBJECT
public:
    explicit StayMarkerModal(qint64 id, QWidget *parent = nullptr);
    static bool exists(qint64 id);
    QAbstractButton *deleteButton() const { return m_delete; }

private:
    QAbstractButton *m_delete;
};

// The column chart's marker: Delete leaves the empty marker.
class MarkerBarModal : public MarkerModalBase {
    Q_OBJECT
public:
    explicit MarkerBarModal(QWidget *parent = nullptr);
    QAbstractButton *deleteButton() const { return m_delete; }

private:
    QAbstractButton *m_delete;
};

} // namespace brenlow
