// Reads arbitrary bytes as an art project file and imports them as a GIF: the
// readers must never crash or hang, and whatever they accept must be a whole
// animation (three equal layers of 16 × 16 frames, or one layer of imported
// frames).

#include "art/ArtGif.h"

#include <cstdint>
#include <cstdlib>

using namespace brenlow;

namespace {

bool wellFormed(const FramesList &frames)
{
    for (const ArtFrame &frame : frames) {
        if (frame.size() != ArtFrames::kSize)
            return false;
        for (const ArtRow &row : frame)
            if (row.size() != ArtFrames::kSize)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto project = Gif::readProject(bytes)) {
        if (project->layer1.size() != project->layer2.size() || project->layer2.size() != project->layer3.size() ||
            !wellFormed(project->layer1) || project->fps <= 0 || project->fps > 25)
            std::abort();
    }
    if (const auto imported = Gif::importGif(bytes)) {
        if (imported->layer1.isEmpty() || !wellFormed(imported->layer1) || imported->layer2.size() != imported->layer1.size())
            std::abort();
    }
    return 0;
}
