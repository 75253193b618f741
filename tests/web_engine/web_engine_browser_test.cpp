// The tax filing pages' browser on the real engine, against a fake platform: the entry document
// posts the ticket, the platform's page closes the view by object, text or JSON text, a sub-frame
// cannot, window.open opens nothing, nothing leaves the platform's origin, the engine runs in the
// page program (never in this process), and an engine that dies leaves the retry page.
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"
#include "support/mapped_libraries.h"

#include <QDir>
#include <QFile>
#include <csignal>

#include <QApplication>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <unistd.h>

namespace web_engine_browser_test {

using namespace kestrin::finance::tax_filing;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

// The engine's sandbox cannot start for root; only this program turns it off, and only then. The
// X server of the test has no GPU: the engine draws in software.
const bool kEngineSetUp = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
}();

// A cold engine start under the sanitizers on a loaded machine can take tens of seconds.
constexpr int kEngineMs = 90000;

class RealEngine : public ::testing::Test
{
protected:
    FakeHttpServer server;
    QByteArray pageScript;  // what the platform's page runs once it has loaded
    int closes = 0;
    std::unique_ptr<ProfessionalPageView> view;

    RealEngine()
    {
        server.listen();
        server.route("GET", QStringLiteral("*"), FakeResponse::text("ok"));  // first: the latest route wins
        server.route("POST", QStringLiteral("/entry"), [this](const FakeRequest &) {
            return FakeResponse::text("<!doctype html><html><body><p>Fiscora</p><script>" + pageScript + "</script></body></html>", 200,
                                      "text/html; charset=utf-8");
        });
        server.route("GET", QStringLiteral("/frame"), FakeResponse::text(
            "<!doctype html><html><body><script>"
            "try { window.chrome.webview.postMessage('fiscora-professional-editor-close'); } catch (e) {}"
            "fetch('/frame-ran');</script></body></html>", 200, "text/html; charset=utf-8"));
    }

    void open(const QString &ticket)
    {
        view = std::make_unique<ProfessionalPageView>(
            ProfessionalPageInputs{server.baseUrl().toString() + QStringLiteral("/entry"), ticket, {}, [this] { ++closes; },
                                   QStringLiteral("专业申报表"), server.baseUrl().toString()},
            createPlatformBrowser());
        view->resize(800, 600);
        view->show();
    }

    int requestsTo(const char *path) const { return int(server.requestsTo(QString::fromLatin1(path)).size()); }
};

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

// The page program's pid and those of the engine's processes under it (renderers, zygotes).
struct PageProcesses
{
    pid_t program = 0;
    QList<pid_t> engine;
};

PageProcesses pageProcesses()
{
    PageProcesses found;
    QMap<pid_t, pid_t> parents;
    QMap<pid_t, QByteArray> commands;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!status.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = status.readAll();
        parents[pid] = pid_t(stat.mid(stat.lastIndexOf(')') + 4).split(' ').first().toInt());
        commands[pid] = command.readAll().replace('\0', ' ');
    }
    for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
        if (parents.value(it.key()) == getpid() && it.value().contains("kestrin_web_page"))
            found.program = it.key();
    }
    for (auto it = commands.cbegin(); it != commands.cend(); ++it) {
        for (pid_t ancestor = parents.value(it.key()); ancestor > 1; ancestor = parents.value(ancestor)) {
            if (ancestor == found.program && it.value().contains("QtWebEngineProcess")) {
                found.engine.append(it.key());
                break;
            }
        }
    }
    return found;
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
        EVENTUALLY_TRUE(pageProcesses().program == 0, kEngineMs);  // no program is left behind
    }
}

}  // namespace web_engine_browser_test
