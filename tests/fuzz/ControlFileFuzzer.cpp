// Opens arbitrary bytes as a control file on a complete application core in
// virtual time: the reader must never crash or hang, a file it refuses must
// leave the rule and the units as they were, and what it takes can be saved.

#include "FuzzCore.h"

#include "control/ControlFile.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

namespace {

bool read(fuzz::FuzzCore &core, const QByteArray &bytes)
{
    bool taken = false;
    [](QByteArray text, bool *taken) -> QCoro::Task<> { *taken = co_await ControlFile::readFileText(text); }(bytes,
                                                                                                               &taken);
    core.settle();
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::FuzzCore core;
    static const QByteArray start = ControlFile::fileText().value_or(QByteArray());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto before = ControlFile::fileText();
    if (!read(core, bytes)) {
        if (ControlFile::fileText() != before)
            std::abort(); // a refused file changed the rule or the units
    } else if (!ControlFile::fileText()) {
        std::abort(); // what was opened has no file form
    }
    if (!read(core, start))
        std::abort();
    return 0;
}
