/*
 * Builds a grid of labels from one set of statistics and shows it in a pointed popup tied to the
 * pressed button. The figures are read from the data-logging and device controllers when the popup
 * opens and are not refreshed while it stays open. One pointer, shared by opening and querying,
 * remembers the latest popup. A popup deletes itself after its dismissal, so that pointer has to
 * be tested before each use.
 */
#include "StatisticsPopup.h"

#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QGridLayout>
#include <QLabel>

#include <memory>

namespace brenlow {

namespace {

constexpr double kHeight = 150;
constexpr double kAdditionalWidth = 300;

// Returns a reference so that show() can store a new popup in it. The QPointer turns null by
// itself once the popup is deleted.
QPointer<CustomPointedPopup2> &shown()
{
    static QPointer<CustomPointedPopup2> popup;
    return popup;
}

QLabel *cell(const QString &text, bool bold, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: black; font-size: 18px; font-weight: %1;")
                             .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    return label;
}

} // namespace

QWidget *StatisticsPopup::content(const AnalysisTools::Statistics &f, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("StatisticsContent"));
    // The toolbar's row stays left to right; its popup reads in the language's
    // direction, the sensor at the start edge.
    box->setLayoutDirection(Helpers::getTextDirection());
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    const struct {
        const char *upperKey;
        QString upper;
        const char *lowerKey;
        QString lower;
    } columns[] = {
        {"Sensor", f.sensor, "Maximum", f.maximum},
        {"Samples", QString::number(f.samples), "Minimum", f.minimum},
        {"Rate", UnitText::inLanguageDirection(f.rate), "Average", f.average},
    };
    // Each column fills four rows: bold label, value, bold label, value. For c = 1 these are
    // LabelSamples, ValueSamples, LabelMinimum and ValueMinimum. Object names use the untranslated
    // key, so they stay the same in every language. The bound 3 must match the number of entries
    // in columns.
    for (int c = 0; c < 3; ++c) {
        const auto &col = columns[c];
        const QString upperKey = QString::fromLatin1(col.upperKey);
        const QString lowerKey = QString::fromLatin1(col.lowerKey);
        grid->addWidget(cell(translate(upperKey), true, QStringLiteral("Label") + upperKey, box), 0, c);
        grid->addWidget(cell(col.upper, false, QStringLiteral("Value") + upperKey, box), 1, c);
        grid->addWidget(cell(translate(lowerKey), true, QStringLiteral("Label") + lowerKey, box), 2, c);
        grid->addWidget(cell(col.lower, false, QStringLiteral("Value") + lowerKey, box), 3, c);
        grid->setColumnStretch(c, 1);
    }
    return box;
}

CustomPointedPopup2 *StatisticsPopup::show(QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    if (shown())
        shown()->dismiss();
    const auto figures = AnalysisTools::statistics(DataLoggingController::to(), DeviceController::to());
    // The popup goes once dismissed.
    auto self = std::make_shared<QPointer<CustomPointedPopup2>>();
    PointedPopupOptions options;
    // The options are needed before the popup exists, so the callback holds a shared slot that is
    // filled in right after construction. Deletion is deferred because the popup is still running
    // its own dismissal here.
    options.onDismiss = [self] {
        if (*self)
            (*self)->deleteLater();
    };
    auto *popup = new CustomPointedPopup2(Qt::white, QPointF(0, 0), 3, kHeight, kAdditionalWidth, 8, options,
                                          anchor->window());
    *self = popup;
    shown() = popup;
    // The toolbar's buttons are remade on every change: the popup follows the
    // toolbar itself, and goes with the page.
    QWidget *owner = anchor->parentWidget() ? anchor->parentWidget() : anchor;
    // With the popup as context object, the connection ends when the popup is deleted first.
    QObject::connect(owner, &QObject::destroyed, popup, [self] {
        if (*self)
            (*self)->dismiss();
    });
    popup->show(content(figures), anchor);
    return popup;
}

CustomPointedPopup2 *StatisticsPopup::current()
{
    // A dismissed popup can still exist until its deferred deletion runs, so a non-null pointer
    // alone does not mean it is shown.
    return shown() && shown()->isShown() ? shown().data() : nullptr;
}

} // namespace brenlow
