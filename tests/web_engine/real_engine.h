// A platform page on the real engine against a fake platform: the entry answers a page that runs
// pageScript, and the page's close message counts in closes.
#pragma once

#include "app/finance/tax_filing/views/professional_page_view.h"
#include "fakes/fake_http_server.h"
#include "page_processes.h"
#include "support/eventually.h"
#include "support/page_engine_options.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrin::testing {

using finance::tax_filing::createPageProgramBrowser;
using finance::tax_filing::PageProgramOptions;
using finance::tax_filing::platformPageProgram;
using finance::tax_filing::ProfessionalPageInputs;
using finance::tax_filing::ProfessionalPageView;
using fakes::FakeHttpServer;
using fakes::FakeRequest;
using fakes::FakeResponse;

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

    // program: the page program, or a stand-in for it.
    void open(const QString &ticket, PageProgramOptions options = testPageProgramOptions(), const QString &program = platformPageProgram())
    {
        view = std::make_unique<ProfessionalPageView>(
            ProfessionalPageInputs{server.baseUrl().toString() + QStringLiteral("/entry"), ticket, {}, [this] { ++closes; },
                                   QStringLiteral("专业申报表"), server.baseUrl().toString()},
            createPageProgramBrowser(program, std::move(options)));
        view->resize(800, 600);
        view->show();
    }

    int requestsTo(const char *path) const { return int(server.requestsTo(QString::fromLatin1(path)).size()); }
};

}  // namespace kestrin::testing
