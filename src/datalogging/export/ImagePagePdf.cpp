/*
 * Decodes an image, flattens it to RGB and wraps it in a hand-written PDF of five objects. build
 * is the way in: it takes the compressed pixels from rgbRows and the placement from imageRect,
 * then feeds the objects to PdfOut, which notes the byte offset of each as it appends. finish must
 * come last, since it turns those offsets into the cross-reference table.
 */
#include "ImagePagePdf.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace brenlow {

namespace {

// Fixed notation, because PDF numbers have no exponent form.
QByteArray number(double value) { return QByteArray::number(value, 'f', 4); }

// The image's pixels as packed 8-bit RGB rows, transparent parts over white.
QByteArray rgbRows(const QImage &image)
{
    QImage opaque(image.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read back.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    const qsizetype rowBytes = qsizetype(opaque.width()) * 3;
    QByteArray rows;
    rows.reserve(rowBytes * opaque.height());
    for (int y = 0; y < opaque.height(); ++y)
        rows.append(reinterpret_cast<const char *>(opaque.constScanLine(y)), rowBytes);
    return rows;
}

class PdfOut {
public:
    // The four bytes above 127 in the second line tell transfer tools that the file is binary.
    PdfOut() { m_bytes = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }

    void object(int number, const QByteArray &dictionary, const QByteArray &stream = QByteArray(), bool hasStream = false)
    {
        if (size_t(number) >= m_offsets.size())
            m_offsets.resize(size_t(number) + 1, 0);
        // Taken before the object's text is appended, as the table must point at its "n 0 obj".
        m_offsets[size_t(number)] = m_bytes.size();
        m_bytes += QByteArray::number(number) + " 0 obj\n" + dictionary;
        if (hasStream)
            m_bytes += "\nstream\n" + stream + "\nendstream";
        m_bytes += "\nendobj\n";
    }

    QByteArray finish(int root)
    {
        const qsizetype xref = m_bytes.size();
        const int count = int(m_offsets.size());
        m_bytes += "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
        // Each entry must be exactly 20 bytes, hence the ten padded digits and the space before
        // the line break. Objects have to be numbered from 1 without gaps, or an entry would carry
        // offset 0.
        for (int i = 1; i < count; ++i)
            m_bytes += QByteArray::number(m_offsets[size_t(i)]).rightJustified(10, '0') + " 00000 n \n";
        m_bytes += "trailer\n<< /Size " + QByteArray::number(count) + " /Root " + QByteArray::number(root) +
                   " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    // Slot 0 stands for the head of the free list, which finish writes as a fixed entry.
    std::vector<qsizetype> m_offsets{0};
};

} // namespace

QRectF ImagePagePdf::imageRect(const QSizeF &imageSize)
{
    const QRectF area(kMargin, kMargin, kA4Width - 2 * kMargin, kA4Height - 2 * kMargin);
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return QRectF(area.center(), QSizeF(0, 0));
    // The tighter side decides: 1000 × 500 pixels are limited by the width, 481.89 / 1000, and
    // become about 481.89 × 240.94 points.
    const double scale = std::min(area.width() / imageSize.width(), area.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QByteArray ImagePagePdf::build(const QByteArray &encodedImage)
{
    const QImage image = QImage::fromData(encodedImage);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QByteArray();
    // qCompress puts the uncompressed length before the zlib stream.
    const QByteArray pixels = qCompress(rgbRows(image), 6).mid(4);
    const QRectF place = imageRect(QSizeF(image.size()));
    // PDF space runs from the bottom left.
    const QByteArray content = "q " + number(place.width()) + " 0 0 " + number(place.height()) + " " +
                               number(place.left()) + " " + number(kA4Height - place.bottom()) + " cm /Im1 Do Q";

    // The numbers 1 to 5 are written into the references between the dictionaries, so renumbering
    // one object means changing those too.
    PdfOut out;
    out.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    out.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    out.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(kA4Width) + " " + number(kA4Height) +
                      "] /Resources << /XObject << /Im1 5 0 R >> >> /Contents 4 0 R >>");
    out.object(4, "<< /Length " + QByteArray::number(content.size()) + " >>", content, true);
    out.object(5, "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) + " /Height " +
                      QByteArray::number(image.height()) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                      QByteArray::number(pixels.size()) + " >>",
               pixels, true);
    return out.finish(1);
}

} // namespace brenlow
