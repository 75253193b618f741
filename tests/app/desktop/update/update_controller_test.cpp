// The update controller against a release service on loopback, and the start-up hand-off.
#include "app/desktop/update/pending_update_launch.h"
#include "app/desktop/update/update_controller.h"
#include "update_controller_fixture.h"

#include <QCoreApplication>

namespace kestrin::desktop {
namespace {

using testing::UpdateControllerFixture;

class UpdateControllerTest : public UpdateControllerFixture {};

TEST_F(UpdateControllerTest, NoNewerReleaseReturnsToIdleAfterAskingWithTheClientIdentity)
{
    announceNothing();
    UpdateController *c = makeController();
    QSignalSpy changes(c, &UpdateController::changed);
    // start() includes the delayed check, so the state is final once the task ends.
    testing::waitForTask(c->start());

    EXPECT_EQ(c->state(), WindowsUpdateState::idle);
    EXPECT_FALSE(c->release());
    EXPECT_EQ(changes.count(), 2); // checking, idle
    const auto requests = checkRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query.queryItemValue("channel"), "stable");
    EXPECT_EQ(requests[0].query.queryItemValue("currentVersion"), "1.0.0");
    EXPECT_EQ(requests[0].query.queryItemValue("currentBuildNumber"), "1");
}

TEST_F(UpdateControllerTest, AcceptedReleaseIsOfferedAndMandatoryFollowsTheRule)
{
    struct Case {
        const char *name;
        bool force;
        qint64 minSupported;
        bool mandatory;
    };
    // The client is build 1. A minimum of 1 still admits it, a minimum of 2 does not, which makes
    // the update mandatory without the force flag.
    for (const Case &c : std::vector<Case>{{"ordinary", false, 1, false}, {"forced", true, 1, true}, {"client too old", false, 2, true}}) {
        SCOPED_TRACE(c.name);
        UpdateRelease offered = testing::sampleRelease(fileUrl(), installer);
        offered.forceUpdate = c.force;
        offered.minSupportedBuildNumber = c.minSupported;
        // Signed after the fields are changed, because a signature made earlier would not match
        // them.
        announce(testing::signedRelease(offered));
        // This local hides the fixture's member. makeController() deletes the previous turn's
        // controller, so its state does not carry over.
        UpdateController *controller = makeController();
        testing::waitForTask(controller->checkForUpdate());
        EXPECT_EQ(controller->state(), WindowsUpdateState::available);
        ASSERT_TRUE(controller->release());
        EXPECT_EQ(controller->release()->version, "2.0.0");
        EXPECT_EQ(controller->mandatory(), c.mandatory);
    }
}

// A check that fails stays out of the user's sight: unlike a failed download it ends in idle, with
// an empty message and no release.
TEST_F(UpdateControllerTest, UnacceptableAnswersReturnSilentlyToIdle)
{
    struct Case {
        const char *name;
        std::function<void()> serve;
    };
    // Returns a step that builds, changes and announces a release. It signs after the change so
    // that just the changed field can cause the refusal; the bad-signature case passes false, as
    // signing would replace its "AAAA".
    const auto offer = [this](std::function<void(UpdateRelease &)> change, bool sign = true) {
        return [this, change, sign] {
            UpdateRelease offered = testing::sampleRelease(fileUrl(), installer);
            change(offered);
            announce(sign ? testing::signedRelease(offered) : offered);
        };
    };
    const std::vector<Case> cases{
        {"bad signature", offer([](UpdateRelease &r) { r.signature = "AAAA"; }, false)},
        {"beta channel", offer([](UpdateRelease &r) { r.channel = "beta"; })},
        {"other platform", offer([](UpdateRelease &r) { r.platform = "windows-x64"; })},
        {"not newer", offer([](UpdateRelease &r) {
             // Equal to the client's own build and version, so equality already counts as not
             // newer.
             r.buildNumber = 1;
             r.version = "1.0.0";
         })},
        {"unreadable release", [this] {
             backend.envelope("GET", QString::fromUtf8(kestrin::build::kUpdateRoute),
                              Json{{"updateAvailable", true}, {"release", Json{{"platform", "linux-x64"}}}});
         }},
        {"backend error", [this] {
             // The body's code is 500 where a successful envelope carries 0.
             backend.respond("GET", QString::fromUtf8(kestrin::build::kUpdateRoute),
                             fakes::FakeResponse::json(Json{{"code", 500}, {"msg", "系统繁忙"}}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        UpdateController *controller = makeController();
        testing::waitForTask(controller->checkForUpdate());
        EXPECT_EQ(controller->state(), WindowsUpdateState::idle);
        EXPECT_FALSE(controller->release());
        EXPECT_FALSE(controller->mandatory());
        EXPECT_TRUE(controller->message().isEmpty());
    }
}

TEST_F(UpdateControllerTest, WithoutKeyOrHostsNothingIsAsked)
{
    // A valid offer is waiting, so a request sent by mistake would show up both in the state and
    // in checkRequests().
    announce(release);
    for (int variant = 0; variant < 2; ++variant) {
        // Starts again from a full config, so the second turn lacks the hosts but has its key.
        config = testing::testConfig(dir.path());
        if (variant == 0)
            config.verificationKey.clear();
        else
            config.trustedHosts.clear();
        UpdateController *c = makeController();
        QSignalSpy changes(c, &UpdateController::changed);
        testing::waitForTask(c->checkForUpdate());
        EXPECT_EQ(c->state(), WindowsUpdateState::idle);
        // Zero signals: the controller does not even pass through checking.
        EXPECT_EQ(changes.count(), 0);
    }
    EXPECT_TRUE(checkRequests().isEmpty());
}

TEST_F(UpdateControllerTest, DownloadReportsProgressAndEndsReady)
{
    announce(release);
    serveInstaller();
    UpdateController *c = makeController();
    testing::waitForTask(c->checkForUpdate());
    qint64 lastReceived = -1;
    // Stores the count as seen inside the signal, so the last signal must be sent after the final
    // byte is counted, not before.
    QObject::connect(c, &UpdateController::changed, c, [&] { lastReceived = c->receivedBytes(); });

    testing::waitForTask(c->downloadUpdate());

    EXPECT_EQ(c->state(), WindowsUpdateState::ready);
    EXPECT_EQ(lastReceived, 5000);
    EXPECT_EQ(c->totalBytes(), 5000);
    ASSERT_TRUE(c->pendingRecord());
    EXPECT_FALSE(c->pendingRecord()->installOnNextStart);
    EXPECT_TRUE(QFile::exists(c->pendingRecord()->installerPath));
}

TEST_F(UpdateControllerTest, SecondDownloadRequestWhileDownloadingDoesNothing)
{
    announce(release);
    fakes::FakeResponse slow = fakes::FakeResponse::text({}, 200, "application/octet-stream");
    // Two halves sent 300 ms apart keep the download running while the calls below are made.
    slow.chunks = {installer.left(2500), installer.mid(2500)};
    slow.chunkIntervalMs = 300;
    backend.route("GET", "/files/setup", slow);
    UpdateController *c = makeController();
    testing::waitForTask(c->checkForUpdate());
    // The task runs up to its first wait as soon as it is called, so the state is already
    // downloading on the next line. It is kept in a variable and not awaited.
    auto first = c->downloadUpdate();
    EXPECT_EQ(c->state(), WindowsUpdateState::downloading);
    // Both calls must return early and leave the running download alone; if they waited for it,
    // the state below would already be ready.
    testing::waitForTask(c->downloadUpdate());
    testing::waitForTask(c->checkForUpdate());
    EXPECT_EQ(c->state(), WindowsUpdateState::downloading);
    EXPECT_TRUE(waitForState(WindowsUpdateState::ready));
    int fileRequests = 0;
    for (const auto &request : backend.requests())
        fileRequests += request.path == QLatin1String("/files/setup");
    EXPECT_EQ(fileRequests, 1);
}

TEST_F(UpdateControllerTest, PartialDownloadContinuesByItselfAfterTheCheck)
{
    announce(release);
    serveInstaller();
    // A 1200-byte part file as an earlier run would leave it. downloadUpdate() is not called here:
    // finding this file after the check is what starts the download.
    const QString part = updatePartFilePath(config, release);
    QDir().mkpath(QFileInfo(part).absolutePath());
    QFile file(part);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(installer.left(1200));
    file.close();

    UpdateController *c = makeController();
    testing::waitForTask(c->checkForUpdate());
    EXPECT_TRUE(waitForState(WindowsUpdateState::ready));
    const auto requests = backend.requests();
    ASSERT_FALSE(requests.isEmpty());
    // The check comes first and the download last, asking for byte 1200 onwards.
    EXPECT_EQ(requests.last().header("range"), "bytes=1200-");
}

TEST_F(UpdateControllerTest, DownloadedReleaseIsShownAfterARestartWithoutAsking)
{
    downloadThroughController();
    backend.clearRequests();

    // Stands for a client restart: what the new controller knows about the download comes from the
    // files on disk.
    UpdateController *restarted = makeController();
    testing::waitForTask(restarted->start());
    EXPECT_EQ(restarted->state(), WindowsUpdateState::ready);
    EXPECT_TRUE(restarted->pendingRecord());
    // Ten times the 10 ms check delay, so a check that was going to run would have been seen.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_TRUE(checkRequests().isEmpty());

    testing::waitForTask(restarted->scheduleInstallOnNextStart());
    EXPECT_EQ(restarted->state(), WindowsUpdateState::scheduled);
    // A second restart shows that the schedule is kept in the record, not in the controller.
    UpdateController *again = makeController();
    testing::waitForTask(again->start());
    EXPECT_EQ(again->state(), WindowsUpdateState::scheduled);
    EXPECT_TRUE(again->pendingRecord()->installOnNextStart);
}

TEST_F(UpdateControllerTest, RecordWithADeletedInstallerIsDroppedAndTheReleaseOfferedAgain)
{
    downloadThroughController();
    const QString installerPath = controller->pendingRecord()->installerPath;
    // The record file still names this installer, so start() has to compare the record with the
    // disk.
    ASSERT_TRUE(QFile::remove(installerPath));

    UpdateController *restarted = makeController();
    testing::waitForTask(restarted->start());
    // With the record dropped, start() went on to ask the server, which still offers the release.
    EXPECT_EQ(restarted->state(), WindowsUpdateState::available);
    EXPECT_FALSE(QFile::exists(path("support/updates/pending-update.json")));

    backend.clearRequests();
    testing::waitForTask(restarted->downloadUpdate());
    EXPECT_EQ(restarted->state(), WindowsUpdateState::ready);
    // No part file is left from the first download, so this one starts at byte 0.
    EXPECT_TRUE(backend.requests().last().header("range").isEmpty());
}

TEST_F(UpdateControllerTest, FailedDownloadShowsItsTextAndRetryDownloadsAgain)
{
    announce(release);
    backend.route("GET", "/files/setup", fakes::FakeResponse::text("busy", 503));
    UpdateController *c = makeController();
    testing::waitForTask(c->checkForUpdate());
    testing::waitForTask(c->downloadUpdate());
    EXPECT_EQ(c->state(), WindowsUpdateState::failed);
    EXPECT_EQ(c->message(), "更新失败，点击重试");

    // Only 100 of 5000 bytes, yet a complete HTTP answer, so the failure has its own text instead
    // of the general one above.
    backend.route("GET", "/files/setup", fakes::FakeResponse::text(installer.left(100), 200, "application/octet-stream"));
    testing::waitForTask(c->retryUpdate());
    EXPECT_EQ(c->state(), WindowsUpdateState::failed);
    EXPECT_EQ(c->message(), "更新包下载不完整，可点击重试继续下载");

    // Answers a ranged request as well as a whole one, so the retry works whether or not it
    // resumes.
    serveInstaller();
    testing::waitForTask(c->retryUpdate());
    EXPECT_EQ(c->state(), WindowsUpdateState::ready);
}

TEST_F(UpdateControllerTest, InstallHandsOverToTheUpdaterCopy)
{
    downloadThroughController();
    installFakeUpdater();
    const PendingUpdateRecord record = *controller->pendingRecord();

    EXPECT_TRUE(testing::waitForTask(controller->installUpdateNow()));
    EXPECT_EQ(controller->state(), WindowsUpdateState::installing);

    const QString releaseFolder = QFileInfo(record.installerPath).absolutePath();
    // The program that runs is a copy in the release folder, with the build number 2 in its name;
    // the log beside it is numbered the same way.
    EXPECT_TRUE(QFileInfo(QDir(releaseFolder).filePath("KestrinUpdater-2")).isExecutable());
    // The whole list is compared, order included. The pid is that of this test process, which
    // plays the client.
    EXPECT_EQ(updaterArgumentsSeen(),
              (QStringList{"--pid", QString::number(QCoreApplication::applicationPid()), "--installer", record.installerPath,
                           "--app", path("bin/Kestrin"), "--log", QDir(releaseFolder).filePath("update-2.log"), "--state",
                           path("support/updates/pending-update.json")}));
}

TEST_F(UpdateControllerTest, InstallFailuresShowTheirText)
{
    downloadThroughController();
    // No updater program beside the client.
    EXPECT_FALSE(testing::waitForTask(controller->installUpdateNow()));
    // The record survives this failure, which is why pendingRecord() can be used below.
    EXPECT_EQ(controller->state(), WindowsUpdateState::failed);
    EXPECT_EQ(controller->message(), "独立更新程序不存在");

    // The installer changed on disk.
    installFakeUpdater();
    QFile changed(controller->pendingRecord()->installerPath);
    // ReadWrite keeps the content, where WriteOnly alone would truncate it. One byte is
    // overwritten at offset 10, so the size stays 5000 and only a check of the content can notice.
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    changed.seek(10);
    changed.write("x");
    changed.close();
    EXPECT_FALSE(testing::waitForTask(controller->installUpdateNow()));
    EXPECT_EQ(controller->message(), "更新程序启动失败");
    EXPECT_FALSE(QFile::exists(path("updater-args.txt")));

    // "重试" downloads again from the start and replaces the installer.
    testing::waitForTask(controller->retryUpdate());
    EXPECT_EQ(controller->state(), WindowsUpdateState::ready);
    EXPECT_TRUE(testing::waitForTask(controller->installUpdateNow()));
    EXPECT_EQ(updaterArgumentsSeen().value(0), "--pid");
}

TEST_F(UpdateControllerTest, DisposedControllerNeverChangesAgain)
{
    fakes::FakeResponse slow = fakes::FakeResponse::json(Json{{"code", 0}, {"data", Json{{"updateAvailable", false}}}});
    slow.delayMs = 300;
    backend.respond("GET", QString::fromUtf8(kestrin::build::kUpdateRoute), slow);
    UpdateController *c = makeController();
    auto check = c->checkForUpdate();
    EXPECT_EQ(c->state(), WindowsUpdateState::checking);
    // Attached after the change to checking, so a count of 0 covers just what follows.
    QSignalSpy changes(c, &UpdateController::changed);
    c->dispose();
    testing::waitForTask(std::move(check));
    // Outlasts the 300 ms answer delay, so a late answer would have had time to change the state.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(changes.count(), 0);
    // The state stays where dispose() found it; it does not fall back to idle.
    EXPECT_EQ(c->state(), WindowsUpdateState::checking);
}

TEST_F(UpdateControllerTest, DeletedControllerLetsItsDownloadFinishOnDisk)
{
    announce(release);
    fakes::FakeResponse slow = fakes::FakeResponse::text({}, 200, "application/octet-stream");
    slow.chunks = {installer.left(2500), installer.mid(2500)};
    slow.chunkIntervalMs = 200;
    backend.route("GET", "/files/setup", slow);
    UpdateController *c = makeController();
    testing::waitForTask(c->checkForUpdate());
    auto download = c->downloadUpdate();
    // Comes before the second half, which is sent 200 ms after the first. The fixture's QPointer
    // becomes null, so TearDown() does not delete twice.
    delete c;
    // No controller is left to ask, so the record file is the sign that the download finished.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return QFile::exists(path("support/updates/pending-update.json")); }, 5000));
    EXPECT_TRUE(loadPendingUpdateRecord(config));
}

// Tests checkPendingUpdateOnLaunch(), which works from the config and the files on disk. True
// means the update was handed to the updater; false lets the client start. The controller only
// prepares the record.
class PendingUpdateLaunch : public UpdateControllerFixture {};

TEST_F(PendingUpdateLaunch, ScheduledNewerReleaseIsHandedToTheUpdater)
{
    downloadThroughController();
    testing::waitForTask(controller->scheduleInstallOnNextStart());
    installFakeUpdater();
    EXPECT_TRUE(checkPendingUpdateOnLaunch(config));
    EXPECT_EQ(updaterArgumentsSeen().value(0), "--pid");
}

TEST_F(PendingUpdateLaunch, FailedScheduledInstallationIsOfferedAgainInsteadOfHandedOverAgain)
{
    downloadThroughController();
    testing::waitForTask(controller->scheduleInstallOnNextStart());
    installFakeUpdater();
    // One scheduling is good for one hand-over, so an installation that fails does not send the
    // client back to the updater at every start.
    ASSERT_TRUE(checkPendingUpdateOnLaunch(config));
    ASSERT_EQ(updaterArgumentsSeen().value(0), "--pid");
    // Removed so that a second hand-over would create the file anew and be seen.
    ASSERT_TRUE(QFile::remove(path("updater-args.txt")));

    // The installer failed; the updater kept the files and started the client again.
    EXPECT_FALSE(checkPendingUpdateOnLaunch(config));
    // The updater runs as its own process and its file could appear late, so its absence is
    // checked only after a wait.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_FALSE(QFile::exists(path("updater-args.txt")));

    UpdateController *restarted = makeController();
    testing::waitForTask(restarted->start());
    EXPECT_EQ(restarted->state(), WindowsUpdateState::ready);
    ASSERT_TRUE(restarted->pendingRecord());
    EXPECT_TRUE(installerMatchesRelease(restarted->pendingRecord()->installerPath, release));

    // Scheduled again by the user, it is handed over again.
    testing::waitForTask(restarted->scheduleInstallOnNextStart());
    EXPECT_TRUE(checkPendingUpdateOnLaunch(config));
    EXPECT_EQ(updaterArgumentsSeen().value(0), "--pid");
}

TEST_F(PendingUpdateLaunch, OtherRecordsLetTheClientStart)
{
    installFakeUpdater();
    const QString recordFile = path("support/updates/pending-update.json");
    EXPECT_FALSE(checkPendingUpdateOnLaunch(config)); // no record at all

    downloadThroughController(); // ready, not scheduled
    EXPECT_FALSE(checkPendingUpdateOnLaunch(config));
    EXPECT_TRUE(QFile::exists(recordFile));

    testing::waitForTask(controller->scheduleInstallOnNextStart());
    // Same folder, but a client already at build 2, the build of the release.
    UpdateVerifierConfig newerClient = config;
    newerClient.clientBuildNumber = 2;
    newerClient.clientVersion = "2.0.0";
    EXPECT_FALSE(checkPendingUpdateOnLaunch(newerClient)); // already installed: the record goes
    EXPECT_FALSE(QFile::exists(recordFile));
    EXPECT_FALSE(QFile::exists(path("updater-args.txt")));
}

TEST_F(PendingUpdateLaunch, TamperedScheduledInstallerIsNotHandedOver)
{
    downloadThroughController();
    testing::waitForTask(controller->scheduleInstallOnNextStart());
    installFakeUpdater();
    QFile installerFile(controller->pendingRecord()->installerPath);
    ASSERT_TRUE(installerFile.open(QIODevice::Append));
    installerFile.write("!");
    installerFile.close();

    EXPECT_FALSE(checkPendingUpdateOnLaunch(config));
    // The record goes too, so a later start does not try the same file again.
    EXPECT_FALSE(QFile::exists(path("support/updates/pending-update.json")));
    kestrin::testing::waitToRuleOut(200);
    EXPECT_FALSE(QFile::exists(path("updater-args.txt")));
}

} // namespace
} // namespace kestrin::desktop
