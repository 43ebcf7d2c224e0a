// Paints the comparison pictures of the before-and-after page: photograph-like scenes with skin
// tones, neutral greys and saturated colours, where a display's profile shows. Each is written
// as an 8-bit RGB TIFF carrying the sRGB profile its pixels are in.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <lcms2.h>
#include <tiffio.h>

#include <vector>

namespace {

// Serialises lcms's built-in sRGB profile in two calls: the first, with a null buffer, returns the
// size, and the second fills the buffer. Any failure gives an empty array, which main treats as
// fatal.
QByteArray srgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(int(size));
        // If the second save fails, the buffer is cleared, so the caller sees no profile rather
        // than a partial one.
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    // The profile is closed on every path where it was created.
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// Writes one 8-bit RGB TIFF, compressed with LZW in strips of 16 rows, with the given ICC profile
// embedded. Returns false if the file cannot be opened or any scanline fails; once opened, the
// file is always closed.
bool writeTiff(const QImage &picture, const QString &path, const QByteArray &profile)
{
    // RGB888 stores packed R, G, B bytes, which matches 3 samples per pixel with contiguous planar
    // layout.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    bool ok = true;
    // Each row is copied out of the image, because QImage rows may be padded for alignment while
    // the TIFF row must be exactly width × 3 bytes. Example: a 721-pixel row is 2163 bytes but
    // takes 2164 in the image; the 720-pixel images here give 2160 bytes.
    std::vector<unsigned char> row(size_t(rgb.width()) * 3);
    for (int y = 0; y < rgb.height() && ok; ++y) {
        memcpy(row.data(), rgb.constScanLine(y), row.size());
        // A failed row clears ok, and the loop condition then stops at once.
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

// Adds the same offset, from −3 to +3, to all three channels of each pixel, so the noise stays
// neutral; values are clamped to 0..255. A fixed linear congruential sequence drives it, so the
// same seed always gives the same image. The image must store one QRgb per pixel, as the callers'
// Format_RGB32 does.
void grain(QImage &image, unsigned seed)
{
    // A little sensor noise, so that smooth areas look photographed rather than drawn.
    unsigned state = seed;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1103515245u + 12345u;
            // The upper bits of the state pick the offset: a remainder of 0 gives −3, and 6 gives
            // +3.
            const int n = int((state >> 16) % 7) - 3;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255),
                qBound(0, qBlue(p) + n, 255));
        }
    }
}

// A grey step wedge along the bottom: the neutrals a profile must keep neutral.
void paintGreyWedge(QPainter &painter, const QRect &area)
{
    const int steps = 11;
    for (int i = 0; i < steps; ++i) {
        // Integer levels 0, 25, 51, 76 … 255 across eleven patches.
        const int level = i * 255 / (steps - 1);
        // Each patch is one pixel wider than width / 11, so rounding leaves no gaps. For 720 px
        // the last patch starts at 654 and spans 66, ending exactly at 720.
        painter.fillRect(QRect(area.left() + i * area.width() / steps, area.top(),
                             area.width() / steps + 1, area.height()),
            QColor(level, level, level));
    }
}

// Paints back to front: wall, dress, skin, features, hair, neutrals, flowers, then the grey wedge.
// Grain is added only after the painter has ended.
QImage portrait()
{
    // Format_RGB32 is the layout grain expects.
    QImage image(720, 540, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 720, 540);
    wall.setColorAt(0, QColor(92, 120, 138));
    wall.setColorAt(1, QColor(46, 62, 78));
    painter.fillRect(image.rect(), wall);
    // Shoulders in a deep red dress.
    QPainterPath shoulders(QPointF(150, 540));
    shoulders.cubicTo(QPointF(170, 400), QPointF(270, 370), QPointF(360, 370));
    shoulders.cubicTo(QPointF(450, 370), QPointF(550, 400), QPointF(570, 540));
    // Every shape after the background is filled without an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(168, 24, 42));
    painter.drawPath(shoulders);
    // Neck and face: warm skin with a lit and a shaded side.
    QLinearGradient skin(270, 0, 450, 0);
    skin.setColorAt(0, QColor(236, 188, 158));
    skin.setColorAt(0.6, QColor(214, 160, 128));
    skin.setColorAt(1, QColor(160, 108, 82));
    painter.setBrush(skin);
    painter.drawRoundedRect(QRectF(322, 300, 76, 90), 30, 30);
    painter.drawEllipse(QRectF(285, 140, 150, 190));
    // Cheeks, lips, eyes, hair.
    painter.setBrush(QColor(226, 140, 130, 110));
    painter.drawEllipse(QRectF(300, 240, 36, 24));
    painter.drawEllipse(QRectF(384, 240, 36, 24));
    painter.setBrush(QColor(176, 64, 72));
    painter.drawEllipse(QRectF(336, 276, 48, 16));
    painter.setBrush(QColor(250, 248, 244));
    painter.drawEllipse(QRectF(318, 212, 30, 14));
    painter.drawEllipse(QRectF(372, 212, 30, 14));
    painter.setBrush(QColor(70, 96, 60));
    painter.drawEllipse(QRectF(327, 212, 12, 14));
    painter.drawEllipse(QRectF(381, 212, 12, 14));
    painter.setBrush(QColor(58, 36, 24));
    QPainterPath hair(QPointF(280, 250));
    hair.cubicTo(QPointF(260, 120), QPointF(330, 100), QPointF(360, 104));
    hair.cubicTo(QPointF(410, 100), QPointF(470, 130), QPointF(440, 260));
    hair.cubicTo(QPointF(430, 180), QPointF(390, 150), QPointF(360, 150));
    hair.cubicTo(QPointF(320, 150), QPointF(290, 180), QPointF(280, 250));
    painter.drawPath(hair);
    // A white scarf and a grey card: neutrals beside the skin.
    painter.setBrush(QColor(244, 242, 238));
    painter.drawEllipse(QRectF(300, 372, 120, 44));
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(QRectF(580, 90, 100, 140));
    // Saturated flowers in the corner.
    const QColor petals[] = {QColor(250, 200, 0), QColor(255, 90, 20), QColor(200, 0, 140),
        QColor(40, 80, 220), QColor(0, 170, 90)};
    for (int i = 0; i < 5; ++i) {
        painter.setBrush(petals[i]);
        // Three flowers per row: i % 3 picks the column and i / 3 the row, so flower 3 sits at
        // (70, 142).
        painter.drawEllipse(QPointF(70 + (i % 3) * 48, 90 + (i / 3) * 52), 26, 26);
    }
    paintGreyWedge(painter, QRect(0, 510, 720, 30));
    // The painter must end before grain writes to the pixels directly.
    painter.end();
    grain(image, 7);
    return image;
}

// Same order as portrait: sky and ground, shaded fruit, hand, awning, then the wedge, with grain
// added last.
QImage market()
{
    QImage image(720, 540, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(70, 130, 205));
    sky.setColorAt(1, QColor(190, 215, 235));
    painter.fillRect(QRect(0, 0, 720, 200), sky);
    painter.fillRect(QRect(0, 200, 720, 340), QColor(120, 86, 58));
    // A crate of fruit in saturated colours, each with its highlight.
    const QColor fruit[] = {QColor(220, 20, 30), QColor(255, 140, 0), QColor(250, 220, 30),
        QColor(90, 170, 40), QColor(120, 30, 120), QColor(240, 90, 120)};
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Adding row * 3 shifts each row three colours along the six, so row 1 starts with the
            // green fruit instead of the red.
            const QColor c = fruit[(row * 3 + col) % 6];
            const QPointF centre(60 + col * 86, 270 + row * 70);
            // The gradient's centre sits 10 px up and to the left of the fruit's centre, placing
            // the lightened highlight off-centre.
            QRadialGradient shade(centre - QPointF(10, 10), 40);
            shade.setColorAt(0, c.lighter(150));
            shade.setColorAt(0.4, c);
            shade.setColorAt(1, c.darker(160));
            painter.setBrush(shade);
            painter.drawEllipse(centre, 36, 32);
        }
    }
    // A hand reaching in: skin in light and shadow.
    QLinearGradient skin(560, 120, 700, 200);
    skin.setColorAt(0, QColor(232, 186, 150));
    skin.setColorAt(1, QColor(150, 100, 70));
    painter.setBrush(skin);
    painter.drawRoundedRect(QRectF(540, 130, 180, 56), 28, 28);
    // A white awning and its grey shadow.
    painter.setBrush(QColor(246, 246, 246));
    painter.drawRect(QRectF(0, 150, 720, 30));
    painter.setBrush(QColor(96, 96, 96));
    painter.drawRect(QRectF(0, 180, 720, 12));
    paintGreyWedge(painter, QRect(0, 500, 720, 40));
    painter.end();
    grain(image, 11);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is set before the application is created, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exactly one argument, the output folder, is expected; usage errors exit with 2 and other
    // failures with 1.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: comparison_images <output folder>\n";
        return 2;
    }
    const QString folder = args.at(1);
    const QByteArray profile = srgbProfile();
    // mkpath also succeeds when the folder already exists. An empty profile stops the run before
    // any image is written.
    if (!QDir().mkpath(folder) || profile.isEmpty()) {
        QTextStream(stderr) << "comparison_images: cannot prepare " << folder << '\n';
        return 1;
    }
    // && short-circuits, so if Portrait fails, Market is neither painted nor written.
    const bool ok = writeTiff(portrait(), folder + QStringLiteral("/Portrait.tif"), profile)
        && writeTiff(market(), folder + QStringLiteral("/Market.tif"), profile);
    if (!ok)
        QTextStream(stderr) << "comparison_images: cannot write into " << folder << '\n';
    return ok ? 0 : 1;
}
