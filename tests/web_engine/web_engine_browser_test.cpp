// The tax filing pages' browser on the real engine, against a fake platform: the entry document
// posts the ticket, the platform's page closes the view by object, text or JSON text, a sub-frame
// cannot, window.open opens nothing, nothing leaves the platform's origin (a redirect neither),
// permissions and downloads are refused and nothing reaches the disk, the engine runs in the page
// program (never in this process), and an engine that dies leaves the retry page.
#include "real_engine.h"
#include "support/mapped_libraries.h"

#include <csignal>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace web_engine_browser_test {

using namespace kestrin::finance::tax_filing;
using namespace kestrin::testing;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

TEST_F(RealEngine, TheEntryPostsTheTicketAndThePageClosesTheView)
{
    const struct
    {
        const char *name;
        const char *script;
    } cases[] = {
        {"object", "window.chrome.webview.postMessage({type: 'fiscora-professional-editor-close'});"},
        {"text", "window.chrome.webview.postMessage('fiscora-professional-editor-close');"},
        {"json text", "window.chrome.webview.postMessage(JSON.stringify({type: 'fiscora-professional-editor-close'}));"},
    };
    int expectedCloses = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pageScript = c.script;
        const QString ticket = QStringLiteral("tk&%1").arg(expectedCloses);
        open(ticket);
        ++expectedCloses;
        EVENTUALLY_EQ(closes, expectedCloses, kEngineMs);
        ASSERT_FALSE(view->errorText()) << view->errorText()->toStdString();
        const FakeRequest post = server.requestsTo(QStringLiteral("/entry")).constLast();
        EXPECT_EQ(QUrlQuery(QString::fromUtf8(post.body)).queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded), ticket);
        // The engine draws in the page program: this process holds no GL library nor the engine.
        EXPECT_EQ(kestrin::testing::glLibrariesMapped(QStringLiteral("self")), QStringList());
        view.reset();
    }
}

TEST_F(RealEngine, ASubFrameCannotCloseAndWindowOpenOpensNothing)
{
    pageScript = "var opened = window.open('/popup'); fetch('/opened-' + (opened === null));"
                 "var frame = document.createElement('iframe'); frame.src = '/frame'; document.body.appendChild(frame);"
                 "window.chrome.webview.postMessage('hello');";
    open(QStringLiteral("tk"));
    EVENTUALLY_EQ(requestsTo("/frame-ran"), 1, kEngineMs);
    EVENTUALLY_EQ(requestsTo("/opened-true"), 1, kEngineMs);
    kestrin::testing::waitToRuleOut(500);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(requestsTo("/popup"), 0);
    EXPECT_FALSE(view->pageLoading());
    EXPECT_FALSE(view->errorText());
}

TEST_F(RealEngine, NothingLeavesThePlatformsOrigin)
{
    FakeHttpServer other;
    other.listen();
    other.route("GET", QStringLiteral("*"), FakeResponse::text("<!doctype html><p>elsewhere</p>", 200, "text/html"));
    other.route("POST", QStringLiteral("*"), FakeResponse::text("<!doctype html><p>elsewhere</p>", 200, "text/html"));
    // Once the platform's own next page has loaded, it closes the view through the bridge.
    server.route("GET", QStringLiteral("/next"), FakeResponse::text(
        "<!doctype html><html><body><script>window.chrome.webview.postMessage('fiscora-professional-editor-close');"
        "</script></body></html>", 200, "text/html; charset=utf-8"));
    const QByteArray elsewhere = other.baseUrl().toString().toUtf8();
    pageScript = "var other = '" + elsewhere + "';"
                 "var link = document.createElement('a'); link.href = other + '/link'; document.body.appendChild(link); link.click();"
                 "var frame = document.createElement('iframe'); frame.src = other + '/frame'; document.body.appendChild(frame);"
                 "setTimeout(function () { location.href = other + '/assigned'; }, 100);"
                 "setTimeout(function () { var form = document.createElement('form'); form.method = 'post';"
                 "  form.action = other + '/form'; document.body.appendChild(form); form.submit(); }, 200);"
                 "setTimeout(function () { fetch('/still-here').then(function () { location.href = '/next'; }); }, 400);";
    open(QStringLiteral("tk"));
    EVENTUALLY_EQ(closes, 1, kEngineMs);
    EXPECT_EQ(requestsTo("/still-here"), 1);
    EXPECT_TRUE(other.requests().isEmpty()) << other.requests().constFirst().path.toStdString();
    EXPECT_FALSE(view->errorText());
}

TEST_F(RealEngine, APlatformRedirectToAnotherOriginIsRefused)
{
    FakeHttpServer other;
    other.listen();
    other.route("GET", QStringLiteral("*"), FakeResponse::text("<!doctype html><p>elsewhere</p>", 200, "text/html"));
    server.route("GET", QStringLiteral("/jump"),
                 FakeResponse::text("", 302).withHeader("Location", other.baseUrl().toString().toUtf8() + "/landed"));
    // A sub-frame and the page itself each follow the platform's redirect.
    pageScript = "var frame = document.createElement('iframe'); frame.src = '/jump'; document.body.appendChild(frame);"
                 "setTimeout(function () { location.href = '/jump'; }, 300);";
    open(QStringLiteral("tk"));
    EVENTUALLY_EQ(requestsTo("/jump"), 2, kEngineMs);
    kestrin::testing::waitToRuleOut(500);  // what a followed redirect would need to reach the other server
    EXPECT_TRUE(other.requests().isEmpty()) << other.requests().constFirst().path.toStdString();
}

// The platform's page asks for what the profile refuses: notifications, the microphone and the
// location are denied, a download is cancelled, and its cookies, storage and cache stay in memory:
// once the page has closed, nothing of it is on disk.
TEST_F(RealEngine, ThePageGetsNoPermissionNoDownloadAndLeavesNothingOnDisk)
{
    QTemporaryDir home;
    auto options = testPageProgramOptions();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        options.engineEnvironment.append({QString::fromLatin1(name), home.filePath(QString::fromLatin1(name))});
    server.route("GET", QStringLiteral("/report.pdf"),
                 FakeResponse::text("%PDF-1.4", 200, "application/pdf").withHeader("Content-Disposition", "attachment; filename=report.pdf"));
    server.route("GET", QStringLiteral("/style.css"),
                 FakeResponse::text("p { color: #333; }", 200, "text/css").withHeader("Cache-Control", "max-age=86400"));
    pageScript = "document.cookie = 'kept=1; max-age=86400';"
                 "localStorage.setItem('kept', '1'); indexedDB.open('kept');"
                 "var style = document.createElement('link'); style.rel = 'stylesheet'; style.href = '/style.css';"
                 "document.head.appendChild(style);"
                 "Notification.requestPermission().then(function (p) { fetch('/notifications-' + p); });"
                 "navigator.mediaDevices.getUserMedia({audio: true}).then(function () { fetch('/microphone-granted'); },"
                 "  function () { fetch('/microphone-refused'); });"
                 "navigator.geolocation.getCurrentPosition(function () { fetch('/location-granted'); },"
                 "  function () { fetch('/location-refused'); });"
                 "var link = document.createElement('a'); link.href = '/report.pdf'; link.download = 'report.pdf';"
                 "document.body.appendChild(link); link.click();";
    open(QStringLiteral("tk"), options);
    EVENTUALLY_EQ(requestsTo("/notifications-denied"), 1, kEngineMs);
    EVENTUALLY_EQ(requestsTo("/microphone-refused"), 1, kEngineMs);
    EVENTUALLY_EQ(requestsTo("/location-refused"), 1, kEngineMs);
    EVENTUALLY_EQ(requestsTo("/report.pdf"), 1, kEngineMs);
    EVENTUALLY_EQ(requestsTo("/style.css"), 1, kEngineMs);
    EXPECT_EQ(requestsTo("/notifications-granted") + requestsTo("/microphone-granted") + requestsTo("/location-granted"), 0);
    EXPECT_FALSE(view->errorText());

    PageProcesses processes;
    EVENTUALLY_TRUE((processes = pageProcesses()).program > 0, kEngineMs);
    view.reset();
    EVENTUALLY_TRUE(allEnded(processes), kEngineMs);
    // The GL stack's shader caches (Qt's and Mesa's) hold compiled shaders only.
    const QRegularExpression shaderCache(QStringLiteral("^/XDG_CACHE_HOME/(qtshadercache|mesa_shader_cache)"));
    QStringList written;
    for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next().mid(home.path().size());
        if (!shaderCache.match(path).hasMatch())
            written.append(path);
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
}

TEST_F(RealEngine, AnEngineThatDiesLeavesTheRetryPage)
{
    const struct
    {
        const char *name;
        bool renderer;  // the engine's processes, else the page program itself
    } cases[] = {{"renderer", true}, {"page program", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("tk"));
        EVENTUALLY_TRUE(view->ready() && !view->pageLoading() && requestsTo("/entry") > 0, kEngineMs);
        PageProcesses processes;
        EVENTUALLY_TRUE((processes = pageProcesses()).program > 0 && (!c.renderer || !processes.engine.isEmpty()), kEngineMs);
        if (c.renderer) {
            for (const pid_t process : processes.engine)
                ::kill(process, SIGKILL);
        } else {
            ::kill(processes.program, SIGKILL);
        }
        EVENTUALLY_TRUE(view->errorText().has_value(), kEngineMs);
        EXPECT_EQ(*view->errorText(), QStringLiteral("Fiscora 专业页面暂时无法打开，请稍后重试。"));
        EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("desktop-tax-filing-page-refetch"))->isVisible());
        view.reset();
        // Nothing is left behind, and not by the client's kill: the test's grace outlasts the wait.
        EVENTUALLY_TRUE(allEnded(processes), kEngineMs);
    }
}

// A program that starts like the page program, then hangs: it answers ready and nothing more.
TEST_F(RealEngine, AProgramThatAnswersNothingAfterItsReadyEndsWithTheStartFailure)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QString program = dir.filePath(QStringLiteral("hanging_page"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\n" + R"(echo '{"event":"ready","version":"120"}')" + "\nexec sleep 600\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    auto options = testPageProgramOptions();
    options.startTimeout = std::chrono::seconds(2);
    open(QStringLiteral("tk"), options, program);
    EVENTUALLY_TRUE(view->errorText().has_value(), kEngineMs);
    EXPECT_EQ(*view->errorText(), QStringLiteral("Fiscora 专业页面初始化失败：浏览器组件启动超时"));
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("desktop-tax-filing-page-refetch"))->isVisible());
    // Ended by the client while the view stays: the test's grace would keep it for minutes.
    pid_t hanging = 0;
    ASSERT_TRUE(waitFor([&] {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) && (hanging = pid_t(file.readAll().trimmed().toInt())) > 0;
    }));
    EVENTUALLY_TRUE(::kill(hanging, 0) != 0, kEngineMs);
}

}  // namespace web_engine_browser_test
