/*
 * Checks how image messages are sized, cached, drawn and opened. A canvas takes its picture from
 * preview bytes in the message or downloads it through the shared media cache, under a name made
 * from scope and address. Loading ends after construction, so the tests poll the current look
 * before they render. Rendered images are judged by counting pixels near a colour, with margins
 * for edges and overlays.
 */
#include "app/backend/files/media_cache.h"
#include "app/messaging/views/image_message_canvas.h"
#include "fakes/fake_http_server.h"
#include "message_views_test_support.h"
#include "support/eventually.h"
#include "support/pixel_checks.h"

#include <QTest>

namespace kestrin::messaging::image_canvas_test {

using fakes::FakeHttpServer;
using fakes::FakeResponse;
using test_support::pixelsNear;
using view_testing::MessageViewTest;

// Has neither address nor preview bytes; each test adds the source it wants to exercise.
ChatMessage imageMessage(const QString &clientMsgNo)
{
    ChatMessage message;
    message.clientMsgNo = clientMsgNo;
    message.type = 2;
    message.text = QStringLiteral("[图片]");
    return message;
}

TEST(ImageCanvasGeometry, SizesAndCacheFileNames)
{
    EXPECT_EQ(imageCanvasSize(true, 250), QSizeF(340, 220));
    const QSizeF narrow = imageCanvasSize(false, 250);
    EXPECT_DOUBLE_EQ(narrow.width(), 180);
    // The height is 0.68 of the width: 180 gives 122.4 and 240 gives 163.2.
    EXPECT_DOUBLE_EQ(narrow.height(), 122.4);
    const QSizeF wide = imageCanvasSize(false, 600);
    EXPECT_DOUBLE_EQ(wide.width(), 240);
    EXPECT_DOUBLE_EQ(wide.height(), 163.2);

    ChatMessage first = imageMessage(QStringLiteral("a"));
    first.url = QStringLiteral(" http://h/p.png ");
    ChatMessage second = imageMessage(QStringLiteral("b"));
    second.url = QStringLiteral("http://h/p.png");
    // The address is trimmed and the message number plays no part, so two messages with the same
    // picture share one cache entry. Another scope gets another name, and a message without an
    // address gets none.
    EXPECT_EQ(imageCanvasCacheFileName(QStringLiteral("u1|s"), first), imageCanvasCacheFileName(QStringLiteral("u1|s"), second));
    EXPECT_NE(imageCanvasCacheFileName(QStringLiteral("u1|s"), first), imageCanvasCacheFileName(QStringLiteral("u2|s"), first));
    EXPECT_TRUE(imageCanvasCacheFileName(QStringLiteral("u1|s"), imageMessage(QStringLiteral("c"))).isEmpty());
}

class ImageCanvasTest : public MessageViewTest {};

TEST_F(ImageCanvasTest, PreviewBytesCountOnlyAboveSixteen)
{
    ChatMessage sending = imageMessage(QStringLiteral("p-10"));
    sending.deliveryStatus = MessageDeliveryStatus::sending;
    sending.uploadProgress = 0.4;
    // Ten bytes are not above the limit of sixteen, so they are not treated as a picture and the
    // placeholder stays.
    sending.localPreview = QByteArray(10, 'x');
    ImageMessageCanvas few(sending, QStringLiteral("scope"), true, 1200);
    EXPECT_EQ(few.objectName(), QStringLiteral("conversation-image-canvas-p-10"));
    EXPECT_EQ(few.currentLook().thumb.kind, MediaThumbState::Kind::placeholder);
    EXPECT_TRUE(few.currentLook().sending);
    const QImage veiled = view_testing::renderOnWhite(few, QStringLiteral("canvas-placeholder-sending"));
    // The placeholder #E9EDF2 under the #3D000000 veil.
    const QColor underVeil(qRound(0xE9 * (1 - 0x3D / 255.0)), qRound(0xED * (1 - 0x3D / 255.0)), qRound(0xF2 * (1 - 0x3D / 255.0)));
    // The veil leaves 1 - 61/255, about 0.76, of each channel, so #E9EDF2 becomes roughly (177,
    // 180, 184). At least half of the 74,800 pixels must show it, which leaves room for the ring
    // and other details.
    EXPECT_GT(pixelsNear(veiled, underVeil, 3), 340 * 220 / 2);
    // The 30 × 30 square is centred on (170, 110), the middle of the 340 × 220 canvas.
    EXPECT_GT(pixelsNear(veiled, Qt::white, 2, QRect(155, 95, 30, 30)), 20);  // the upload ring

    sending.localPreview = QByteArray(17, 'x');  // more than 16 bytes, but no picture in them
    ImageMessageCanvas undecodable(sending, QStringLiteral("scope"), true, 1200);
    // Seventeen bytes pass the limit and are decoded, which fails; the state has to settle on
    // failure, not fall back to the placeholder.
    EVENTUALLY_EQ(undecodable.currentLook().thumb.kind, MediaThumbState::Kind::failure, 5000);

    sending.localPreview = view_testing::solidPng(Qt::red, QSize(200, 100));
    sending.deliveryStatus = MessageDeliveryStatus::sent;
    ImageMessageCanvas pictured(sending, QStringLiteral("scope"), false, 600);
    // The computed height of 163.2 becomes 163 whole pixels.
    EXPECT_EQ(pictured.size(), QSize(240, 163));
    EVENTUALLY_EQ(pictured.currentLook().thumb.kind, MediaThumbState::Kind::picture, 5000);  // decoded on a worker
    const QImage shot = view_testing::renderOnWhite(pictured, QStringLiteral("canvas-picture-mobile"));
    // A 200 × 100 picture in a canvas 240 wide is scaled by 1.2 to 240 × 120. Nine tenths of those
    // 28,800 pixels must be red.
    EXPECT_GT(pixelsNear(shot, Qt::red, 2), 240 * 120 * 9 / 10);  // fitted: 240 × 120
    // About 43 rows remain above and below the picture; 20 full rows of background colour are
    // enough to show that it was fitted, not cropped.
    EXPECT_GT(pixelsNear(shot, QColor::fromRgb(0xF0F2F5), 2), 240 * 20);
}

TEST_F(ImageCanvasTest, BlankAddressWithoutBytesShowsOnlyText)
{
    ChatMessage message = imageMessage(QStringLiteral("blank"));
    message.url = QStringLiteral("   ");
    EXPECT_TRUE(imageCanvasShowsTextOnly(message));
    message.localPreview = QByteArray();
    // What counts is that preview bytes are set, not how many: even an empty array ends the
    // text-only form.
    EXPECT_FALSE(imageCanvasShowsTextOnly(message));
}

TEST_F(ImageCanvasTest, DownloadsThroughTheMediaCacheAndOpensThePreview)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    // Makes the scope, and with it the cache name, new for each run, so a picture cached earlier
    // cannot hide the download.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    server.route("GET", QStringLiteral("/media/green.png"),
                 FakeResponse::text(view_testing::solidPng(Qt::green, QSize(100, 100)), 200, "image/png"));
    ChatMessage message = imageMessage(QStringLiteral("dl-1"));
    message.url = server.baseUrl().toString() + QStringLiteral("/media/green.png");
    ChatMessage opened;
    ImageMessageCanvas canvas(message, QStringLiteral("scope-") + stamp, true, 1200);
    canvas.setOpenPreview([&](const ChatMessage &m) { opened = m; });
    canvas.show();
    // Read before the test waits for anything, while the answer cannot have been handled yet.
    EXPECT_EQ(canvas.currentLook().thumb.kind, MediaThumbState::Kind::downloading);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return canvas.currentLook().thumb.kind == MediaThumbState::Kind::picture; }, 5000));
    const QImage shot = view_testing::renderOnWhite(canvas, QStringLiteral("canvas-downloaded"));
    // The 100 × 100 picture is scaled up to the canvas height, so it covers about 220 × 220
    // pixels.
    EXPECT_GT(pixelsNear(shot, Qt::green, 2), 220 * 220 * 9 / 10);
    const QString cacheName = imageCanvasCacheFileName(QStringLiteral("scope-") + stamp, message);
    EXPECT_TRUE(backend::MediaCache::shared().lookup(cacheName).has_value());

    QTest::mouseClick(&canvas, Qt::LeftButton);
    EXPECT_EQ(opened.clientMsgNo, QStringLiteral("dl-1"));

    // The full-size preview shows the same cached picture on its own.
    MediaThumbView preview(cacheName, message.url->trimmed(), std::nullopt, Qt::white);
    // Removed only after the preview was built from the entry: the preview keeps its picture
    // without it, and the shared cache is left without this test's file.
    backend::MediaCache::shared().remove(cacheName);
    EXPECT_EQ(preview.currentState().kind, MediaThumbState::Kind::picture);

    message.clientMsgNo = QStringLiteral("dl-2");
    // No route serves this path, and the stamp keeps it from matching a cached entry, so the load
    // must end in failure.
    message.url = server.baseUrl().toString() + QStringLiteral("/media/missing-") + stamp + QStringLiteral(".png");
    ImageMessageCanvas failed(message, QStringLiteral("scope-") + stamp, true, 1200);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return failed.currentLook().thumb.kind == MediaThumbState::Kind::failure; }, 5000));
    view_testing::renderOnWhite(failed, QStringLiteral("canvas-failed"));
}

}  // namespace kestrin::messaging::image_canvas_test
