/*
 * Sets up everything an update controller talks to, so that tests drive it over HTTP and the file
 * system. SetUp() starts the server, then builds a config and a signed release from the same
 * sample bytes. A test scripts the answers with announce() and serveInstaller(), then calls
 * makeController(), which deletes the previous controller; calling it again acts as a client
 * restart, with the temporary folder and the backend carrying over.
 */
#pragma once
// A release service and file server on loopback, a configuration in a temporary folder and a fake
// updater program beside the "client", for the controller, banner and start-up tests.

#include "support/loopback_timeouts.h"
#include "app/backend/api_client.h"
#include "build_config.h"
#include "app/desktop/update/update_controller.h"
#include "app/desktop/update/update_files.h"
#include "fakes/fake_http_server.h"
#include "update_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrin::desktop::testing {

class UpdateControllerFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The server must be up before fileUrl() is put into the release below.
        backend.baseUrl(); // listens
        config = testConfig(dir.path());
        installer = sampleInstallerBytes(5000);
        release = signedRelease(sampleRelease(fileUrl(), installer));
        // QFile does not create folders, so installFakeUpdater() depends on this one.
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
    }

    // Deletes the controller while the backend and folder still exist. The QPointer is null if a
    // test already deleted it, and deleting null does nothing.
    void TearDown() override { delete controller.data(); }

    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }
    QString fileUrl() const { return backend.serverRoot() + QStringLiteral("/files/setup"); }

    UpdateController *makeController()
    {
        delete controller.data();
        UpdateService service{kestrin::testing::loopbackClient(backend.baseUrl())};
        controller = new UpdateController(std::move(service), config);
        // Short enough that a 100 ms wait can rule out a delayed check.
        controller->setCheckDelay(std::chrono::milliseconds(10));
        return controller;
    }

    void announce(const UpdateRelease &offered)
    {
        // The answer says mandatory is false even for a forced release, so a true mandatory() must
        // come from the release's own fields.
        backend.envelope("GET", QString::fromUtf8(kestrin::build::kUpdateRoute),
                         Json{{"updateAvailable", true}, {"mandatory", false}, {"release", releaseJson(offered)}});
    }
    void announceNothing()
    {
        backend.envelope("GET", QString::fromUtf8(kestrin::build::kUpdateRoute), Json{{"updateAvailable", false}});
    }
    QList<fakes::FakeRequest> checkRequests() const
    {
        return backend.requestsTo(QString::fromUtf8(kestrin::build::kUpdateRoute));
    }

    void serveInstaller(const QByteArray &bytes)
    {
        // The bytes are captured by copy because the route outlives this call.
        backend.route("GET", "/files/setup", [bytes](const fakes::FakeRequest &request) {
            const QByteArray range = request.header("range");
            // Handles an open range only: "bytes=1200-" has 11 characters, so mid(6, 4) gives 1200
            // and the body starts at that byte.
            if (range.startsWith("bytes="))
                return fakes::FakeResponse::text(bytes.mid(range.mid(6, range.size() - 7).toLongLong()), 206,
                                                 "application/octet-stream");
            return fakes::FakeResponse::text(bytes, 200, "application/octet-stream");
        });
    }
    void serveInstaller() { serveInstaller(installer); }

    // "KestrinUpdater" beside the client program: records the arguments it was started with.
    void installFakeUpdater()
    {
        QFile script(path("bin/KestrinUpdater"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes one argument per line to a .tmp file and then renames it, so a reader that polls
        // for the final name finds a complete list.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                         .arg(path("updater-args.txt"))
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // An empty list means the updater did not report within 5 seconds or its file could not be
    // opened. An empty argument would be dropped by the split.
    QStringList updaterArgumentsSeen() const
    {
        if (!kestrin::testing::waitFor([this] { return QFile::exists(path("updater-args.txt")); }, 5000))
            return {};
        QFile file(path("updater-args.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Downloads the offered release through a controller and leaves it ready.
    void downloadThroughController()
    {
        announce(release);
        serveInstaller();
        UpdateController *c = makeController();
        testing::waitForTask(c->checkForUpdate());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(c->state(), WindowsUpdateState::available);
        testing::waitForTask(c->downloadUpdate());
        ASSERT_EQ(c->state(), WindowsUpdateState::ready) << c->message().toStdString();
    }

    [[nodiscard]] bool waitForState(WindowsUpdateState state, int timeoutMs = 5000)
    {
        return kestrin::testing::waitFor([&] { return controller && controller->state() == state; }, timeoutMs);
    }

    QTemporaryDir dir;
    fakes::FakeBackend backend;
    UpdateVerifierConfig config;
    QByteArray installer;
    UpdateRelease release;
    QPointer<UpdateController> controller;
};

} // namespace kestrin::desktop::testing
