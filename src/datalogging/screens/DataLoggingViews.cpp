#include "DataLoggingViews.h"

#include "DataLoggingPage.h"
#include "GridBox.h"
#include "LegendModal.h"
#include "SetupModal.h"
#include "SplineBox.h"

namespace brenlow {

void installDataLoggingSetupAndLegend()
{
    using Kind = DataLoggingPage::FullPageDialog;
    DataLoggingPage::setFullPageDialogFactory(Kind::Setup, [](QWidget *parent) { return new SetupModal(parent); });
    DataLoggingPage::setFullPageDialogFactory(Kind::Legend, [](QWidget *parent) { return new LegendModal(parent); });
    // The table of samples beside the line chart while it is split.
    SplineBox::setTableFactory([](QWidget *parent) {
        auto *table = new GridBox(parent);
        table->setObjectName(QStringLiteral("LineSideGridBox"));
        return table;
    });
}

} // namespace brenlow
