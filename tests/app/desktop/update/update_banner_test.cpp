// The update banner and the restart dialog, offscreen, over a controller driven by a release
// service on loopback.
#include "app/desktop/desktop_integration.h"
#include "app/desktop/update/frame_update_setup.h"
#include "app/desktop/update/restart_install_dialog.h"
#include "app/desktop/update/update_banner.h"
#include "channel/engine.h"
#include "channel/method_channel.h"
#include "support/pixel_checks.h"
#include "update_controller_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::desktop {
namespace {

// Puts a banner at the top of a plain window, on a controller from the base fixture. Tests bring
// the controller into a state with the bringTo helpers or a click, then read the banner's text,
// buttons, colour and icon.
class UpdateBannerTest : public testing::UpdateControllerFixture {
public:
    void SetUp() override
    {
        UpdateControllerFixture::SetUp();
        window = new QWidget;
        window->resize(900, 600);
        auto *column = new QVBoxLayout(window);
        column->setContentsMargins(0, 0, 0, 0);
        // Has to come before the banner, which is built on the controller this sets.
        makeController();
        // The click is only counted here and no dialog opens, so the release stays ready after a
        // restart click.
        banner = new UpdateBanner(controller, [this] { ++restartClicks; }, window);
        column->addWidget(banner);
        column->addStretch(1);
        window->show();
    }
    void TearDown() override
    {
        // Takes the banner down with it, as its child, while the controller the banner uses still
        // exists.
        delete window;
        UpdateControllerFixture::TearDown();
    }

    QString text() const { return banner->findChild<QLabel *>(kUpdateBannerTextKey)->text(); }
    // Hidden buttons are found as well and have to be filtered out. The order is that of the child
    // widgets, which the tests with two buttons rely on.
    QStringList buttonTexts() const
    {
        QStringList texts;
        for (QPushButton *button : banner->findChildren<QPushButton *>())
            if (button->isVisible())
                texts << button->text();
        return texts;
    }
    QPushButton *button(const char *key) const { return banner->findChild<QPushButton *>(QString::fromLatin1(key)); }
    // A state change rebuilds the buttons; a click lands only once the layout has put the new one
    // in place (before that it has no size), as it has by the time a user could see it.
    void click(const char *key)
    {
        // Looks the button up again on each try, since a rebuild may have replaced it. childAt
        // returns the topmost child at that point, so a button that is covered or not yet laid out
        // does not pass.
        const auto inPlace = [this, key] {
            QPushButton *target = button(key);
            return target && target->isVisible()
                && window->childAt(target->mapTo(window, target->rect().center())) == target;
        };
        // A failed assertion leaves only this helper: no click is sent and the calling test goes
        // on with the failure recorded.
        ASSERT_TRUE(kestrin::testing::waitFor(inPlace, 2000)) << key;
        QTest::mouseClick(button(key), Qt::LeftButton);
    }
    QColor stripBackground() const
    {
        auto *strip = banner->findChild<QWidget *>(QStringLiteral("desktop-update-banner-strip"));
        const QImage image = strip->grab().toImage();
        // Samples near the right edge, where the background shows. The grabbed image is in device
        // pixels, so the 5 pixel inset is scaled: a strip 900 wide at ratio 2 gives an image 1800
        // wide, sampled at x = 1790.
        return image.pixelColor(image.width() - 5 * int(image.devicePixelRatio()), image.height() / 2);
    }
    // The tone's icon as the banner shows it.
    QImage icon() const
    {
        return banner->findChild<QLabel *>(QStringLiteral("desktop-update-banner-icon"))->pixmap().toImage();
    }
    // The release has to be announced before the check runs; the wait then lets the check finish
    // before the state is read.
    void bringToAvailable(UpdateRelease offered)
    {
        announce(offered);
        testing::waitForTask(controller->checkForUpdate());
        ASSERT_EQ(controller->state(), WindowsUpdateState::available);
    }
    // Goes through the available state because the download button exists only there. The
    // installer is served before the click, since the click starts the download.
    void bringToReady(UpdateRelease offered)
    {
        bringToAvailable(offered);
        serveInstaller();
        click(kUpdateDownloadButtonKey);
        ASSERT_TRUE(waitForState(WindowsUpdateState::ready));
    }

    QWidget *window = nullptr;
    UpdateBanner *banner = nullptr;
    int restartClicks = 0;
};

TEST_F(UpdateBannerTest, AbsentWhileIdleAndWhileChecking)
{
    EXPECT_FALSE(banner->isVisible());
    fakes::FakeResponse slow = fakes::FakeResponse::json(Json{{"code", 0}, {"data", Json{{"updateAvailable", false}}}});
    // Keeps the answer back long enough for the test to see the checking state.
    slow.delayMs = 200;
    backend.respond("GET", QString::fromUtf8(kestrin::build::kUpdateRoute), slow);
    auto check = controller->checkForUpdate();
    // Read without waiting: the controller enters this state before the call returns its
    // unfinished task.
    EXPECT_EQ(controller->state(), WindowsUpdateState::checking);
    EXPECT_FALSE(banner->isVisible());
    testing::waitForTask(std::move(check));
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(UpdateBannerTest, OrdinaryReleaseIsOfferedInBlue)
{
    bringToAvailable(release);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(text(), "发现新版本 v2.0.0");
    EXPECT_EQ(buttonTexts(), QStringList{"立即更新"});
    EXPECT_EQ(stripBackground(), QColor("#EFF6FF"));
    // A minimum and not an exact count, so small changes to the icon's outline do not break the
    // test.
    EXPECT_GT(test_support::pixelsNear(icon(), QColor("#245493"), 0, {}, 255), 15);
}

TEST_F(UpdateBannerTest, DownloadShowsTheVersionAndItsProgress)
{
    bringToAvailable(release);
    fakes::FakeResponse slow = fakes::FakeResponse::text({}, 200, "application/octet-stream");
    // Sends 2500 bytes, then pauses before the rest, so the bar stays at 500 long enough to be
    // seen.
    slow.chunks = {installer.left(2500), installer.mid(2500)};
    slow.chunkIntervalMs = 600;
    backend.route("GET", "/files/setup", slow);

    click(kUpdateDownloadButtonKey);
    EXPECT_EQ(controller->state(), WindowsUpdateState::downloading);
    EXPECT_EQ(text(), "正在后台下载 v2.0.0");
    EXPECT_TRUE(buttonTexts().isEmpty());
    auto *progress = banner->findChild<QProgressBar *>(kUpdateBannerProgressKey);
    ASSERT_TRUE(progress->isVisible());
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return progress->value() == 500; }, 3000)) << progress->value();
    EXPECT_TRUE(waitForState(WindowsUpdateState::ready));
    // The bar is hidden and not deleted when the download ends, so the pointer taken earlier still
    // serves.
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(UpdateBannerTest, MandatoryReadyReleaseIsAmberWithBothButtons)
{
    UpdateRelease forced = release;
    forced.forceUpdate = true;
    // Signed again after the flag is changed, because a signature made before would belong to the
    // ordinary release.
    forced = testing::signedRelease(forced);
    bringToAvailable(forced);
    EXPECT_EQ(text(), "必须更新 v2.0.0");
    // Runs the check a second time for the same release; the first was only to read the text shown
    // before the download.
    bringToReady(forced);
    EXPECT_EQ(text(), "新版本已准备好");
    EXPECT_EQ(buttonTexts(), (QStringList{"下次启动时更新", "立即重启更新"}));
    EXPECT_EQ(stripBackground(), QColor("#FFF7E6"));

    click(kUpdateRestartButtonKey);
    EXPECT_EQ(restartClicks, 1);
    // Still possible after the restart click, which only reached the test's counter and left both
    // buttons in place.
    click(kUpdateScheduleButtonKey);
    EXPECT_TRUE(waitForState(WindowsUpdateState::scheduled));
    EXPECT_EQ(text(), "将在下次启动时更新");
    EXPECT_TRUE(buttonTexts().isEmpty());
}

TEST_F(UpdateBannerTest, FailureIsRedWithRetry)
{
    bringToAvailable(release);
    // Kept from before the failure, to compare with the icon shown after it.
    const QImage updateSymbol = icon();
    backend.route("GET", "/files/setup", fakes::FakeResponse::text("busy", 500));
    click(kUpdateDownloadButtonKey);
    ASSERT_TRUE(waitForState(WindowsUpdateState::failed));
    EXPECT_EQ(text(), "更新失败，点击重试");
    EXPECT_EQ(buttonTexts(), QStringList{"重试"});
    EXPECT_EQ(stripBackground(), QColor("#FFF1F0"));
    // The error outline in place of the update symbol, in the failure red.
    EXPECT_GT(test_support::pixelsNear(icon(), QColor("#B42318"), 0, {}, 255), 15);
    // Only the alpha channel is compared, so a mere change of colour would not pass: the shape has
    // to differ.
    EXPECT_NE(icon().convertToFormat(QImage::Format_Alpha8), updateSymbol.convertToFormat(QImage::Format_Alpha8));

    // The failing route has to be replaced before the retry. One click then leads to ready, with
    // no new check by the test.
    serveInstaller();
    click(kUpdateRetryButtonKey);
    EXPECT_TRUE(waitForState(WindowsUpdateState::ready));
}

// The restart handler with the host's desktop channel served by a recording handler.
class RestartHandlerTest : public UpdateBannerTest {
public:
    void SetUp() override
    {
        UpdateBannerTest::SetUp();
        engine = std::make_unique<channel::Engine>(channel::EngineProject{});
        hostChannel = std::make_unique<channel::MethodChannel>(engine->hostMessenger(), kDesktopChannelName);
        hostChannel->setMethodCallHandler([this](const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result) {
            hostCalls << QString::fromStdString(call.method);
            // Each call is answered at once, with no value, so a caller waiting for the host's
            // reply can go on.
            result->success();
        });
        // The integration is a single shared instance, so this binding would outlast the test if
        // TearDown did not undo it.
        DesktopIntegration::instance().bindEngine(engine.get());
    }
    void TearDown() override
    {
        // Answers the host has already sent reach their callers before the host goes away.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Unbinds before the engine is destroyed, as the shared instance was given a plain
        // pointer. The channel goes before the engine whose messenger it uses.
        DesktopIntegration::instance().bindEngine(nullptr);
        hostChannel.reset();
        engine.reset();
        UpdateBannerTest::TearDown();
    }

    // Null while no dialog is open. Tests call it anew each time, because the dialog is destroyed
    // after it has been answered.
    RestartInstallDialog *dialog() const
    {
        return window->findChild<RestartInstallDialog *>(QString::fromLatin1(kRestartInstallDialogKey));
    }
    // The returned task stays unfinished until the dialog is answered or destroyed, so a test has
    // to act on the dialog before it waits for the task.
    QCoro::Task<> confirm() { return confirmRestartAndInstall(banner, controller, [this] { ++disconnects; }); }

    std::unique_ptr<channel::Engine> engine;
    std::unique_ptr<channel::MethodChannel> hostChannel;
    QStringList hostCalls;
    int disconnects = 0;
};

TEST_F(RestartHandlerTest, CancelOrClickOutsideLeavesTheReleaseReady)
{
    bringToReady(release);
    // With an updater in place, its not having run is due to the answer and not to a missing
    // program.
    installFakeUpdater();

    auto first = confirm();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog() && dialog()->isVisible(); }, 2000));
    EXPECT_TRUE(dialog()->findChild<QLabel *>("desktop-restart-install-title")->text() == "重启并安装更新");
    EXPECT_EQ(dialog()->findChild<QLabel *>("desktop-restart-install-text")->text(),
              "客户端将退出并完成安装。请先保存正在编辑但尚未提交的内容。");
    QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5)); // on the dimmed layer
    testing::waitForTask(std::move(first));
    // The first dialog has to be gone before the second opens, or the lookup below could find the
    // old one.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return dialog() == nullptr; }, 2000));

    auto second = confirm();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog() != nullptr; }, 2000));
    QTest::mouseClick(dialog()->findChild<QPushButton *>(kRestartInstallCancelKey), Qt::LeftButton);
    testing::waitForTask(std::move(second));

    EXPECT_EQ(controller->state(), WindowsUpdateState::ready);
    EXPECT_EQ(text(), "新版本已准备好");
    EXPECT_TRUE(hostCalls.isEmpty());
    EXPECT_EQ(disconnects, 0);
    // The fake updater records its arguments in this file, so its absence shows that the updater
    // was not started.
    EXPECT_FALSE(QFile::exists(path("updater-args.txt")));
}

TEST_F(RestartHandlerTest, ConfirmedRestartStartsTheUpdaterThenQuitsTheHost)
{
    bringToReady(release);
    installFakeUpdater();

    auto handler = confirm();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog() != nullptr; }, 2000));
    QTest::mouseClick(dialog()->findChild<QPushButton *>(kRestartInstallConfirmKey), Qt::LeftButton);
    testing::waitForTask(std::move(handler));

    EXPECT_EQ(text(), "正在退出并安装更新…");
    // value(0) gives an empty string when nothing was recorded, so an updater that never ran fails
    // the comparison without an out-of-range access.
    EXPECT_EQ(updaterArgumentsSeen().value(0), "--pid");
    EXPECT_EQ(disconnects, 1);
    // The whole list is compared: "quit" is the only call the host gets, and it comes once.
    EXPECT_EQ(hostCalls, QStringList{"quit"});
}

TEST_F(RestartHandlerTest, MandatoryDialogOnlyClosesByItsButtonAndShowsAFailedHandOver)
{
    UpdateRelease forced = release;
    forced.forceUpdate = true;
    bringToReady(testing::signedRelease(forced));
    // No updater program beside the client.

    auto handler = confirm();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog() != nullptr; }, 2000));
    // A mandatory release offers no way to decline, so the cancel button is not created at all.
    EXPECT_EQ(dialog()->findChild<QPushButton *>(kRestartInstallCancelKey), nullptr);
    QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(dialog(), Qt::Key_Escape);
    // Closing might take effect a little later, so the dialog gets time to disappear before it is
    // checked.
    kestrin::testing::waitToRuleOut(50);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());

    QTest::mouseClick(dialog()->findChild<QPushButton *>(kRestartInstallConfirmKey), Qt::LeftButton);
    testing::waitForTask(std::move(handler));
    EXPECT_EQ(controller->state(), WindowsUpdateState::failed);
    EXPECT_EQ(text(), "独立更新程序不存在");
    EXPECT_TRUE(hostCalls.isEmpty());
    // Disconnecting and quitting depend on the updater having started; when it cannot, the client
    // stays connected and running.
    EXPECT_EQ(disconnects, 0);
}

TEST_F(RestartHandlerTest, ClosingTheWindowAnswersNo)
{
    bringToReady(release);
    installFakeUpdater();
    auto handler = confirm();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog() != nullptr; }, 2000));
    // Destroys the dialog while the handler is still waiting for its answer. The handler has to
    // resume and take this as a refusal, or the wait below would not end.
    delete dialog();
    testing::waitForTask(std::move(handler));
    EXPECT_EQ(controller->state(), WindowsUpdateState::ready);
    EXPECT_TRUE(hostCalls.isEmpty());
}

TEST_F(RestartHandlerTest, FrameBannerStartsItsControllerAndHandsOverOnRestart)
{
    downloadThroughController();
    installFakeUpdater();
    // Drops the requests made by the download above, so the later check covers only what the
    // restarted controller sends.
    backend.clearRequests();
    delete banner;
    UpdateController *restarted = makeController();
    // Turns null when the controller is destroyed, which lets the last line check ownership
    // without touching a deleted object.
    QPointer<UpdateController> owned(restarted);
    banner = createUpdateBanner(restarted, [this] { ++disconnects; }, window);
    // Index 0 puts the banner above the stretch left in the column, where the old one was. Without
    // a place in the layout, click() might not find the button where it looks.
    qobject_cast<QVBoxLayout *>(window->layout())->insertWidget(0, banner);

    // The start step restores the downloaded release without asking the release service.
    ASSERT_TRUE(waitForState(WindowsUpdateState::ready));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(text(), "新版本已准备好");
    EXPECT_TRUE(checkRequests().isEmpty());

    click(kUpdateRestartButtonKey);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dialog() != nullptr; }, 2000));
    QTest::mouseClick(dialog()->findChild<QPushButton *>(kRestartInstallConfirmKey), Qt::LeftButton);
    // The banner starts the handler itself, so there is no task to wait for and the host's call
    // serves as the signal. The disconnect and the new text are expected to be in place by then.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !hostCalls.isEmpty(); }, 5000));
    EXPECT_EQ(hostCalls, QStringList{"quit"});
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(updaterArgumentsSeen().value(0), "--pid");
    EXPECT_EQ(text(), "正在退出并安装更新…");

    // The banner owns its controller: taking the banner down disposes it.
    delete banner;
    // Keeps the fixture's helpers from being left with a pointer to a deleted banner; TearDown
    // needs only the window.
    banner = nullptr;
    EXPECT_TRUE(owned.isNull());
}

} // namespace
} // namespace kestrin::desktop
