// Opens arbitrary bytes as a composer file: the reader must never crash, a file
// it refuses must leave the melody as it was, and a melody it takes is one the
// editor and the device can hold, which reads back from its own file.

#include "FuzzCore.h"

#include "composer/ComposerController.h"
#include "composer/ComposerFiles.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

namespace {

bool holdable(const ComposerController &composer)
{
    int total = 0;
    for (const Tone &tone : composer.tonsList())
        total += tone.length;
    return composer.tonsList().size() <= ComposerController::kMaxItems && composer.musicRate() >= 1 &&
           composer.musicRate() <= 16 && composer.volume() >= 0.3 && composer.volume() <= 1.0 &&
           composer.startIndex() >= 0 && composer.startIndex() <= total && composer.composerRate() >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzz::FuzzCore core;
    static ComposerController &composer = Registry::get<ComposerController>();
    static const QByteArray start = *ComposerFiles::fileText(composer);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto before = ComposerFiles::fileText(composer);
    if (!ComposerFiles::readFileText(composer, bytes)) {
        if (ComposerFiles::fileText(composer) != before)
            std::abort(); // a refused file changed the melody
    } else {
        const auto text = ComposerFiles::fileText(composer);
        if (!holdable(composer) || !text || !ComposerFiles::readFileText(composer, *text) ||
            ComposerFiles::fileText(composer) != text)
            std::abort();
    }
    if (!ComposerFiles::readFileText(composer, start))
        std::abort();
    core.settle();
    return 0;
}
