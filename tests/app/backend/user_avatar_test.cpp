/*
 * Checks an avatar that shows either a picture or a disc with the first character of the name.
 * Each picture test serves an image from a local fake server, waits for the avatar to load it or
 * give up, then looks at which of the two child widgets is visible, at grabbed pixels or at the
 * cached pixmap. Relative picture paths depend on a process-wide base URL, which the fixture
 * clears after each test.
 */
#include "app/backend/api_url.h"
#include "app/backend/views/network_image_cache.h"
#include "app/backend/views/user_avatar.h"
#include "app/ui/controls_test_support.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace kestrin::backend;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeResponse;

namespace {

class UserAvatarTest : public kestrin::ui::test_support::ThemedTest {
protected:
    // The base URL outlives the test that set it, so without this reset a later relative path
    // would resolve against a server that is gone.
    void TearDown() override { kestrin::backend::rememberCurrentBaseUrl(QString()); }

    // The picture is twice as wide as it is high, so filling a square avatar requires scaling by
    // height and cutting off the sides.
    static QByteArray pngBytes(QColor color)
    {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    static QByteArray jpegBytes(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    // isVisibleTo asks whether the child would be visible if the avatar were, so this also works
    // for avatars that a test never shows. A missing child counts as false.
    static bool showsFallback(UserAvatar &avatar)
    {
        auto *fallback = avatar.findChild<QWidget *>(QStringLiteral("desktop-user-avatar-fallback"));
        auto *image = avatar.findChild<QWidget *>(QStringLiteral("desktop-user-avatar-image"));
        return fallback && image && fallback->isVisibleTo(&avatar) && !image->isVisibleTo(&avatar);
    }
};

TEST_F(UserAvatarTest, InitialRules)
{
    struct Case {
        QString name;
        QString initial;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("用")},
        {QStringLiteral("   "), QStringLiteral("用")},
        {QStringLiteral(" 张三 "), QStringLiteral("张")},
        {QStringLiteral("\t李四"), QStringLiteral("李")},
        {QStringLiteral("alice"), QStringLiteral("a")},
        {QStringLiteral("😀笑脸"), QStringLiteral("😀")},  // outside the BMP: both halves kept
        {QStringLiteral("𠀀字"), QStringLiteral("𠀀")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserAvatar::initialFor(c.name), c.initial) << c.name.toStdString();
}

TEST_F(UserAvatarTest, WithoutImageShowsTheInitialDisc)
{
    UserAvatar avatar(QStringLiteral("王五"), QStringLiteral("   "), 38);
    avatar.show();
    EXPECT_EQ(avatar.size(), QSize(38, 38));
    EXPECT_TRUE(avatar.resolvedImageUrl().isEmpty());
    EXPECT_TRUE(showsFallback(avatar));
    const QImage shot = avatar.grab().toImage();
    // The disc has its centre near (19, 19) and a radius of 19. The point (6, 19) lies 13 pixels
    // from the centre, while the corner lies about 27 away.
    EXPECT_EQ(shot.pixelColor(6, 19), QColor::fromRgb(kestrin::ui::colors::kPrimaryContainer));  // inside the disc, off the glyph
    EXPECT_NE(shot.pixelColor(0, 0), QColor::fromRgb(kestrin::ui::colors::kPrimaryContainer));   // outside the circle
}

TEST_F(UserAvatarTest, RelativeImageLoadsFromTheCurrentServer)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/harbor/files/avatar-ok.png"),
                 FakeResponse::text(pngBytes(Qt::red), 200, "image/png"));
    // The base URL carries a path of its own. The expected address keeps /harbor in front of
    // /files, so the leading slash must not send the request to the root of the host.
    kestrin::backend::rememberCurrentBaseUrl(server.baseUrl().toString() + QStringLiteral("/harbor"));

    UserAvatar avatar(QStringLiteral("赵六"), QStringLiteral(" /files/avatar-ok.png "), 60);
    avatar.show();
    EXPECT_EQ(avatar.resolvedImageUrl(), server.baseUrl().toString() + QStringLiteral("/harbor/files/avatar-ok.png"));
    EXPECT_TRUE(showsFallback(avatar));  // while loading
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return avatar.showsImage(); }, 5000));
    EXPECT_FALSE(showsFallback(avatar));
    EXPECT_EQ(server.requestCount(), 1);
    const QImage shot = avatar.grab().toImage();
    // To cover 60 × 60 the 40 × 20 picture is scaled by 3 to 120 × 60. The point (1, 1) is about
    // 41 pixels from the centre, beyond the radius of 30.
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(Qt::red));  // cover-scaled over the square
    EXPECT_NE(shot.pixelColor(1, 1), QColor(Qt::red));     // clipped to the circle
}

TEST_F(UserAvatarTest, FailedImageKeepsThePlaceholder)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/broken.png"), FakeResponse::text("not an image", 200, "image/png"));
    // No route is registered for this path, whereas the other avatar gets a good status and image
    // type with a body that cannot be decoded.
    UserAvatar missing(QStringLiteral("钱七"), server.baseUrl().toString() + QStringLiteral("/missing.png"), 36);
    UserAvatar broken(QStringLiteral("孙八"), server.baseUrl().toString() + QStringLiteral("/broken.png"), 36);
    QSignalSpy missingDone(&missing, &UserAvatar::imageStateChanged);
    QSignalSpy brokenDone(&broken, &UserAvatar::imageStateChanged);
    // wait only reports a signal that arrives while it runs, so the count covers one that was
    // emitted earlier.
    ASSERT_TRUE(missingDone.wait(kestrin::testing::kWaitCeilingMs) || missingDone.count() > 0);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return brokenDone.count() > 0; }, 5000));
    EXPECT_TRUE(showsFallback(missing));
    EXPECT_TRUE(showsFallback(broken));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(UserAvatarTest, ThePictureIsDecodedToCoverTheLargestAvatarNotAtFullSize)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/wide.jpg"), FakeResponse::text(jpegBytes(QSize(1000, 500)), 200, "image/jpeg"));
    const QString url = server.baseUrl().toString() + QStringLiteral("/wide.jpg");
    UserAvatar avatar(QStringLiteral("吴十"), url, 40);
    avatar.show();
    EVENTUALLY_TRUE(avatar.showsImage(), 5000);
    const std::optional<QPixmap> cached = findCachedNetworkImage(url);
    ASSERT_TRUE(cached.has_value());
    // The height decides the scale: 500 becomes 64, and 1000 × 64 / 500 gives 128. The 40-pixel
    // avatar does not shrink the cached picture further, so larger avatars can share it.
    EXPECT_EQ(cached->size(), QSize(128, 64));  // covers 64 × 64 at this 1× screen
}

TEST_F(UserAvatarTest, AnAnswerPastTheAvatarCapIsDroppedAndKeepsTheInitial)
{
    // A good picture followed by 3 MB of padding, which a JPEG reader ignores: only the cap keeps it out.
    const QByteArray picture = jpegBytes(QSize(40, 20));
    const QByteArray padding(1024 * 1024, '\0');
    FakeResponse streamed;  // no length announced: caught by the bytes read
    streamed.chunks = {picture, padding, padding, padding};
    streamed.chunkIntervalMs = 10;
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/announced.jpg"),
                 FakeResponse::text(picture + padding + padding + padding, 200, "image/jpeg"));
    server.route("GET", QStringLiteral("/streamed.jpg"), streamed);
    for (const QString &path : {QStringLiteral("/announced.jpg"), QStringLiteral("/streamed.jpg")}) {
        UserAvatar avatar(QStringLiteral("郑一"), server.baseUrl().toString() + path, 36);
        QSignalSpy settled(&avatar, &UserAvatar::imageStateChanged);
        // The initial is also shown while loading, so checking it before the state signal would
        // pass without proving that the answer was dropped.
        EVENTUALLY_TRUE(settled.count() > 0, 5000);
        EXPECT_TRUE(showsFallback(avatar)) << path.toStdString();
    }
}

TEST_F(UserAvatarTest, NonWebAddressesAreNotFetched)
{
    UserAvatar avatar(QStringLiteral("周九"), QStringLiteral("file:///etc/hostname"), 36);
    EXPECT_FALSE(avatar.showsImage());
    EXPECT_TRUE(showsFallback(avatar));
}

}  // namespace
