// Feeds arbitrary text, in arbitrary chunks, to the reply frame cutter: it must
// never crash, hang or hold more than its bound, and every frame it hands out
// must be a whole, well-formed one.

#include "protocol/FrameCutter.h"

#include <cstdint>
#include <cstdlib>

using brenlow::FrameCutter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrameCutter cutter;
    size_t pos = 0;
    while (pos < size) {
        // The first byte of each step chooses the chunk size.
        const size_t chunk = std::min<size_t>(size - pos - 1 + 1, size_t(data[pos] % 97) + 1);
        ++pos;
        const size_t n = std::min(chunk, size - pos);
        cutter.append(QByteArrayView(reinterpret_cast<const char *>(data + pos), qsizetype(n)));
        pos += n;
        for (;;) {
            const auto cut = cutter.next();
            if (cut.kind == FrameCutter::Kind::Incomplete)
                break;
            if (cut.frame.size() < 8 || !cut.frame.startsWith(QLatin1String("2e69")))
                std::abort();
            if (cut.kind == FrameCutter::Kind::Frame && cut.payload.size() != cut.frame.size() - 8)
                std::abort();
        }
        if (cutter.bufferedChars() > FrameCutter::kMaxBufferedChars)
            std::abort();
    }
    return 0;
}
