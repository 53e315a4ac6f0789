// The line chart's pixel filler over arbitrary inputs. A case drawn from the
// bytes (the differential test's generator) is filled by it and by Qt's
// polygon filler: the two pictures must agree and nothing outside the clip may
// change. When the first byte is odd, the line's points are instead the raw
// bytes read as numbers (any value: huge, tiny, infinite, undefined), and only
// the filler's safety is checked: it must never write outside the picture's
// clip, whatever the points.

#include "datalogging/StrokeFillCases.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace brenlow;
using namespace brenlow::test;

namespace {

bool sameOutsideClip(const QImage &a, const QImage &b, const QRect &clip)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!clip.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool raw = data[0] & 1;
    StrokeFillCase c = strokeFillCase(data + 1, size - 1);
    if (raw) {
        // Every eight bytes after the first 64 are a point's x or y.
        c.line.clear();
        for (size_t at = 65; at + 16 <= size && c.line.size() < 2000; at += 16) {
            double x, y;
            std::memcpy(&x, data + at, 8);
            std::memcpy(&y, data + at + 8, 8);
            c.line.append({x, y});
        }
    }
    QImage filled = c.background();
    fillStrokeOutline(filled, c.clip, c.line, c.halfWidth, c.left, c.right, c.toPixels, c.color);
    const QRect area = c.clip & filled.rect();
    if (!sameOutsideClip(filled, c.background(), area)) {
        std::fprintf(stderr, "a pixel outside the clip changed: %s\n", qPrintable(c.describe()));
        std::abort();
    }
    if (raw)
        return 0;
    const QImage expected = c.qtPicture();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb got = filled.pixel(x, y), want = expected.pixel(x, y);
            for (const int shift : {0, 8, 16, 24})
                if (std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) > kShadeTolerance) {
                    std::fprintf(stderr, "pixel %d,%d is %08x, Qt's fill %08x: %s\n", x, y, got, want,
                                 qPrintable(c.describe()));
                    std::abort();
                }
        }
    return 0;
}
