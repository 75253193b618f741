// The image message preview: the zoom limits of the picture, the loading and failure views, and
// the desktop and compact dialogs with their close buttons.
#include "../messaging_test_support.h"

#include "app/backend/files/media_cache.h"
#include "app/messaging/views/image_message_canvas.h"
#include "app/messaging/views/image_message_preview.h"
#include "app/ui/controls/zoomable_image_view.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>
#include <QToolButton>

namespace kestrin::messaging::testing {
namespace {

using fakes::FakeResponse;

// Drives the preview body and its dialogs with flat-colour pictures encoded in memory, so a test
// picks the exact pixel size and needs no image files. A message carries its picture as local
// bytes, or names a URL answered from the media cache or a fake HTTP server. Decoding runs on the
// thread pool, so pictures are polled for with a time limit, while a dialog has to be open as soon
// as the call that shows it returns. Dialogs are then found by object name among the top-level
// windows and closed through their own button.
QByteArray imagePreviewJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x1F4B8F));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray imagePreviewPng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x2F9E62));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Without a URL the message holds a 400 × 300 PNG as its local preview, so no request is needed.
// With a URL the local preview stays empty and the picture has to come from the cache or the
// network.
ChatMessage imagePreviewMessage(const QString &url = {})
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("img-1");
    message.channelId = QStringLiteral("u7");
    message.type = 2;
    if (url.isEmpty())
        message.localPreview = imagePreviewPng(QSize(400, 300));
    else
        message.url = url;
    return message;
}

// Hidden dialogs are skipped, so a null result also means "closed", even if the dialog object has
// not been deleted yet. The tap test polls for exactly that.
QDialog *imagePreviewDialog(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->objectName() == key && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(ImageMessagePreview, ThePictureZoomsBetweenHalfAndFiveTimes)
{
    // The body is larger than the picture, so the expected margins are (800 − 400) / 2 = 200 and
    // (600 − 300) / 2 = 150.
    ImageMessagePreviewBody body(imagePreviewMessage(), QStringLiteral("scope"));
    body.resize(800, 600);
    body.show();
    ui::ZoomableImageView *image = body.imageView();
    EVENTUALLY_TRUE(image->isVisible() && image->hasImage(), 5000);
    // Fitted and centred at zoom 1, never enlarged beyond its own size.
    EXPECT_EQ(image->imageRect(), QRectF(200, 150, 400, 300));

    const QPointF centre(400, 300);
    // A request past the limit is clamped, not ignored: 12 becomes 5, which makes the 400 × 300
    // picture 2000 × 1500.
    image->setZoom(12, centre);
    EXPECT_DOUBLE_EQ(image->zoom(), 5.0);
    EXPECT_EQ(image->imageRect().size(), QSizeF(2000, 1500));
    image->setZoom(0.1, centre);
    EXPECT_DOUBLE_EQ(image->zoom(), 0.5);
    // The wheel starts from the lower limit of 0.5 and has to cover a factor of ten. Thirty
    // notches are enough to reach 5, and the notches left over must not push the zoom past it.
    for (int notch = 0; notch < 30; ++notch) {
        QWheelEvent wheel(centre, image->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the zoom can be read right after the loop
        // without waiting.
        QApplication::sendEvent(image, &wheel);
    }
    EXPECT_DOUBLE_EQ(image->zoom(), 5.0);
}

TEST(ImageMessagePreview, PicturesAreDecodedAtTheSizeTheyAreShownNotAtFullSize)
{
    const QString url = QStringLiteral("https://img.example.test/large.jpg");
    // The time in the scope keeps entries cached by an earlier run from answering for this one.
    const QString scope = QStringLiteral("scope-scaled-%1").arg(QDateTime::currentMSecsSinceEpoch());
    ChatMessage message = imagePreviewMessage(url);
    // The key is derived from the same scope and message that both views receive, so the bytes
    // stored under it are what they find instead of fetching the URL.
    const QString key = imageCanvasCacheFileName(scope, message);
    backend::MediaCache &cache = backend::MediaCache::shared();
    fakes::finishTask(cache.putBytes(imagePreviewJpeg(QSize(2400, 1600)), key, QStringLiteral("jpg")));
    {
        // The preview: fitted into its largest picture area, 1000 × 710.
        ImageMessagePreviewBody body(message, scope);
        body.resize(1000, 710);
        body.show();
        // Width is the tighter limit: 1000 / 2400 is less than 710 / 1600, and 1600 × 1000 / 2400
        // = 666.7 is cut to 666.
        EVENTUALLY_EQ(body.imageView()->imageSize(), QSize(1000, 666), 5000);
        // The bubble: fitted into 340 × 220.
        ImageMessageCanvas canvas(message, scope, true, 1200);
        canvas.show();
        // Here height is the tighter limit: 220 / 1600 = 0.1375, and 2400 × 0.1375 = 330.
        EVENTUALLY_EQ(canvas.currentLook().thumb.picture.size(), QSize(330, 220), 5000);
    }
    // Both views are gone by now, but their decodes may still be running. The cache entry is
    // removed after those have ended.
    ASSERT_TRUE(kestrin::testing::waitForThreadPool()) << "the picture decodes did not end";
    cache.remove(key);
}

TEST(ImageMessagePreview, AFailedLoadShowsTheFailureViewInsteadOfAPicture)
{
    fakes::FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    // The body is a small valid JPEG, so the declared length is the one thing wrong with this
    // response.
    FakeResponse tooLarge = FakeResponse::text(imagePreviewJpeg(QSize(40, 30)), 200, "image/jpeg");
    tooLarge.declaredLength = 25 * 1024 * 1024;  // past the 20 MB cap; the rest never comes
    server.route("GET", QStringLiteral("/img/broken.png"), FakeResponse::text("gone", 404));
    server.route("GET", QStringLiteral("/img/corrupt.jpg"), FakeResponse::text("not a jpeg at all", 200, "image/jpeg"));
    server.route("GET", QStringLiteral("/img/huge.jpg"), tooLarge);
    // The three paths fail at different stages: the HTTP status, the decoding of a body sent with
    // status 200, and the size limit.
    for (const QString &path : {QStringLiteral("/img/broken.png"), QStringLiteral("/img/corrupt.jpg"), QStringLiteral("/img/huge.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        ImageMessagePreviewBody body(imagePreviewMessage(server.baseUrl().toString() + path),
                                     QStringLiteral("scope-broken-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        body.resize(400, 300);
        body.show();
        // Read before the event loop runs again, so no reply can have arrived and the state must
        // still be the loading one.
        EXPECT_EQ(body.currentState().kind, MediaThumbState::Kind::downloading);
        EVENTUALLY_EQ(int(body.currentState().kind), int(MediaThumbState::Kind::failure), 5000);
        EXPECT_FALSE(body.imageView()->isVisible());
        EXPECT_FALSE(body.imageView()->hasImage());
    }
}

TEST(ImageMessagePreview, ClosingThePreviewWhileItsPictureDecodesIsSafe)
{
    ChatMessage message = imagePreviewMessage();
    // Twelve million pixels make the decode slow enough that it is likely still running when the
    // body is deleted.
    message.localPreview = imagePreviewJpeg(QSize(4000, 3000));
    for (int round = 0; round < 3; ++round) {
        auto *body = new ImageMessagePreviewBody(message, QStringLiteral("scope-closed-%1").arg(round));
        body->resize(800, 600);
        body->show();
        (void)body->currentState();  // the decode is under way
        delete body;
        // Lets the orphaned decode run to its end, then processEvents delivers whatever it queued
        // for the main thread. A result that still reached for the deleted body would show up
        // here, within the same round.
        ASSERT_TRUE(kestrin::testing::waitForThreadPool()) << "the decode of a closed preview did not end";
        QCoreApplication::processEvents();
    }
    // A body that stays gets its picture from the same bytes.
    ImageMessagePreviewBody kept(message, QStringLiteral("scope-closed-kept"));
    kept.show();
    EVENTUALLY_TRUE(kept.imageView()->hasImage(), 5000);
}

TEST(ImageMessagePreview, DesktopDialogHasItsSizeTitleAndCloseButton)
{
    QWidget window;
    window.resize(1200, 900);
    window.show();
    bool closed = false;
    // The coroutine reaches its captures through this lambda object, so the lambda, the window and
    // the flag all have to outlive it. The task starts running when called and goes on after its
    // return value is dropped.
    auto run = [&]() -> QCoro::Task<> {
        co_await showImageMessagePreview(&window, imagePreviewMessage(), QStringLiteral("scope"), true);
        closed = true;
    };
    run();
    QDialog *dialog = imagePreviewDialog(QStringLiteral("desktop-message-image-preview"));
    ASSERT_NE(dialog, nullptr);
    const QSize screen = window.screen()->availableSize();
    // The size follows the screen, not the 1200 × 900 window: at most 1000 × 760, with 64 pixels
    // kept free in both directions. A screen area of 800 × 600 therefore gives 736 × 536.
    EXPECT_EQ(dialog->size(), QSize(qMin(1000, screen.width() - 64), qMin(760, screen.height() - 64)));
    EXPECT_EQ(desktopImagePreviewSize(QSize(800, 600)), QSize(736, 536));
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("desktop-message-image-preview-close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("关闭预览"));
    QTest::qWait(30);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("message-image-preview-desktop"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The flag is set after the co_await, so this proves that the awaiting caller resumes, not
    // merely that the dialog disappears.
    EVENTUALLY_TRUE(closed, 2000);
}

TEST(ImageMessagePreview, ATapOnTheImageBubbleOpensThePreview)
{
    QWidget window;
    window.resize(1200, 900);
    // The window is the canvas's parent and deletes it.
    auto *canvas = new ImageMessageCanvas(imagePreviewMessage(), QStringLiteral("scope"), true, 1200, nullptr, &window);
    canvas->move(20, 20);
    // The window has no layout, so the canvas is sized by hand. mouseClick without a position hits
    // the centre of that area.
    canvas->resize(canvas->sizeHint());
    window.show();
    QTest::mouseClick(canvas, Qt::LeftButton);
    QDialog *dialog = imagePreviewDialog(QStringLiteral("desktop-message-image-preview"));
    ASSERT_NE(dialog, nullptr);
    auto *body = dialog->findChild<ImageMessagePreviewBody *>();
    ASSERT_NE(body, nullptr);
    // The canvas has to hand its own message on to the dialog, because the test never gives the
    // preview a picture directly.
    EVENTUALLY_TRUE(body->imageView()->hasImage(), 5000);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-message-image-preview-close")),
                      Qt::LeftButton);
    EVENTUALLY_TRUE(!imagePreviewDialog(QStringLiteral("desktop-message-image-preview")), 2000);
}

TEST(ImageMessagePreview, CompactDialogFillsTheWindowWithTheCloseIconTopRight)
{
    QWidget window;
    window.resize(390, 760);
    window.show();
    bool closed = false;
    auto run = [&]() -> QCoro::Task<> {
        // The last argument selects the dialog: false gives the compact one, which has its own
        // object names and takes the window's size instead of one derived from the screen.
        co_await showImageMessagePreview(&window, imagePreviewMessage(), QStringLiteral("scope"), false);
        closed = true;
    };
    run();
    QDialog *dialog = imagePreviewDialog(QStringLiteral("mobile-message-image-preview"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), window.size());
    auto *close = dialog->findChild<QToolButton *>(QStringLiteral("mobile-message-image-preview-close"));
    ASSERT_NE(close, nullptr);
    // The dialog's layout places the icon from the event loop.
    const auto closeAt = [&] { return QRect(close->mapTo(dialog, QPoint(0, 0)), close->size()); };
    // QRect::right() is the last column inside the rectangle, hence the extra − 1: in a width of
    // 390, a right edge of 377 leaves a gap of 12.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return closeAt().top() == 8 && dialog->width() - closeAt().right() - 1 == 12; }));
    // Measured again after the wait, so that a failure reports the actual margins and not just a
    // false condition.
    const QRect at = closeAt();
    EXPECT_EQ(at.top(), 8);
    EXPECT_EQ(dialog->width() - at.right() - 1, 12);
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("message-image-preview-compact"));
    QTest::mouseClick(close, Qt::LeftButton);
    EVENTUALLY_TRUE(closed, 2000);
}

}  // namespace
}  // namespace kestrin::messaging::testing
