// Downloading an installer from a release service on loopback: resume, restarts, redirects by
// hand, cut connections and wrong digests.
#include "app/desktop/update/update_download.h"
#include "app/desktop/update/update_errors.h"
#include "app/desktop/update/update_files.h"
#include "fakes/fake_http_server.h"
#include "update_test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrin::desktop {
namespace {

using fakes::FakeRequest;
using fakes::FakeResponse;

// Calls downloadInstallerFile() directly, without a controller, so a failure shows as the
// UpdateError it throws. The release is built from the 5000 sample bytes, and the sizes and
// offsets in the tests are relative to them.
class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen());
        config = testing::testConfig(dir.path());
        installer = testing::sampleInstallerBytes(5000);
        release = testing::signedRelease(testing::sampleRelease(url("/files/setup"), installer));
    }

    QString url(const QString &path) const { return server.baseUrl().toString() + path; }

    // Serves the installer, honouring a range request with 206.
    void serveInstaller(const QString &path = QStringLiteral("/files/setup"))
    {
        server.route("GET", path, [this](const FakeRequest &request) {
            const QByteArray range = request.header("range");
            if (range.startsWith("bytes=")) {
                // For "bytes=1000-" mid(6, 4) gives 1000, answered with "bytes 1000-4999/5000".
                // The end and total are fixed, so this handler fits the 5000-byte sample only.
                const qint64 from = range.mid(6, range.size() - 7).toLongLong();
                return FakeResponse::text(installer.mid(from), 206, "application/octet-stream")
                    .withHeader("Content-Range", "bytes " + QByteArray::number(from) + "-4999/5000");
            }
            return FakeResponse::text(installer, 200, "application/octet-stream");
        });
    }

    // Puts an unfinished download in place, as an earlier run would leave it. The file is flushed
    // and closed when it goes out of scope.
    void writePart(const QByteArray &bytes)
    {
        const QString part = updatePartFilePath(config, release);
        QDir().mkpath(QFileInfo(part).absolutePath());
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray partBytes() const
    {
        QFile file(updatePartFilePath(config, release));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The download's result, or the error it ended with.
    struct Outcome {
        // Set on success, and then kind and message stay empty; after an UpdateError it is the
        // other way round.
        std::optional<PendingUpdateRecord> record;
        std::optional<UpdateErrorKind> kind;
        QString message;
    };
    // waitForTask() passes the task's exception on, so it can be caught here. Other exception
    // types go through to the test. The progress list is not cleared between calls.
    Outcome download()
    {
        Outcome outcome;
        try {
            outcome.record = testing::waitForTask(downloadInstallerFile(config, release, [this](qint64 received, qint64 total) {
                progress.append({received, total});
            }));
        } catch (const UpdateError &error) {
            outcome.kind = error.kind();
            outcome.message = error.message();
        }
        return outcome;
    }

    // Checks the full end state: the right bytes under the final name, no part file, and a record
    // on disk equal to the one returned. The record is unscheduled, since a download alone does
    // not ask for installation.
    void expectInstalled(const Outcome &outcome)
    {
        ASSERT_TRUE(outcome.record) << outcome.message.toStdString();
        EXPECT_EQ(outcome.record->installerPath, updateInstallerPath(config, release));
        EXPECT_FALSE(outcome.record->installOnNextStart);
        QFile file(outcome.record->installerPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), installer);
        EXPECT_FALSE(QFile::exists(updatePartFilePath(config, release)));
        const auto loaded = loadPendingUpdateRecord(config);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, *outcome.record);
    }

    QTemporaryDir dir;
    fakes::FakeHttpServer server;
    UpdateVerifierConfig config;
    QByteArray installer;
    UpdateRelease release;
    QList<QPair<qint64, qint64>> progress;
};

TEST_F(UpdateDownload, FreshDownloadHasNoRangeAndReportsProgress)
{
    serveInstaller();
    const Outcome outcome = download();
    expectInstalled(outcome);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requests()[0].header("range").isEmpty());
    EXPECT_TRUE(server.requests()[0].header("authorization").isEmpty());
    // One call before any byte arrives and one at the end are the least; how many come between
    // depends on how the data is split.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), qMakePair(qint64(0), qint64(5000)));
    EXPECT_EQ(progress.last(), qMakePair(qint64(5000), qint64(5000)));
    EXPECT_EQ(QFileInfo(outcome.record->installerPath).fileName(), "KestrinSetup-2.0.0-x64");
    EXPECT_EQ(QFileInfo(outcome.record->installerPath).dir().dirName(), "2.0.0+2");
}

TEST_F(UpdateDownload, PartialFileIsContinuedWithARangeRequest)
{
    serveInstaller();
    writePart(installer.left(1000));
    expectInstalled(download());
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=1000-");
    EXPECT_EQ(progress.first(), qMakePair(qint64(1000), qint64(5000)));
}

TEST_F(UpdateDownload, WholeFileAnsweredWith200RewritesThePartialFile)
{
    server.route("GET", "/files/setup", FakeResponse::text(installer, 200, "application/octet-stream"));
    // Wrong bytes on purpose: appending the 200 answer would give 6000 bytes beginning with x, so
    // the test passes only if the old content is thrown away.
    writePart(QByteArray(1000, 'x'));
    expectInstalled(download());
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=1000-");
}

TEST_F(UpdateDownload, PartialFileLargerThanTheReleaseStartsOver)
{
    serveInstaller();
    // 6000 bytes cannot be the start of a 5000-byte file, so the part is discarded and no range is
    // sent.
    writePart(QByteArray(6000, 'x'));
    expectInstalled(download());
    EXPECT_TRUE(server.requests()[0].header("range").isEmpty());
}

TEST_F(UpdateDownload, CompletePartialFileNeedsNoRequest)
{
    // No route is set: the file already has its 5000 bytes and just has to be checked and put in
    // place.
    writePart(installer);
    expectInstalled(download());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(UpdateDownload, EarlierInstallerFileIsReplaced)
{
    serveInstaller();
    const QString path = updateInstallerPath(config, release);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old installer");
    old.close();
    expectInstalled(download());
}

TEST_F(UpdateDownload, FiveRedirectsAreFollowedWithTheRangeOnEveryHop)
{
    serveInstaller("/files/final");
    // Setup leads to /hop/2, then /hop/3, /hop/4, /hop/5 and /files/final: five redirects, six
    // requests. Odd hops answer 302 and even ones 307, so both kinds are covered.
    for (int hop = 1; hop <= 5; ++hop) {
        const QString target = hop == 5 ? QStringLiteral("/files/final") : QStringLiteral("/hop/%1").arg(hop + 1);
        // The first hop is absolute, the others relative.
        const QByteArray location = (hop == 1 ? url(target) : target).toUtf8();
        server.route("GET", hop == 1 ? QStringLiteral("/files/setup") : QStringLiteral("/hop/%1").arg(hop),
                     FakeResponse::text("moved", hop % 2 ? 302 : 307).withHeader("Location", location));
    }
    writePart(installer.left(10));
    expectInstalled(download());
    ASSERT_EQ(server.requestCount(), 6);
    // A hop that lost the header would end with the whole file from the last route, and
    // expectInstalled() alone would not show it.
    for (const FakeRequest &request : server.requests())
        EXPECT_EQ(request.header("range"), "bytes=10-") << request.path.toStdString();
}

TEST_F(UpdateDownload, SixthRedirectFails)
{
    // Six redirects, from /files/setup to /hop/6. The first request and five followed redirects
    // make six requests; the sixth redirect is refused, so /hop/6 is not asked although it would
    // serve the installer.
    for (int hop = 0; hop < 6; ++hop)
        server.route("GET", hop == 0 ? QStringLiteral("/files/setup") : QStringLiteral("/hop/%1").arg(hop),
                     FakeResponse::text("", 301).withHeader("Location", QStringLiteral("/hop/%1").arg(hop + 1).toUtf8()));
    serveInstaller("/hop/6");
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::Http);
    EXPECT_EQ(outcome.message, "更新包下载重定向次数过多");
    EXPECT_EQ(server.requestCount(), 6);
}

TEST_F(UpdateDownload, RedirectWithoutLocationFails)
{
    server.route("GET", "/files/setup", FakeResponse::text("", 302).withHeader("Location", "  "));
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::Http);
    EXPECT_EQ(outcome.message, "更新包下载重定向无效");
}

TEST_F(UpdateDownload, RedirectToAnUntrustedHostIsNotFollowed)
{
    // Same port and a path that is served, only under another host name, so a followed redirect
    // would raise the request count to 2.
    const QString elsewhere = QStringLiteral("http://localhost:%1/files/final").arg(server.port());
    server.route("GET", "/files/setup", FakeResponse::text("", 302).withHeader("Location", elsewhere.toUtf8()));
    serveInstaller("/files/final");
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::Format);
    EXPECT_EQ(outcome.message, "更新包下载地址不在可信 HTTPS 域名内");
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(UpdateDownload, UnexpectedStatusFails)
{
    server.route("GET", "/files/setup", FakeResponse::text("gone", 404));
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::Http);
    EXPECT_EQ(outcome.message, "更新包下载失败（HTTP 404）");
}

TEST_F(UpdateDownload, CutConnectionKeepsTheBytesAndTheRetryContinues)
{
    FakeResponse cut = FakeResponse::text(installer, 200, "application/octet-stream");
    // The connection drops after 2000 of 5000 bytes. What arrived stays in the part file, so the
    // retry asks for byte 2000 onwards.
    cut.cutAfterBodyBytes = 2000;
    server.route("GET", "/files/setup", cut);
    const Outcome first = download();
    EXPECT_EQ(first.kind, UpdateErrorKind::Connection);
    EXPECT_EQ(partBytes(), installer.left(2000));

    serveInstaller();
    // Without this, requests()[0] would be the first attempt, which had no range.
    server.clearRequests();
    expectInstalled(download());
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=2000-");
}

TEST_F(UpdateDownload, BodyEndingEarlyLeavesAnIncompleteFile)
{
    // The answer itself is complete, so only comparing 3000 with the release's 5000 shows the gap.
    // The kind is therefore File and not Connection.
    server.route("GET", "/files/setup", FakeResponse::text(installer.left(3000), 200, "application/octet-stream"));
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::File);
    EXPECT_EQ(outcome.message, "更新包下载不完整，可点击重试继续下载");
    EXPECT_EQ(partBytes(), installer.left(3000));
    EXPECT_FALSE(loadPendingUpdateRecord(config));
}

TEST_F(UpdateDownload, MoreBytesThanTheReleaseFail)
{
    FakeResponse large = FakeResponse::text({}, 200, "application/octet-stream");
    // 4000 bytes, then 1500: 5500 in total, 500 over the release. The pause lets the first chunk
    // be written before the second arrives.
    large.chunks = {installer.left(4000), installer.mid(4000) + QByteArray(500, 'x')};
    large.chunkIntervalMs = 50;
    server.route("GET", "/files/setup", large);
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::File);
    EXPECT_EQ(outcome.message, "下载的更新包大小超过发布记录");
    // Whatever arrived before the chunk that overflowed stays, and nothing beyond the release's size.
    const QByteArray kept = partBytes();
    // The second chunk may be read in pieces, so up to 1000 more good bytes can be kept. An x or a
    // byte past 5000 would break the prefix check.
    EXPECT_GE(kept.size(), 4000);
    EXPECT_TRUE(installer.startsWith(kept));
}

TEST_F(UpdateDownload, WrongDigestDeletesThePartialFile)
{
    QByteArray corrupt = installer;
    // XOR with a non-zero value always changes the byte. The size stays 5000, so only the digest
    // can fail.
    corrupt[100] = char(corrupt[100] ^ 0x5a);
    server.route("GET", "/files/setup", FakeResponse::text(corrupt, 200, "application/octet-stream"));
    const Outcome outcome = download();
    EXPECT_EQ(outcome.kind, UpdateErrorKind::Format);
    EXPECT_EQ(outcome.message, "更新包 SHA-256 校验失败，文件已删除");
    // A kept part would have its full size and be taken without a request, failing the digest on
    // every retry.
    EXPECT_FALSE(QFile::exists(updatePartFilePath(config, release)));
    EXPECT_FALSE(QFile::exists(updateInstallerPath(config, release)));
}

TEST_F(UpdateDownload, SilentServerTimesOut)
{
    config.downloadIdleTimeoutMs = 300;
    FakeResponse silent;
    silent.neverAnswer = true;
    server.route("GET", "/files/setup", silent);
    EXPECT_EQ(download().kind, UpdateErrorKind::Connection);
}

TEST_F(UpdateDownload, UnverifiedReleaseIsNotFetched)
{
    serveInstaller();
    release.fileSize += 1; // no longer matches its signature
    const Outcome outcome = download();
    EXPECT_EQ(outcome.message, "更新清单签名校验失败");
    // The refusal comes before any request, even though the route would serve the file.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(UpdateFiles, ReleaseFolderAndInstallerNamesAreSafe)
{
    const UpdateVerifierConfig config = testing::testConfig(QStringLiteral("/home/u"));
    UpdateRelease release;
    release.version = QStringLiteral("1.2.0 rc");
    release.buildNumber = 15;
    // The space becomes an underscore and the build number follows the plus sign. The installer
    // name leaves the build out; the folder keeps two builds of one version apart.
    EXPECT_EQ(updateReleaseKey(release), "1.2.0_rc+15");
    EXPECT_EQ(updateInstallerPath(config, release), "/home/u/support/updates/1.2.0_rc+15/KestrinSetup-1.2.0_rc-x64");
    EXPECT_EQ(updatePartFilePath(config, release), "/home/u/support/updates/1.2.0_rc+15/installer.exe.part");

    // Path separators and double dots are refused rather than replaced: "../../bin" would
    // otherwise lead outside the updates folder. "1..2" has no separator and still throws.
    for (const char *version : {"../../bin", "1.0/evil", "1.0\\evil", "1..2"}) {
        release.version = QString::fromLatin1(version);
        EXPECT_THROW(updateInstallerPath(config, release), UpdateError) << version;
        EXPECT_THROW(updatePartFilePath(config, release), UpdateError) << version;
    }
}

} // namespace
} // namespace kestrin::desktop
