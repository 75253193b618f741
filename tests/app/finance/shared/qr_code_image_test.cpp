// QR symbols drawn for the tax-bureau logins: module grid placed in the square, finder patterns in
// three corners, and no picture where none can be drawn (nor a crash when the encoder is missing).
#include "app/finance/shared/qr_code_image.h"

#include <gtest/gtest.h>

namespace qr_code_image_test_scope {
using namespace kestrin::finance;

TEST(QrCodeImage, DrawsWholePixelModulesCentredWithFinderPatterns)
{
    // 152 inner pixels over 25 modules give 6 per module, centred.
    const QImage image = drawQrCode(QStringLiteral("https://etax.example/login?id=1"), 164, 6);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(164, 164));
    const int modules = 25;  // version 2: the address is longer than version 1 holds at level L
    const int scale = (164 - 12) / modules;
    const int origin = (164 - modules * scale) / 2;
    const auto moduleColor = [&](int x, int y) { return image.pixelColor(origin + x * scale + scale / 2, origin + y * scale + scale / 2); };
    EXPECT_EQ(image.pixelColor(origin - 1, origin - 1), QColor(Qt::white));
    for (const auto &[cx, cy] : {std::pair{0, 0}, {modules - 7, 0}, {0, modules - 7}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(cx).arg(cy).toStdString());
        EXPECT_EQ(moduleColor(cx, cy), QColor(Qt::black));          // outer ring
        EXPECT_EQ(moduleColor(cx + 1, cy + 1), QColor(Qt::white));  // gap
        EXPECT_EQ(moduleColor(cx + 3, cy + 3), QColor(Qt::black));  // centre
    }
}

TEST(QrCodeImage, NoPictureForEmptyTextOrATooSmallSquare)
{
    EXPECT_TRUE(drawQrCode(QString(), 164, 6).isNull());
    EXPECT_TRUE(drawQrCode(QStringLiteral("abc"), 30, 6).isNull());
    EXPECT_FALSE(drawQrCode(QStringLiteral("abc"), 33, 6).isNull());
    EXPECT_TRUE(drawQrCode(QString(4000, QLatin1Char('x')), 600, 6).isNull());
}

TEST(QrCodeImage, AMissingEncoderDrawsNothingAndSaysWhy)
{
    const QrEncoder missing(QStringLiteral("kestrin-no-such-qrencode"), 4);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_TRUE(missing.draw(QStringLiteral("abc"), 164, 6).isNull());
    EXPECT_EQ(missing.failureText(), QStringLiteral("缺少二维码组件 (libqrencode)，无法显示二维码"));

    ASSERT_TRUE(QrEncoder::system().isLoaded());
    EXPECT_EQ(QrEncoder::system().failureText(), QString());
    EXPECT_EQ(qrCodeFailureText(QStringLiteral("暂无二维码")), QStringLiteral("暂无二维码"));
}

}  // namespace qr_code_image_test_scope
