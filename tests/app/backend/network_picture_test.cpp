// Pictures through the picture path: a camera-size photo loads (the avatar path refuses it), is
// decoded at the size asked for, and an answer past the picture cap, a failing answer or an address
// that is not http(s) give no picture.
#include "app/backend/views/network_image_cache.h"

#include "fakes/fake_http_server.h"
#include "fakes/wait_for_task.h"
#include "support/camera_photo.h"

#include <gtest/gtest.h>

using namespace kestrin::backend;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace network_picture_test {

TEST(NetworkPicture, CameraPhotoLoadsAtTheBoxSizeWhereTheAvatarPathRefusesIt)
{
    const QByteArray &photo = kestrin::testing::cameraPhotoJpeg();
    ASSERT_GT(photo.size(), 5 * 1024 * 1024);
    ASSERT_LT(photo.size(), 8 * 1024 * 1024);
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/photo.jpg"), FakeResponse::text(photo, 200, "image/jpeg"));
    const QString url = server.baseUrl().toString() + QStringLiteral("/photo.jpg");

    const QImage covered = waitForTask(loadNetworkPicture(url, QSize(132, 132), PictureFit::cover));
    EXPECT_EQ(covered.size(), QSize(176, 132));
    const QImage fitted = waitForTask(loadNetworkPicture(url, QSize(800, 800), PictureFit::inside));
    EXPECT_EQ(fitted.size(), QSize(800, 600));
    EXPECT_FALSE(waitForTask(prefetchNetworkImage(url)));  // an avatar is capped at 2 MiB
}

TEST(NetworkPicture, NoPictureForFailuresTheCapAndOtherSchemes)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/missing.jpg"), FakeResponse::text("no", 404, "text/plain"));
    server.route("GET", QStringLiteral("/huge.jpg"),
                 FakeResponse::text(QByteArray(kPictureDownloadCap + 1, 'x'), 200, "image/jpeg"));
    server.route("GET", QStringLiteral("/text.jpg"), FakeResponse::text("not a picture", 200, "image/jpeg"));
    const QString base = server.baseUrl().toString();
    for (const QString &url : {base + QStringLiteral("/missing.jpg"), base + QStringLiteral("/huge.jpg"),
                               base + QStringLiteral("/text.jpg"), QStringLiteral("file:///etc/hosts")})
        EXPECT_TRUE(waitForTask(loadNetworkPicture(url, QSize(100, 100), PictureFit::inside)).isNull()) << url.toStdString();
}

}  // namespace network_picture_test
