// Pictures decoded on a worker at the size they are shown: the size rule, the scaled read of a
// large JPEG, turned pictures and bytes that are no picture.
#include "app/backend/views/scaled_image_decoder.h"

#include "fakes/wait_for_task.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace kestrin::backend;
using kestrin::fakes::waitForTask;

namespace {

QByteArray decoderJpeg(QSize size, int orientation = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x1F4B8F));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (orientation == 6)
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
    writer.write(image);
    return bytes;
}

TEST(ScaledImageDecoder, DecodeSizeFitsOrCoversTheBoxAndNeverEnlarges)
{
    struct Case {
        QSize natural;
        QSize box;
        PictureFit fit;
        QSize expected;
    };
    const Case cases[] = {
        {{12000, 9000}, {1000, 710}, PictureFit::inside, {946, 710}},
        {{2400, 1600}, {800, 600}, PictureFit::inside, {800, 533}},
        {{1000, 500}, {64, 64}, PictureFit::cover, {128, 64}},
        {{500, 1000}, {64, 64}, PictureFit::cover, {64, 128}},
        {{400, 300}, {1000, 710}, PictureFit::inside, {400, 300}},  // smaller than the box: as it is
        {{100, 50}, {64, 64}, PictureFit::cover, {100, 50}},         // covering would enlarge it
        {{4000, 3000}, {}, PictureFit::inside, {4000, 3000}},        // no box: natural size
        {{20000, 1}, {100, 100}, PictureFit::inside, {100, 1}},      // never below one pixel
    };
    for (const Case &c : cases)
        EXPECT_EQ(scaledDecodeSize(c.natural, c.box, c.fit), c.expected)
            << c.natural.width() << "x" << c.natural.height() << " in " << c.box.width() << "x" << c.box.height();
    EXPECT_EQ(devicePixelBox(QSizeF(340, 220), 2.0), QSize(680, 440));
    EXPECT_EQ(devicePixelBox(QSizeF(64, 64), 1.25), QSize(80, 80));
}

TEST(ScaledImageDecoder, ReadsALargeJpegAtTheBoxSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    const QByteArray jpeg = decoderJpeg(QSize(4000, 3000));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
    }
    EXPECT_EQ(waitForTask(decodeScaledImage(jpeg, QSize(400, 400))).size(), QSize(400, 300));
    EXPECT_EQ(waitForTask(decodeScaledImageFile(path, QSize(400, 400))).size(), QSize(400, 300));
    EXPECT_EQ(waitForTask(decodeScaledImage(jpeg, QSize(64, 64), PictureFit::cover)).size(), QSize(85, 64));
}

TEST(ScaledImageDecoder, APictureStoredOnItsSideIsFittedTurned)
{
    // Stored 400 × 200 with an orientation that turns it upright to 200 × 400: fitted upright.
    const QImage image = waitForTask(decodeScaledImage(decoderJpeg(QSize(400, 200), 6), QSize(300, 100)));
    EXPECT_EQ(image.size(), QSize(50, 100));
}

TEST(ScaledImageDecoder, BytesThatAreNoPictureGiveANullImage)
{
    EXPECT_TRUE(waitForTask(decodeScaledImage(QByteArray("not a picture"), QSize(100, 100))).isNull());
    EXPECT_TRUE(waitForTask(decodeScaledImage(QByteArray(), QSize(100, 100))).isNull());
    EXPECT_TRUE(waitForTask(decodeScaledImage(decoderJpeg(QSize(300, 200)).left(40), QSize(100, 100))).isNull());
    EXPECT_TRUE(waitForTask(decodeScaledImageFile(QStringLiteral("/nonexistent/x.jpg"), QSize(100, 100))).isNull());
}

}  // namespace
