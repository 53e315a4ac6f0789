#include "ConnectionReset.h"

#include "DeviceController.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"

namespace brenlow {

void resetForNewConnection()
{
    if (auto *device = Registry::find<DeviceController>())
        device->clearDevice();
    auto *dataLogging = Registry::find<DataLoggingController>();
    if (!dataLogging)
        return;
    dataLogging->resetAllModals();
    dataLogging->resetLineChartMaximumX();
    dataLogging->resetBarNoteAnnotations();
    dataLogging->resetNoteAnnotations();
    dataLogging->resetRegressionList();
    dataLogging->setIsAfterDownload(false);
    dataLogging->resetMarkAnnotations();
    dataLogging->resetStayMarkAnnotations();
    dataLogging->setMarkBarAnnotation(CropData::empty());
}

} // namespace brenlow
