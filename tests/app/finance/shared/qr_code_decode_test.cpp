// The drawn QR symbols say what they were given: read back with a real decoder at the login
// panel's size.
#include "app/finance/shared/qr_code_image.h"
#include "qr_decode.h"

#include <gtest/gtest.h>

namespace qr_code_decode_test_scope {
using namespace kestrin::finance;

TEST(QrCodeDecode, DrawnSymbolsDecodeBackToTheirText)
{
    for (const QString &text : {QStringLiteral("https://etax.example/login?id=1"), QStringLiteral("etax://auth?task=T-20240501-0001&n=9"),
                                QString(300, QLatin1Char('7'))}) {
        SCOPED_TRACE(text.toStdString());
        const QImage image = drawQrCode(text, 164, 6);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(qr_decode_testing::decodeQrSymbols(image), QStringList{text});
    }
}

}  // namespace qr_code_decode_test_scope
