// The program starts without OpenGL: no GL driver, software rasteriser or LLVM is mapped into the
// process, nor the PDF engine (loaded by the first PDF preview), the QR encoder or the positioning
// engine (loaded by the first QR symbol and position request), neither in the real program at its
// login page nor signed in on the fake backend after every section and every finance tab (the tax
// filing page included) has been shown once. Nor is OpenSSL at the login page: the messaging cipher
// and the update signature load it with their first use. Run on a real X server, where a GL
// context would load the desktop's Mesa drivers.
#include "app/frame/frame_test_support.h"

#include "app/finance/spending/views/finance_centre.h"
#include "support/eventually.h"
#include "support/mapped_libraries.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace no_gl_at_start_test {

using namespace kestrin::frame::shell_testing;
using kestrin::testing::glLibrariesMapped;

bool maps(qint64 pid, const char *library)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(library);
}

TEST(NoGlAtStart, TheProgramReachesItsLoginPageWithoutAGlLibrary)
{
    const QString program = QDir(qEnvironmentVariable("KESTRIN_TEST_BIN_DIR", QCoreApplication::applicationDirPath()))
                                .filePath(QStringLiteral("Kestrin"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess kestrin;
    kestrin.setProcessEnvironment(environment);
    kestrin.setProcessChannelMode(QProcess::ForwardedChannels);
    kestrin.start(program, {});
    ASSERT_TRUE(kestrin.waitForStarted(kestrin::testing::kWaitCeilingMs));
    // The application library loads once the window system and the toolkit are up: what start-up
    // draws with is mapped by then.
    EVENTUALLY_TRUE(maps(kestrin.processId(), "libapp.so"), 30000);
    EXPECT_EQ(glLibrariesMapped(QString::number(kestrin.processId())), QStringList());
    EXPECT_FALSE(maps(kestrin.processId(), "libQt6Pdf")) << "the PDF engine is mapped at start";
    EXPECT_FALSE(maps(kestrin.processId(), "libqrencode")) << "the QR encoder is mapped at start";
    EXPECT_FALSE(maps(kestrin.processId(), "libQt6Positioning")) << "the positioning engine is mapped at start";
    EXPECT_FALSE(maps(kestrin.processId(), "libcrypto")) << "OpenSSL is mapped at start";
    kestrin.terminate();
    ASSERT_TRUE(kestrin.waitForFinished(kestrin::testing::kWaitCeilingMs));
}

TEST(NoGlAtStart, SignedInAfterEverySectionAndFinanceTab)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    RunningApp app;
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    EXPECT_EQ(glLibrariesMapped(QStringLiteral("self")), QStringList()) << "signed in";

    using kestrin::ui::AppShellTab;
    for (const AppShellTab tab : {AppShellTab::workbench, AppShellTab::message, AppShellTab::business, AppShellTab::approval,
                                  AppShellTab::mine, AppShellTab::finance}) {
        app.shell()->switchAppSection(tab);
        EVENTUALLY_EQ(app.shell()->displayedSection(), tab, 5000);
        QTest::qWait(200);  // let the section draw and start its loads
    }
    auto *centre = app.find<kestrin::finance::FinanceCentre>(QStringLiteral("desktop-finance-frame"));
    ASSERT_NE(centre, nullptr);
    for (int index = 0; index < kestrin::finance::FinanceCentre::kTabCount; ++index) {
        centre->selectFinanceTab(index);
        EVENTUALLY_TRUE(centre->tabContent(index) != nullptr && centre->tabContent(index)->isVisible(), 5000);
        QTest::qWait(200);  // let the tab draw and start its loads
    }
    EXPECT_EQ(glLibrariesMapped(QStringLiteral("self")), QStringList()) << "after every section and finance tab";
    EXPECT_FALSE(maps(QCoreApplication::applicationPid(), "libQt6Pdf")) << "no PDF was shown, yet its engine is mapped";
}

}  // namespace no_gl_at_start_test
