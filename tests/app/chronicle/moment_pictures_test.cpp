// Chronicle photos of camera size: the thumbnail and the viewer show a 6 MB JPEG, decoded at the
// size shown; a failed thumbnail is tried again after a pause; the picker reads only the files it
// keeps, each checked for size first.
#include "app/backend/reply_size_cap.h"
#include "app/backend/views/picture_retry_pause.h"
#include "app/chronicle/chronicle_devices.h"
#include "app/chronicle/views/moment_list_view.h"
#include "app/chronicle/views/moment_photo_viewer.h"
#include "app/chronicle/views/moment_pictures.h"
#include "app/ui/controls/zoomable_image_view.h"
#include "fakes/fake_http_server.h"
#include "fakes/wait_for_task.h"
#include "support/camera_photo.h"
#include "support/eventually.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace moment_pictures_test {

QByteArray greenPng()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(MomentPictures, CameraPhotoShowsAsThumbnailAndInTheViewer)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/photo.jpg"), FakeResponse::text(kestrin::testing::cameraPhotoJpeg(), 200, "image/jpeg"));
    const QString url = server.baseUrl().toString() + QStringLiteral("/photo.jpg");

    MomentPictures &pictures = MomentPictures::instance();
    EXPECT_FALSE(pictures.picture(url));
    EVENTUALLY_TRUE(pictures.picture(url).has_value(), 5000);
    EXPECT_EQ(pictures.picture(url)->size(), QSize(88, 66));  // covers the 66 px thumbnail, no larger

    QWidget window;
    window.resize(800, 600);
    window.show();
    QWidget *viewer = openPhotoViewer(&window, {kestrin::backend::Json{{"url", url.toStdString()}}}, 0);
    ASSERT_NE(viewer, nullptr);
    auto *image = viewer->findChild<kestrin::ui::ZoomableImageView *>(QStringLiteral("desktop-chronicle-photo-viewer-image"));
    EVENTUALLY_TRUE(image->hasImage(), 5000);
    EXPECT_FALSE(viewer->findChild<QWidget *>(QStringLiteral("desktop-chronicle-photo-viewer-failed"))->isVisible());
}

// Failed pictures wait a shortened pause here; the default is restored at the end of each test.
struct ShortRetryPause
{
    ShortRetryPause() { kestrin::backend::PictureRetryPause::setPauseMs(300); }
    ~ShortRetryPause() { kestrin::backend::PictureRetryPause::setPauseMs(0); }
};

TEST(MomentPictures, AFailedPictureWaitsOutThePauseThenComesBackInAStillView)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    int asked = 0;
    server.route("GET", QStringLiteral("/once-busy.png"), [&asked](const FakeRequest &) {
        ++asked;
        if (asked == 1)
            return FakeResponse::text("busy", 503, "text/plain");
        return FakeResponse::text(greenPng(), 200, "image/png");
    });
    const QString url = server.baseUrl().toString() + QStringLiteral("/once-busy.png");
    const ShortRetryPause pause;
    MomentPictures &pictures = MomentPictures::instance();
    QSignalSpy changed(&pictures, &MomentPictures::changed);

    MomentListModel model;
    model.replaceAll({kestrin::backend::Json{{"id", 1}, {"content", "海边"}, {"photos", {{{"url", url.toStdString()}}}}}});
    MomentListView view(&model);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kestrin::testing::kWaitCeilingMs));
    EVENTUALLY_TRUE(asked == 1 && !pictures.loading(), 5000);
    // Painted again during the pause: not asked again.
    EXPECT_FALSE(pictures.picture(url));
    EXPECT_FALSE(pictures.loading());
    // Nobody touches the view: the pause's end repaints it, which asks again.
    EVENTUALLY_EQ(asked, 2, 5000);
    EVENTUALLY_TRUE(pictures.picture(url).has_value(), 5000);
    EXPECT_GE(changed.count(), 3);  // failed, pause over, arrived
}

TEST(MomentPhotoPicker, ReadsOnlyTheFilesItKeepsAndNoneOverThePictureCap)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes, qint64 size = -1) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (size >= 0)
            file.resize(size);  // sparse: nothing of it is in memory
        return file.fileName();
    };
    const QString photo = write(QStringLiteral("camera.JPG"), kestrin::testing::cameraPhotoJpeg());
    const QString huge = write(QStringLiteral("huge.jpg"), QByteArray("x"), kestrin::backend::kPictureDownloadCap + 1);
    const QString atCap = write(QStringLiteral("cap.jpg"), QByteArray("x"), kestrin::backend::kPictureDownloadCap);
    const QString missing = dir.filePath(QStringLiteral("gone.png"));

    const QList<PickedImage> read = waitForTask(readPickedImages({photo, huge, missing, atCap, photo}, 4));
    ASSERT_EQ(read.size(), 4);  // the fifth is not read
    EXPECT_EQ(read[0].name, "camera.JPG");
    EXPECT_EQ(read[0].bytes, kestrin::testing::cameraPhotoJpeg());
    EXPECT_EQ(read[1].name, "huge.jpg");
    EXPECT_FALSE(read[1].bytes);
    EXPECT_TRUE(read[1].overCap);
    EXPECT_FALSE(read[2].bytes);
    EXPECT_FALSE(read[2].overCap);  // missing: unreadable
    ASSERT_TRUE(read[3].bytes);
    EXPECT_EQ(read[3].bytes->size(), kestrin::backend::kPictureDownloadCap);
    EXPECT_TRUE(waitForTask(readPickedImages({photo}, 0)).isEmpty());
}

}  // namespace moment_pictures_test
