/*
 * Checks that photos come out upright, whichever way they were stored. storedPixel() is the
 * reference: for an upright pixel it names the stored pixel it must equal, so the expected picture
 * does not come from the code being tested. One test hands raw images to applyOrientation(),
 * another writes JPEGs with a hand-built EXIF tag and sends them through loadUprightCGImage(). The
 * remaining tests use that loader on other formats, unusable files and oversized images. Files
 * written by the tests share one temporary directory, so each needs its own name.
 */
#include "Engine/ImageOrientation.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Where the upright pixel (x, y) comes from in a stored image of width w and height h, for each
// EXIF orientation value.
QPoint storedPixel(std::uint32_t orientation, int x, int y, int w, int h)
{
    // For 5 to 8 the sides trade places, so x runs to h - 1 and y to w - 1. With a 3 by 2 image
    // and orientation 6, upright (0, 0) comes from stored (0, 1), the bottom left corner, and
    // upright (1, 2) from (2, 0), the top right.
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    // 1 is already upright. The test rows add 0 and 9, which lie outside the EXIF range and must
    // leave the image unchanged.
    default: return {x, y};
    }
}

bool swapsSides(std::uint32_t orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Four pure colours in the quadrants, so that every turn and mirror shows.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, Qt::red);
    // The right and lower parts take what integer halving leaves over, so odd sizes are covered
    // too; a new QImage starts with undefined pixels.
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    painter.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

bool near(QColor a, QColor b)
{
    // Lossy formats shift colours a little. Two different quadrant colours are 255 apart in at
    // least one channel, so a tolerance below 60 cannot confuse them.
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60
        && std::abs(a.blue() - b.blue()) < 60;
}

// A JPEG with an EXIF block holding only the orientation tag.
QByteArray jpegWithOrientation(const QImage &image, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // The length is passed because the data contains zero bytes, where a C string would end. MM
    // announces big-endian numbers, and 8 is the offset of the directory that follows this header.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);          // orientation, SHORT, count 1
    // A SHORT fills the first two bytes of the four-byte value field and the rest is padding:
    // orientation 6 becomes 00 06 00 00.
    tiff += char(orientation >> 8) + QByteArray(1, char(orientation & 0xff)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');                                // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The segment length counts its own two bytes but not the marker. The payload is 6 + 26 = 32
    // bytes, so 34 is written.
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    // The block goes directly behind the two-byte start marker, ahead of everything else the
    // encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        // One round per bit, lowest first. 0 - (crc & 1) is all ones when the low bit is set and
        // zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    // The length covers the data alone, while the checksum below covers type and data, as PNG
    // requires.
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return chunk + crc;
}

} // namespace

class TestImageOrientation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
    }

    void turnsEveryOrientationUpright_data()
    {
        QTest::addColumn<quint32>("orientation");
        for (quint32 value = 0; value <= 9; ++value)
            QTest::addRow("orientation %u", value) << value;
    }

    // The fallback's own drawing, pixel by pixel.
    void turnsEveryOrientationUpright()
    {
        QFETCH(quint32, orientation);
        // Unequal sides make a wrong turn visible in the size, and the formula gives each of the
        // six pixels its own colour.
        QImage stored(3, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                stored.setPixel(x, y, qRgb(40 * x, 100 * y, 7));
        const QImage upright = ImageOrientation::applyOrientation(orientation, stored);
        // The size is checked first: with wrong sides the loops below would ask for places outside
        // the stored image.
        QCOMPARE(upright.size(), swapsSides(orientation) ? QSize(2, 3) : QSize(3, 2));
        for (int y = 0; y < upright.height(); ++y) {
            for (int x = 0; x < upright.width(); ++x) {
                const QPoint from = storedPixel(orientation, x, y, 3, 2);
                QCOMPARE(upright.pixel(x, y), stored.pixel(from));
            }
        }
    }

    void loadsPhotosUprightByTheirTag_data() { turnsEveryOrientationUpright_data(); }

    // The usual path, on JPEGs carrying the tag.
    void loadsPhotosUprightByTheirTag()
    {
        QFETCH(quint32, orientation);
        const QImage stored = quadrants(80, 40);
        const QString path = m_dir.filePath(QStringLiteral("tagged-%1.jpg").arg(orientation));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpegWithOrientation(stored, quint16(orientation)));
        file.close();

        const std::optional<QImage> upright = ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(path));
        QVERIFY(upright);
        const QSize size = swapsSides(orientation) ? QSize(40, 80) : QSize(80, 40);
        QCOMPARE(upright->size(), size);
        // The quadrant centres lie far from the colour edges, where JPEG compression bleeds. For
        // orientation 6 the point (10, 20) of the 40 by 80 result maps to stored (20, 29), which
        // is blue.
        for (const QPoint at : {QPoint(size.width() / 4, size.height() / 4), QPoint(3 * size.width() / 4, size.height() / 4),
                                QPoint(size.width() / 4, 3 * size.height() / 4),
                                QPoint(3 * size.width() / 4, 3 * size.height() / 4)}) {
            const QPoint from = storedPixel(orientation, at.x(), at.y(), 80, 40);
            QVERIFY2(near(upright->pixelColor(at), stored.pixelColor(from)),
                     qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
        }
    }

    void readsTheUsualFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char *format : {"png", "jpg", "tif", "bmp"})
            QTest::addRow("%s", format) << QByteArray(format);
    }
    void readsTheUsualFormats()
    {
        QFETCH(QByteArray, format);
        const QString path = m_dir.filePath(QStringLiteral("plain.") + QString::fromLatin1(format));
        QVERIFY(quadrants(40, 30).save(path, format.constData()));
        const std::optional<QImage> image = ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(path));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(40, 30));
        QVERIFY(near(image->pixelColor(5, 5), Qt::red));
    }

    void decodesHeicPhotos()
    {
        const std::optional<QImage> image =
            ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(TestSupport::dataPath(u"quadrants.heic"_qs)));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(64, 32));
        QVERIFY(near(image->pixelColor(8, 8), Qt::red));
        QVERIFY(near(image->pixelColor(56, 8), Qt::green));
        QVERIFY(near(image->pixelColor(8, 24), Qt::blue));
        QVERIFY(near(image->pixelColor(56, 24), Qt::white));
    }

    void givesNothingForFilesThatAreNotImages()
    {
        const QString path = m_dir.filePath(u"words.jpg"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are words, not pixels");
        file.close();
        QVERIFY(!ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(path)));
        QVERIFY(!ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(m_dir.filePath(u"absent.png"_qs))));
    }

    // A header that claims 100000 × 100000 pixels (40 GB) is refused before anything is allocated.
    void refusesADecompressionBomb()
    {
        QByteArray header(13, '\0');
        qToBigEndian(quint32(100000), header.data());
        qToBigEndian(quint32(100000), header.data() + 4);
        header[8] = 8; // bit depth
        header[9] = 6; // RGBA
        // The whole file is 65 bytes long. Its chunks carry correct lengths and checksums, so a
        // checksum error cannot be what turns it away.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
            + pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", {});
        const QString path = m_dir.filePath(u"bomb.png"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        file.close();
        QVERIFY(!ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(path)));
    }

    void scalesVeryLargePhotosDown()
    {
        const QString path = m_dir.filePath(u"large.png"_qs);
        {
            // The inner scope frees this image, 12000 × 9000 × 3 bytes or 324 MB, before the
            // loader decodes the file.
            QImage large(12000, 9000, QImage::Format_RGB888);
            large.fill(Qt::white);
            QImageWriter writer(path, "png");
            writer.setCompression(1);
            QVERIFY(writer.write(large));
        }
        const std::optional<QImage> image = ImageOrientation::loadUprightCGImage(QUrl::fromLocalFile(path));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(8000, 6000));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestImageOrientation)
#include "tst_ImageOrientation.moc"
