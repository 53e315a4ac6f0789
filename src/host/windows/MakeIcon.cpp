// Build tool: renders the host's SVG icon into a Windows .ico file (PNG images
// of 16, 24, 32, 48, 64 and 256 pixels) for the resource script.
// Usage: velmora_make_icon <input.svg> <output.ico>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

// Appends the low byte first whatever the build machine's byte order: 0x0102 is stored as 02 01.
void putLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object is built, since that is when Qt picks its platform
    // plugin. With this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object has removed the options Qt knows, so only the two paths
    // may remain.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input.svg> <output.ico>\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const int sides[] = {16, 24, 32, 48, 64, 256};
    QList<QByteArray> images;
    for (const int side : sides) {
        QImage image(side, side, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so it is cleared before the icon is drawn over
        // it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting must be finished before the image is saved.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.append(png);
    }

    QByteArray ico;
    putLe16(ico, 0); // reserved
    putLe16(ico, 1); // icon
    putLe16(ico, quint16(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: 6 + 16 * 6 = 102.
    // If the first PNG has 500 bytes, the second entry gets offset 602.
    quint32 offset = quint32(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int side = sides[i];
        ico.append(char(side >= 256 ? 0 : side)); // 0 stands for 256
        ico.append(char(side >= 256 ? 0 : side));
        ico.append(char(0)); // no palette
        ico.append(char(0));
        putLe16(ico, 1);  // planes
        putLe16(ico, 32); // bits per pixel
        putLe32(ico, quint32(images[i].size()));
        putLe32(ico, offset);
        offset += quint32(images[i].size());
    }
    // The data must follow in the order of the entries, because their offsets were summed that
    // way.
    for (const auto &png : images)
        ico.append(png);

    QFile out(QString::fromLocal8Bit(argv[2]));
    // A short write counts as failure, and the flush brings out errors that buffering would hide
    // until the file closes.
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
