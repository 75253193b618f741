// The tax filing pages' browser on the real engine, against a fake platform: the entry document
// posts the ticket, the platform's page closes the view by object, text or JSON text, a sub-frame
// cannot, and window.open opens nothing.
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"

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

constexpr int kEngineMs = 10000;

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
                                   QStringLiteral("专业申报表")},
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
    QTest::qWait(500);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(requestsTo("/popup"), 0);
    EXPECT_FALSE(view->pageLoading());
    EXPECT_FALSE(view->errorText());
}

}  // namespace web_engine_browser_test
