#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace brenlow {

// The blur behind a dialog drawn over a whole page: the page's parts under the
// dialog are drawn blurred, live (as they are at each moment), for as long as
// the backdrop lives, and sharp again once it goes. It is a child of the
// dialog and goes with it; the dialog darkens the blurred page with its own
// veil. A part under two such dialogs stays blurred until both have gone.
class BlurredBackdrop : public QObject {
    Q_OBJECT
public:
    static constexpr double kBlurRadius = 5;

    BlurredBackdrop(QWidget *dialog, const QList<QWidget *> &behind);
    ~BlurredBackdrop() override;

private:
    QList<QPointer<QWidget>> m_behind;
};

} // namespace brenlow
