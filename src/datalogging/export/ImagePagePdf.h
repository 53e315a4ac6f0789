#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

namespace brenlow {

// A one-page PDF document that holds a single image, scaled to fit inside the
// page's margins with its proportions kept and centred. The page is A4 in
// points, to the hundredth of a millimetre (a page box in whole points would
// be a quarter of a point off).
class ImagePagePdf {
public:
    static constexpr double kA4Width = 595.2756;
    static constexpr double kA4Height = 841.8898;
    // Two centimetres on every side.
    static constexpr double kMargin = 56.6929;

    // Where an image of that size goes on the A4 page, in points from the top left.
    static QRectF imageRect(const QSizeF &imageSize);

    // The document around an encoded image (PNG, or any format Qt reads); empty
    // when the bytes hold no image.
    static QByteArray build(const QByteArray &encodedImage);
};

} // namespace brenlow
