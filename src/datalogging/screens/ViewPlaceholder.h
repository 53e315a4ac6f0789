#pragma once

#include <QWidget>

namespace brenlow {

// Holds a view's place on the data-logging page until the view itself is
// built: a white surface with the view's icon and name.
class ViewPlaceholder : public QWidget {
    Q_OBJECT
public:
    ViewPlaceholder(const QString &objectName, const QString &view, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_view;
};

} // namespace brenlow
