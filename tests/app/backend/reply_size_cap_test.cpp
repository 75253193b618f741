// Answers are read within their caps: the request road's JSON answers (the backend's and the
// tax-service platform's), the answer to a multipart upload and the shared picture download stop as soon as an announced length or
// the bytes that arrive pass the cap, and a reader that is busy never lets the network layer take
// in far more behind its back.
#include "support/loopback_timeouts.h"
#include "app/backend/api_client.h"
#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"
#include "app/backend/files/media_cache.h"
#include "app/backend/multipart_upload.h"
#include "app/backend/reply_size_cap.h"
#include "app/backend/views/network_image_cache.h"
#include "fakes/fake_http_server.h"
#include "fakes/flooding_http_server.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace reply_size_cap_test {

using namespace kestrin::backend;
using namespace kestrin::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FloodingHttpServer;

// What the loopback connection's buffers may hold on both sides, beyond what the client has read.
constexpr qint64 kConnectionHolds = 32 << 20;
// Far past every cap here: a client that took this much in did not stop at its cap.
constexpr qint64 kFarPastTheCaps = kApiReplyCap + kConnectionHolds;

// This thread stays busy (it reads nothing) until the server's writes wait for the client to read,
// or the server has written far past the caps.
void busyWhileTheServerWrites(const FloodingHttpServer &flood)
{
    QElapsedTimer ceiling;
    ceiling.start();
    while (flood.bodyBytesWritten() < kFarPastTheCaps && !flood.writesBlocked() && !ceiling.hasExpired(kWaitCeilingMs))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

struct Outcome
{
    bool finished = false;
    std::optional<ApiException> error;
};

// Floods the endless answer of the request running into outcome while this thread is busy, then
// reads on: the request fails with the cap's text, and the client stops taking the body in.
void expectTheFloodStoppedAtTheCap(FloodingHttpServer &flood, const Outcome &outcome)
{
    EVENTUALLY_TRUE(flood.headWritten(), kWaitCeilingMs);
    flood.flood();
    busyWhileTheServerWrites(flood);
    EXPECT_LT(flood.bodyBytesWritten(), kFarPastTheCaps);
    // Reading up to the cap takes as long as the machine lets the client read: the wait goes on
    // while the server still gets bytes out, and no further than far past the caps.
    EVENTUALLY_TRUE_WHILE_PROGRESSING(outcome.finished, flood.bodyBytesWritten(), kFarPastTheCaps);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->message(), QString::fromUtf8(kReplyTooLargeText));
    EVENTUALLY_TRUE_WHILE_PROGRESSING(flood.clientClosed(), flood.bodyBytesWritten(), kFarPastTheCaps);
    EXPECT_LT(flood.bodyBytesWritten(), kFarPastTheCaps);
}

QCoro::Task<> getInto(ApiClientPtr client, QString path, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await getJson(*client, path);
    } catch (const ApiException &error) {
        outcome->error = error;
    } catch (...) {
    }
    outcome->finished = true;
}

TEST(ReplySizeCap, AnAnswerBeyondTheCapFailsWithItsTextAndIsNotTakenIn)
{
    // Announced beyond the cap: refused from its head.
    {
        FakeBackend backend;
        FakeResponse announced = FakeResponse::json({{"code", 0}});
        announced.declaredLength = kApiReplyCap + 1;
        backend.respond("GET", "/announced", announced);
        const auto client = kestrin::testing::loopbackClient(backend.baseUrl());
        const auto outcome = std::make_shared<Outcome>();
        getInto(client, QStringLiteral("/announced"), outcome);
        EVENTUALLY_TRUE(outcome->finished, kWaitCeilingMs);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->message(), QString::fromUtf8(kReplyTooLargeText));
        EXPECT_EQ(backend.requestsTo("/announced").size(), 1);  // not tried again
    }
    // Without a length, without end, while the window is busy: stopped at the cap as it arrives.
    {
        FloodingHttpServer flood("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close",
                                 "{\"code\":0,\"data\":\"" + QByteArray(64 << 10, 'x'));
        const auto client = kestrin::testing::loopbackClient(flood.baseUrl().toString());
        const auto outcome = std::make_shared<Outcome>();
        getInto(client, QStringLiteral("/records"), outcome);
        ASSERT_NO_FATAL_FAILURE(expectTheFloodStoppedAtTheCap(flood, *outcome));
    }
    // At the cap it is read whole.
    {
        FakeBackend backend;
        const QByteArray head = "{\"code\":0,\"data\":\"";
        const QByteArray tail = "\"}";
        backend.respond("GET", "/full", FakeResponse::text(head + QByteArray(kApiReplyCap - head.size() - tail.size(), 'x') + tail,
                                                            200, "application/json"));
        const auto client = kestrin::testing::loopbackClient(backend.baseUrl());
        EXPECT_EQ(kestrin::fakes::waitForTask(getJson(*client, QStringLiteral("/full")))["data"].get<std::string>().size(),
                  size_t(kApiReplyCap - head.size() - tail.size()));
    }
}

QCoro::Task<> uploadInto(ApiClientPtr client, std::shared_ptr<Outcome> outcome)
{
    try {
        UploadFilePart part;
        part.fileName = QStringLiteral("note.txt");
        part.bytes = QByteArrayLiteral("a small file");
        std::vector<UploadFilePart> files;
        files.push_back(std::move(part));
        co_await uploadMultipart(*client, QStringLiteral("/file/upload"), {}, std::move(files));
    } catch (const ApiException &error) {
        outcome->error = error;
    } catch (...) {
    }
    outcome->finished = true;
}

TEST(ReplySizeCap, AnUploadsAnswerBeyondTheCapFailsWithItsTextAndIsNotTakenIn)
{
    // The file goes out whole; its answer has no length and no end and comes while the window is busy.
    FloodingHttpServer flood("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close",
                             "{\"code\":0,\"data\":\"" + QByteArray(64 << 10, 'x'));
    const auto client = kestrin::testing::loopbackClient(flood.baseUrl().toString());
    const auto outcome = std::make_shared<Outcome>();
    uploadInto(client, outcome);
    ASSERT_NO_FATAL_FAILURE(expectTheFloodStoppedAtTheCap(flood, *outcome));
    EXPECT_LT(flood.bodyBytesWritten(), kApiReplyCap + kConnectionHolds);
}

TEST(ReplySizeCap, APictureBeyondItsCapStopsAsItArrives)
{
    // An avatar (2 MB cap) and a picture (20 MB cap) that never end, sent while the window is busy.
    for (const qint64 cap : {kAvatarDownloadCap, kPictureDownloadCap}) {
        SCOPED_TRACE(cap);
        FloodingHttpServer flood("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close", QByteArray(64 << 10, 'p'));
        QPointer<QNetworkReply> reply = fetchNetworkImage(flood.baseUrl().toString() + QStringLiteral("/picture.png"), cap);
        ASSERT_TRUE(reply);
        EVENTUALLY_TRUE(flood.headWritten(), kWaitCeilingMs);
        flood.flood();
        busyWhileTheServerWrites(flood);
        EXPECT_LT(flood.bodyBytesWritten(), kFarPastTheCaps);
        EVENTUALLY_TRUE_WHILE_PROGRESSING(reply->isFinished(), flood.bodyBytesWritten(), kFarPastTheCaps);
        EXPECT_TRUE(replyPassedSizeCap(reply));
        EXPECT_TRUE(networkImageBytes(reply).isEmpty());
        EVENTUALLY_TRUE_WHILE_PROGRESSING(flood.clientClosed(), flood.bodyBytesWritten(), kFarPastTheCaps);
        EXPECT_LT(flood.bodyBytesWritten(), cap + kConnectionHolds);
        delete reply;
    }
    // Announced beyond the cap: aborted on its head.
    {
        kestrin::fakes::FakeHttpServer server;
        server.listen();
        FakeResponse announced = FakeResponse::text("png", 200, "image/png");
        announced.declaredLength = kAvatarDownloadCap + 1;
        server.route("GET", QStringLiteral("/big.png"), announced);
        QPointer<QNetworkReply> reply = fetchNetworkImage(server.baseUrl().toString() + QStringLiteral("/big.png"));
        ASSERT_TRUE(reply);
        EVENTUALLY_TRUE(reply->isFinished(), kWaitCeilingMs);
        EXPECT_TRUE(replyPassedSizeCap(reply));
        EXPECT_TRUE(networkImageBytes(reply).isEmpty());
        delete reply;
    }
}

struct CachedPictureOutcome
{
    bool finished = false;
    std::optional<QString> path;
    std::optional<QString> refusal;
};

QCoro::Task<> fetchPictureInto(MediaCache &cache, QString url, std::shared_ptr<CachedPictureOutcome> outcome)
{
    try {
        outcome->path = co_await cache.fetch(url, QStringLiteral("flooded-picture"), QStringLiteral("png"));
    } catch (const StateError &error) {
        outcome->refusal = error.message();
    } catch (...) {
    }
    outcome->finished = true;
}

TEST(ReplySizeCap, APictureFetchedIntoTheMediaCacheStopsAtThePictureCapAndKeepsNothing)
{
    QTemporaryDir folder;
    MediaCache cache(folder.path());
    FloodingHttpServer flood("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close", QByteArray(64 << 10, 'p'));
    const auto outcome = std::make_shared<CachedPictureOutcome>();
    fetchPictureInto(cache, flood.baseUrl().toString() + QStringLiteral("/picture.png"), outcome);
    EVENTUALLY_TRUE(flood.headWritten(), kWaitCeilingMs);
    flood.flood();
    // An uncapped download would go on writing the endless body to disk: the wait ends far past
    // the cap at the latest.
    EVENTUALLY_TRUE_WHILE_PROGRESSING(outcome->finished || flood.bodyBytesWritten() > kFarPastTheCaps,
                                      flood.bodyBytesWritten(), kFarPastTheCaps);
    ASSERT_TRUE(outcome->finished) << "still downloading after " << flood.bodyBytesWritten() << " bytes";
    EXPECT_FALSE(outcome->path);
    EXPECT_EQ(outcome->refusal.value_or(QString()), QStringLiteral("图片超过 20 MB，无法下载"));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(cache.lookup(QStringLiteral("flooded-picture")));
    EVENTUALLY_TRUE_WHILE_PROGRESSING(flood.clientClosed(), flood.bodyBytesWritten(), kFarPastTheCaps);
    EXPECT_LT(flood.bodyBytesWritten(), kPictureDownloadCap + kConnectionHolds);
}

}  // namespace reply_size_cap_test
