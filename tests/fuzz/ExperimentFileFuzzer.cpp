// Opens arbitrary bytes as an experiment file, and joins them as a second
// experiment, on a complete application core in virtual time: the reader must
// never crash or hang, and a file it refuses must leave the experiment as it was.

#include "FuzzCore.h"

#include "datalogging/file/ExperimentFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

namespace {

struct Core : fuzz::FuzzCore {
    Core()
    {
        file.emplace(Registry::get<DeviceController>(), Registry::get<DataLoggingController>());
        start = file->text().value_or(QString()).toUtf8();
    }
    QString text() const { return file->text().value_or(QStringLiteral("(no text)")); }

    std::optional<ExperimentFile> file;
    QByteArray start; // the experiment of a fresh start, as a file
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Core core;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    for (bool join : {false, true}) {
        const QString before = core.text();
        const ExperimentFile::Result result = join ? core.file->add(bytes) : core.file->open(bytes);
        core.settle();
        if (!result.ok && core.text() != before)
            std::abort(); // a refused file changed the experiment
        if (!join && result.ok)
            (void)core.text(); // what was opened can be written again
    }
    if (!core.file->open(core.start).ok)
        std::abort();
    core.settle();
    return 0;
}
