// Attachments downloaded into the media cache against a real loopback server: progress, the
// cached copy, the re-download of stale entries and of cached non-images, and the two open flows.
#include "app/backend/app_errors.h"
#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/files/media_cache.h"
#include "app/backend/reply_size_cap.h"

#include "login_test_support.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// Records the web addresses handed to the system browser.
class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    BrowserRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~BrowserRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

QDialog *waitForDialog(const QString &key, int ms = 5000)
{
    QDialog *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == key && top->isVisible())
                    found = qobject_cast<QDialog *>(top);
            }
            return found != nullptr;
        },
        ms));
    return found;
}

class MediaDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { applyAppTheme(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        cache = std::make_unique<MediaCache>(folder.path());
    }

    QString url(const QString &path) const { return server.baseUrl().toString() + path; }

    QTemporaryDir folder;
    FakeHttpServer server;
    std::unique_ptr<MediaCache> cache;
};

TEST_F(MediaDownloadTest, DownloadsWithProgressAndReusesTheFreshCopy)
{
    const QByteArray body(300000, 'x');
    server.route("GET", QStringLiteral("/files/report.txt"), FakeResponse::text(body));
    QList<std::pair<qint64, std::optional<qint64>>> reports;
    const QString path = waitForTask(cache->download(url(QStringLiteral("/files/report.txt")), QStringLiteral("k1"),
                                                        QStringLiteral("txt"), [&](qint64 r, std::optional<qint64> t) {
                                                            reports.append({r, t});
                                                        }));
    EXPECT_EQ(QFileInfo(path).fileName(), "k1.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().first, body.size());
    EXPECT_EQ(reports.last().second.value_or(-1), body.size());
    EXPECT_FALSE(file.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));

    EXPECT_EQ(waitForTask(cache->fetch(url(QStringLiteral("/files/report.txt")), QStringLiteral("k1"))), path);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("k1.txt")});
}

TEST_F(MediaDownloadTest, StaleEntryIsFetchedAgain)
{
    server.route("GET", QStringLiteral("/a.txt"), FakeResponse::text("v1"));
    kestrin::fakes::finishTask(cache->fetch(url(QStringLiteral("/a.txt")), QStringLiteral("k"), QStringLiteral("txt")));
    cache->setClock([] { return QDateTime::currentDateTimeUtc().addDays(13); });
    EXPECT_TRUE(cache->lookup(QStringLiteral("k")).has_value());
    cache->setClock([] { return QDateTime::currentDateTimeUtc().addDays(15); });
    EXPECT_FALSE(cache->lookup(QStringLiteral("k")).has_value());
    server.route("GET", QStringLiteral("/a.txt"), FakeResponse::text("v2"));
    const QString path = waitForTask(cache->fetch(url(QStringLiteral("/a.txt")), QStringLiteral("k"), QStringLiteral("txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "v2");
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(MediaDownloadTest, UnknownTotalGivesNoFractionAndFailuresLeaveNothing)
{
    FakeResponse chunked;
    chunked.chunks = {QByteArray(1000, 'a'), QByteArray(1000, 'b')};
    chunked.chunkIntervalMs = 20;
    server.route("GET", QStringLiteral("/stream"), chunked);
    QList<std::optional<double>> fractions;
    kestrin::fakes::finishTask(cache->download(url(QStringLiteral("/stream")), QStringLiteral("s"), QString(),
                                   [&](qint64 r, std::optional<qint64> t) { fractions.append(downloadFraction(r, t)); }));
    ASSERT_FALSE(fractions.isEmpty());
    for (const auto &fraction : fractions)
        EXPECT_FALSE(fraction.has_value());

    server.route("GET", QStringLiteral("/missing"), FakeResponse::text("gone", 404));
    EXPECT_THROW(kestrin::fakes::finishTask(cache->download(url(QStringLiteral("/missing")), QStringLiteral("m"))), MediaDownloadError);
    EXPECT_FALSE(cache->lookup(QStringLiteral("m")).has_value());
    const int before = server.requestCount();
    for (const QString &bad : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://h/x"), QStringLiteral("::")}) {
        try {
            kestrin::fakes::finishTask(cache->download(bad, QStringLiteral("b")));
            ADD_FAILURE() << "no failure for " << bad.toStdString();
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), "附件地址无效");
        }
    }
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("s")});
}

TEST_F(MediaDownloadTest, AnAnswerPastTheCapIsAbortedAndLeavesNothing)
{
    FakeResponse announced = FakeResponse::text(QByteArray(100, 'a'), 200, "image/jpeg");
    announced.declaredLength = 5000;  // announces more than the cap, then sends no more
    FakeResponse streamed;            // no length: ten chunks of 4 KB
    for (int i = 0; i < 10; ++i)
        streamed.chunks.append(QByteArray(4096, 'b'));
    streamed.chunkIntervalMs = 100;
    server.route("GET", QStringLiteral("/announced.jpg"), announced);
    server.route("GET", QStringLiteral("/streamed.jpg"), streamed);
    for (const QString &path : {QStringLiteral("/announced.jpg"), QStringLiteral("/streamed.jpg")}) {
        EXPECT_THROW(kestrin::fakes::finishTask(cache->download(url(path), QStringLiteral("capped"), QStringLiteral("jpg"), {}, 3000)),
                     MediaDownloadTooLarge)
            << path.toStdString();
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << path.toStdString();
    }
    // Under the cap the same answer is kept.
    server.route("GET", QStringLiteral("/small.jpg"), FakeResponse::text(QByteArray(2000, 'c'), 200, "image/jpeg"));
    EXPECT_TRUE(QFileInfo::exists(waitForTask(
        cache->download(url(QStringLiteral("/small.jpg")), QStringLiteral("small"), QStringLiteral("jpg"), {}, 3000))));
}

TEST_F(MediaDownloadTest, AnApprovalImagePastThePictureCapOpensThePreviewsFailureView)
{
    BrowserRecorder browser;
    FakeResponse huge = FakeResponse::text(QByteArray(100, 'x'), 200, "image/jpeg");
    huge.declaredLength = kPictureDownloadCap + 1;
    server.route("GET", QStringLiteral("/img/huge.jpg"), huge);
    const ApprovalAttachmentEntry entry{QStringLiteral("huge.jpg"), url(QStringLiteral("/img/huge.jpg")), 11};
    QWidget tile;
    tile.show();
    QStringList shownPaths;
    waitForTask(downloadAndOpenApprovalAttachment(
        &tile, entry, false, {},
        [&](QWidget *, QString path) -> QCoro::Task<> {
            shownPaths.append(path);
            co_return;
        },
        cache.get()));
    // No file: the preview decodes nothing and shows "图片预览失败".
    EXPECT_EQ(shownPaths, QStringList{QString()});
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_FALSE(cache->lookup(approvalAttachmentCacheKey(entry)).has_value());
}

TEST_F(MediaDownloadTest, ChatFileShowsProgressThenOpensThePreview)
{
    server.route("GET", QStringLiteral("/chat/notes.txt"), FakeResponse::text(QByteArray(200000, 'n')));
    QWidget bubble;
    bubble.resize(400, 300);
    bubble.show();
    ChatFileDownloadState state;
    QList<std::optional<double>> seen;
    QObject::connect(&state, &ChatFileDownloadState::changed, [&] {
        if (state.downloading)
            seen.append(state.progress);
    });
    auto task = downloadAndOpenChatFile(&bubble, &state,
                                        {url(QStringLiteral("/chat/notes.txt")), QStringLiteral(" notes.txt "),
                                         QStringLiteral("text/plain"), QStringLiteral("chat-scope"), true},
                                        cache.get());
    QDialog *dialog = waitForDialog(QStringLiteral("desktop-message-file-preview"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(state.downloaded);
    EXPECT_TRUE(state.downloading);
    EXPECT_EQ(labelText(dialog, QStringLiteral("message-attachment-preview-name")), "notes.txt");
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("message-text-inline-preview")), nullptr);
    dialog->reject();
    waitForTask(std::move(task));
    EXPECT_FALSE(state.downloading);
    EXPECT_FALSE(state.progress.has_value());
    EXPECT_FALSE(state.errorText.has_value());
    bool sawFraction = false;
    for (const auto &fraction : seen)
        sawFraction = sawFraction || (fraction && *fraction > 0 && *fraction <= 1);
    EXPECT_TRUE(sawFraction);
    EXPECT_TRUE(cache->lookup(mediaCacheFileName(QStringLiteral("chat-scope"), url(QStringLiteral("/chat/notes.txt")))));
}

TEST_F(MediaDownloadTest, ChatFileFailuresBecomeTheBubblesErrorText)
{
    QWidget bubble;
    bubble.show();
    ChatFileDownloadState state;
    waitForTask(downloadAndOpenChatFile(&bubble, &state,
                                           {url(QStringLiteral("/x")), QStringLiteral("setup.EXE"), QString(),
                                            QStringLiteral("s"), true},
                                           cache.get()));
    EVENTUALLY_EQ(snackText(&bubble), "出于安全原因，不支持打开 .exe 文件", 3000);
    EXPECT_FALSE(state.errorText.has_value());
    EXPECT_EQ(server.requestCount(), 0);

    server.route("GET", QStringLiteral("/broken"), FakeResponse::text("oops", 500));
    waitForTask(downloadAndOpenChatFile(&bubble, &state,
                                           {url(QStringLiteral("/broken")), QStringLiteral("a.txt"), QString(),
                                            QStringLiteral("s"), true},
                                           cache.get()));
    EXPECT_EQ(state.errorText.value_or(QString()), "文件下载失败，请稍后重试");
    EVENTUALLY_EQ(snackText(&bubble), "文件下载失败，请稍后重试", 3000);
    EXPECT_FALSE(state.downloading);
}

// A chat file or an approval attachment past the attachment cap stops, names the cap and leaves
// no file behind; the approval one does not go to the browser either.
TEST_F(MediaDownloadTest, AFileBeyondTheAttachmentCapIsStoppedAndNamesTheCap)
{
    BrowserRecorder browser;
    FakeResponse huge = FakeResponse::text(QByteArray(100, 'z'), 200, "application/zip");
    huge.declaredLength = kAttachmentFileDownloadCap + 1;
    server.route("GET", QStringLiteral("/huge.zip"), huge);
    QWidget bubble;
    bubble.show();
    ChatFileDownloadState state;
    waitForTask(downloadAndOpenChatFile(&bubble, &state,
                                        {url(QStringLiteral("/huge.zip")), QStringLiteral("huge.zip"), QString(),
                                         QStringLiteral("s"), true},
                                        cache.get()));
    EXPECT_EQ(state.errorText.value_or(QString()), "文件超过 100 MB，无法下载");
    EVENTUALLY_EQ(snackText(&bubble), "文件超过 100 MB，无法下载", 3000);
    EXPECT_FALSE(state.downloaded);

    const ApprovalAttachmentEntry entry{QStringLiteral("huge.zip"), url(QStringLiteral("/huge.zip")), 12};
    QWidget tile;
    tile.show();
    waitForTask(downloadAndOpenApprovalAttachment(&tile, entry, false, {}, {}, cache.get()));
    EVENTUALLY_EQ(snackText(&tile), "附件超过 100 MB，无法下载", 3000);
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaDownloadTest, CachedNonImageIsFetchedAgainAndRefusedWhenStillNoImage)
{
    server.route("GET", QStringLiteral("/img/photo.png"), FakeResponse::text("<html>error</html>", 200, "text/html"));
    const ApprovalAttachmentEntry entry{QStringLiteral("photo.png"), url(QStringLiteral("/img/photo.png")), 7};
    const QString key = approvalAttachmentCacheKey(entry);
    {
        QFile stale(QDir(folder.path()).filePath(key + QStringLiteral(".png")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("<html>old error page</html>");
    }
    QWidget tile;
    tile.show();
    QList<bool> opening;
    int imagesShown = 0;
    waitForTask(downloadAndOpenApprovalAttachment(
        &tile, entry, false, [&](bool on) { opening.append(on); },
        [&](QWidget *, QString) -> QCoro::Task<> {
            ++imagesShown;
            co_return;
        },
        cache.get()));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/img/photo.png")).size(), 1);
    EVENTUALLY_EQ(snackText(&tile), "服务器返回的不是有效图片，请重新打开或联系管理员", 3000);
    EXPECT_FALSE(cache->lookup(key).has_value());
    EXPECT_EQ(imagesShown, 0);
    EXPECT_EQ(opening, (QList<bool>{true, false}));
}

TEST_F(MediaDownloadTest, CachedNonImageIsReplacedByAGoodDownload)
{
    server.route("GET", QStringLiteral("/img/photo.png"), FakeResponse::text(kPng, 200, "image/png"));
    const ApprovalAttachmentEntry entry{QStringLiteral("photo.png"), url(QStringLiteral("/img/photo.png")), std::nullopt};
    {
        QFile stale(QDir(folder.path()).filePath(approvalAttachmentCacheKey(entry) + QStringLiteral(".png")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("not an image");
    }
    QWidget tile;
    QString shownPath;
    waitForTask(downloadAndOpenApprovalAttachment(
        &tile, entry, false, {},
        [&](QWidget *, QString path) -> QCoro::Task<> {
            shownPath = path;
            co_return;
        },
        cache.get()));
    ASSERT_FALSE(shownPath.isEmpty());
    QFile file(shownPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kPng);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(MediaDownloadTest, FreshDownloadThatIsNoImageFailsWithoutARetry)
{
    server.route("GET", QStringLiteral("/img/empty.jpg"), FakeResponse::text(QByteArray(), 200, "image/jpeg"));
    const ApprovalAttachmentEntry entry{QStringLiteral("empty.jpg"), url(QStringLiteral("/img/empty.jpg")), 9};
    QWidget tile;
    tile.show();
    waitForTask(downloadAndOpenApprovalAttachment(&tile, entry, false, {}, {}, cache.get()));
    EVENTUALLY_EQ(snackText(&tile), "附件内容为空，无法预览", 3000);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(MediaDownloadTest, DownloadFailureGoesToTheBrowserSilently)
{
    BrowserRecorder browser;
    server.route("GET", QStringLiteral("/docs/a.pdf"), FakeResponse::text("no", 503));
    const ApprovalAttachmentEntry entry{QStringLiteral("a.pdf"), url(QStringLiteral("/docs/a.pdf")), 1};
    QWidget tile;
    tile.show();
    waitForTask(downloadAndOpenApprovalAttachment(&tile, entry, false, {}, {}, cache.get()));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString(), url(QStringLiteral("/docs/a.pdf")));
    EXPECT_TRUE(snackText(&tile).isEmpty());
}

TEST_F(MediaDownloadTest, BlockedOrBusyAttachmentIsNotFetched)
{
    QWidget tile;
    tile.show();
    waitForTask(downloadAndOpenApprovalAttachment(
        &tile, {QStringLiteral("tool.Bat"), url(QStringLiteral("/t.bat")), 1}, false, {}, {}, cache.get()));
    EVENTUALLY_EQ(snackText(&tile), "出于安全原因，不支持打开 .bat 文件", 3000);
    waitForTask(downloadAndOpenApprovalAttachment(
        &tile, {QStringLiteral("a.pdf"), url(QStringLiteral("/a.pdf")), 1}, true, {}, {}, cache.get()));
    waitForTask(downloadAndOpenApprovalAttachment(&tile, {QStringLiteral("a.pdf"), QStringLiteral("  "), 1}, false,
                                                     {}, {}, cache.get()));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(AttachmentLinkTest, OnlyWebAddressesReachTheBrowser)
{
    applyAppTheme();
    BrowserRecorder browser;
    QWidget view;
    view.show();
    launchAttachmentUrl(&view, QStringLiteral("file:///etc/passwd"));
    EVENTUALLY_EQ(snackText(&view), "附件地址无效", 3000);
    launchAttachmentUrl(&view, QStringLiteral("javascript:alert(1)"));
    launchAttachmentUrl(&view, QStringLiteral("   "));
    EXPECT_TRUE(browser.opened.isEmpty());
    launchAttachmentUrl(&view, QStringLiteral(" https://files.example.com/a.png "));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].host(), "files.example.com");
    EXPECT_FALSE(openUrlExternally(QStringLiteral("smb://server/share")));
    EXPECT_TRUE(openUrlExternally(QStringLiteral("http://h/x")));
}

}  // namespace

#include "files_download_test.moc"
