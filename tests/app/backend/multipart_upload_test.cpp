// Streamed multipart upload against a real loopback server: the exact body, lengths, progress,
// file-name forms and the failures of file parts.
#include "app/backend/multipart_upload.h"

#include "app/backend/backend_test_support.h"
#include "fakes/fake_http_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

class MultipartUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        api = newApiClient(backend.baseUrl(), QStringLiteral("tok"), QStringLiteral("t1"));
        api->setTimeouts(loopbackTimeouts());
        backend.handle("POST", "/file/upload", [](const FakeRequest &request) {
            return FakeResponse::envelope({{"id", 91}, {"url", "/f/91"}, {"byteSize", std::to_string(request.body.size())}});
        });
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray boundaryOf(const FakeRequest &request)
    {
        const QByteArray type = request.header("content-type");
        const QByteArray prefix = "multipart/form-data; boundary=";
        EXPECT_TRUE(type.startsWith(prefix)) << type.toStdString();
        return type.mid(prefix.size());
    }

    FakeBackend backend;
    QTemporaryDir folder;
    ApiClientPtr api;
};

} // namespace

TEST_F(MultipartUploadTest, BodyHasTheExactShapeLengthAndProgress)
{
    const QByteArray memoryBytes = "%PDF-1.4 in memory";
    const QByteArray diskBytes(200000, 'd');  // several chunks from disk
    const QString diskPath = writeFile(QStringLiteral("disk.bin"), diskBytes);

    UploadFilePart inMemory;
    inMemory.fileName = QStringLiteral(" 报销 单\"1\n.pdf ");
    inMemory.bytes = memoryBytes;
    inMemory.contentType = QStringLiteral("application/pdf");
    UploadFilePart onDisk;
    onDisk.fileName = QStringLiteral("scan (1).bin");
    onDisk.path = diskPath;
    onDisk.declaredLength = diskBytes.size();

    QList<QPair<qint64, qint64>> progress;
    const Json reply = waitForTask(uploadMultipart(
        *api, QStringLiteral("/file/upload"),
        {{QStringLiteral("path"), QStringLiteral("  workflow/attachments ")},
         {QStringLiteral("blank"), QStringLiteral("   ")},
         {QStringLiteral("absent"), std::nullopt},
         {QStringLiteral(" na\"me\r\n "), QStringLiteral("v")}},
        {inMemory, onDisk}, [&](qint64 sent, qint64 total) { progress.append({sent, total}); }));

    EXPECT_EQ(jsonAt(reply, "data")["id"], 91);
    ASSERT_EQ(backend.requestCount(), 1);
    const FakeRequest request = backend.requests().first();
    const QByteArray boundary = boundaryOf(request);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^----oaapp\\d{16}$")).match(QString::fromLatin1(boundary)).hasMatch());
    EXPECT_EQ(request.header("authorization"), "tok");
    EXPECT_EQ(request.header("x-tenant-id"), "t1");
    EXPECT_EQ(request.header("x-client-source"), "desktop");

    const QByteArray dash = "--" + boundary;
    const QByteArray expected = dash + "\r\n"
        "Content-Disposition: form-data; name=\"path\"\r\n\r\nworkflow/attachments\r\n"
        + dash + "\r\n"
        "Content-Disposition: form-data; name=\"na_me__\"\r\n\r\nv\r\n"
        + dash + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"__ __1_.pdf\"; "
        "filename*=UTF-8''%E6%8A%A5%E9%94%80%20%E5%8D%95_1_.pdf\r\n"
        "Content-Type: application/pdf\r\n\r\n"
        + memoryBytes + "\r\n"
        + dash + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"scan (1).bin\"; filename*=UTF-8''scan%20(1).bin\r\n"
        "Content-Type: application/octet-stream\r\n\r\n"
        + diskBytes + "\r\n"
        + dash + "--\r\n";
    EXPECT_EQ(request.body.size(), expected.size());
    EXPECT_TRUE(request.body == expected);
    EXPECT_EQ(request.header("content-length").toLongLong(), expected.size());

    const qint64 total = memoryBytes.size() + diskBytes.size();
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.first(), qMakePair(qint64(0), total));
    EXPECT_EQ(progress.last(), qMakePair(total, total));
    for (int i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].first, progress[i - 1].first);
        EXPECT_EQ(progress[i].second, total);
    }
}

TEST_F(MultipartUploadTest, FilePartsThatCannotBeSentFailWithTheirTexts)
{
    const QString shortFile = writeFile(QStringLiteral("short.txt"), "12345");
    struct Case
    {
        const char *name;
        UploadFilePart part;
        QString message;
        bool sendsRequest;
    };
    UploadFilePart empty;
    empty.fileName = QStringLiteral("a.txt");
    empty.bytes = QByteArray();
    UploadFilePart noLength;
    noLength.fileName = QStringLiteral("a.txt");
    noLength.path = shortFile;
    UploadFilePart blankPath;
    blankPath.fileName = QStringLiteral("a.txt");
    blankPath.path = QStringLiteral("  ");
    blankPath.declaredLength = 5;
    UploadFilePart longer = noLength;
    longer.declaredLength = 9;
    UploadFilePart shorter = noLength;
    shorter.declaredLength = 3;
    UploadFilePart missing;
    missing.fileName = QStringLiteral("gone.txt");
    missing.path = folder.filePath(QStringLiteral("gone.txt"));
    missing.declaredLength = 5;
    const std::vector<Case> cases = {
        {"empty bytes", empty, QStringLiteral("文件不能为空"), false},
        {"no length", noLength, QStringLiteral("文件不能为空"), false},
        {"blank path", blankPath, QStringLiteral("文件路径无效，请重新选择文件"), false},
        {"declared longer than the file", longer, QStringLiteral("文件读取不完整，请重新选择文件"), true},
        {"declared shorter than the file", shorter, QStringLiteral("文件读取不完整，请重新选择文件"), true},
        {"file missing", missing, QStringLiteral("文件读取失败，请重新选择文件"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = backend.requestCount();
        const int connectionsBefore = backend.connectionCount();
        const auto error = failureOf(uploadMultipart(*api, QStringLiteral("/file/upload"), {}, {c.part}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), c.message);
        EXPECT_FALSE(error->retryable());
        if (!c.sendsRequest) {
            EXPECT_EQ(backend.requestCount(), before);
            EXPECT_EQ(backend.connectionCount(), connectionsBefore);
        }
    }
    // No incomplete body was ever taken for a whole request.
    for (const FakeRequest &request : backend.requests())
        EXPECT_EQ(request.body.size(), request.header("content-length").toLongLong());
}

TEST_F(MultipartUploadTest, RepliesAreCheckedLikeEveryOtherReply)
{
    UploadFilePart part;
    part.fileName = QStringLiteral("a.txt");
    part.bytes = QByteArray("abc");
    backend.respond("POST", "/file/list", FakeResponse::json(Json::array({1})));
    backend.respond("POST", "/file/denied", FakeResponse::json({{"code", 403}, {"msg", "无此权限"}}));

    EXPECT_EQ(waitForTask(sendMultipart(*api, QStringLiteral("/file/list"), {}, {part})), Json::array({1}));
    EXPECT_EQ(failureOf(uploadMultipart(*api, QStringLiteral("/file/list"), {}, {part}))->message(),
              QStringLiteral("接口返回格式不正确"));
    const auto denied = failureOf(uploadMultipart(*api, QStringLiteral("/file/denied"), {}, {part}));
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->responseCode(), 403);
    EXPECT_EQ(backend.requestsTo("/file/denied").size(), 1);
}

TEST_F(MultipartUploadTest, AFileThatCannotBeSentInTimeFails)
{
    // A peer that accepts the connection and never reads: the file cannot be written.
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket *> held;
    QObject::connect(&stalled, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = stalled.nextPendingConnection()) {
            socket->setReadBufferSize(1);
            held.push_back(socket);
        }
    });
    auto stalledApi = newApiClient(QStringLiteral("http://127.0.0.1:%1/harbor").arg(stalled.serverPort()));
    ApiTimeouts timeouts = loopbackTimeouts();
    timeouts.uploadFileMs = 500;
    stalledApi->setTimeouts(timeouts);
    const QByteArray big(16 * 1024 * 1024, 'x');
    UploadFilePart part;
    part.fileName = QStringLiteral("big.bin");
    part.path = writeFile(QStringLiteral("big.bin"), big);
    part.declaredLength = big.size();

    qint64 lastSent = 0;
    const auto error = failureOf(uploadMultipart(*stalledApi, QStringLiteral("/file/upload"), {}, {part},
                                                 [&](qint64 sent, qint64) { lastSent = sent; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("文件上传超时，请检查网络后重试"));
    EXPECT_TRUE(error->retryable());
    EXPECT_LT(lastSent, big.size());
}
