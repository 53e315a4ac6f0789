#include "DataLoggingViews.h"

#include "DataLoggingPage.h"
#include "LegendModal.h"
#include "SetupModal.h"

namespace brenlow {

void installDataLoggingSetupAndLegend()
{
    using Kind = DataLoggingPage::FullPageDialog;
    DataLoggingPage::setFullPageDialogFactory(Kind::Setup, [](QWidget *parent) { return new SetupModal(parent); });
    DataLoggingPage::setFullPageDialogFactory(Kind::Legend, [](QWidget *parent) { return new LegendModal(parent); });
}

} // namespace brenlow
