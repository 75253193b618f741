// The platform page view on a recording browser: the entry check, the runtime check, the start
// order, the failure texts, the cover across navigations, the close message and the release.
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "modules/web_engine/interface/web_page_protocol.h"
#include "support/eventually.h"
#include "tax_filing_views_support.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace professional_page_view_test {
using namespace tax_filing_views_testing;

// A row is one start of the view: arrange sets up the log before the view exists, calls is what
// the browser must have been asked once the start settles, and callsAfterRelease is the whole log
// after the view is destroyed. An empty arrange leaves the recording browser at its defaults.
struct PageCase
{
    const char *name;
    const char *url;
    const char *ticket;
    std::function<void(BrowserLog &)> arrange;
    QStringList calls;  // after the start settles
    const char *error;  // "" when the page is shown
    QStringList callsAfterRelease;
};

// The order matters, not just the set: the runtime is asked before the engine is initialised, and
// background and popups come before load so that they already hold for the first document.
const QStringList kStarted = {"runtime", "initialize", "background", "popups", "load"};
// This platform address carries blanks, a capital letter and a path; the view has to reduce it to
// the lower-case origin with its port that the started row expects.
const QString kPlatform = QStringLiteral(" https://Fiscora.test/api ");

TEST(ProfessionalPageView, OpensOnlyEntriesOfTheConfiguredPlatform)
{
    // The entry must match the platform in scheme, host and port. Host case is ignored and 443 is
    // implied for https, so FISCORA.test:443 opens while port 8443 does not. The host is compared
    // whole, so one that merely begins with the platform's host is refused. The two rows with http
    // on both sides differ only in production, which refuses plain http. A platform that is empty
    // or lacks a scheme opens nothing.
    const struct
    {
        const char *entry;
        const char *platform;
        bool production;
        bool opens;
    } cases[] = {
        {"https://fiscora.test/entry?x=1", "https://fiscora.test", true, true},
        {"https://FISCORA.test:443/entry", "https://fiscora.test/api", true, true},
        {"http://fiscora.test/entry", "http://fiscora.test", false, true},
        {"http://fiscora.test/entry", "http://fiscora.test", true, false},  // no plain http in a release
        {"https://other.test/entry", "https://fiscora.test", false, false},
        {"https://fiscora.test:8443/entry", "https://fiscora.test", false, false},
        {"http://fiscora.test/entry", "https://fiscora.test", false, false},
        {"https://fiscora.test.other.test/entry", "https://fiscora.test", false, false},
        {"https://fiscora.test/entry", "", false, false},
        {"https://fiscora.test/entry", "fiscora.test", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " on " + c.platform + (c.production ? " (release)" : ""));
        EXPECT_EQ(checkedEntryUrl(QString::fromUtf8(c.entry), QString::fromUtf8(c.platform), c.production).has_value(), c.opens);
    }
}

TEST(ProfessionalPageView, StartsChecksAndReleasesAsItsStateSays)
{
    const PageCase cases[] = {
        {"ftp entry", "ftp://fiscora.test/entry", "t", {}, {}, "Fiscora 专业页面入口无效，请重新获取入口。", {}},
        {"no host", "https:///entry", "t", {}, {}, "Fiscora 专业页面入口无效，请重新获取入口。", {}},
        {"relative", "/entry", "t", {}, {}, "Fiscora 专业页面入口无效，请重新获取入口。", {}},
        {"blank ticket", "https://fiscora.test/entry", "  ", {}, {}, "Fiscora 专业页面入口无效，请重新获取入口。", {}},
        {"other origin", "https://fiscora.test.evil.test/entry", "t", {}, {}, "Fiscora 专业页面入口无效，请重新获取入口。", {}},
        {"no runtime", "https://fiscora.test/entry", "t", [](BrowserLog &log) { log.runtime = QStringLiteral(" "); }, {"runtime"},
         "当前电脑未安装 Microsoft Edge WebView2 Runtime，暂时无法在客户端内打开专业申报表。", {"runtime"}},
        {"engine error", "https://fiscora.test/entry", "t", [](BrowserLog &log) { log.initializeError = QStringLiteral("GPU 不可用"); },
         {"runtime", "initialize"}, "Fiscora 专业页面初始化失败：GPU 不可用", {"runtime", "initialize", "dispose"}},
        {"blank engine error", "https://fiscora.test/entry", "t", [](BrowserLog &log) { log.initializeError = QStringLiteral(""); },
         {"runtime", "initialize"}, "Fiscora 专业页面初始化失败，请重试。", {"runtime", "initialize", "dispose"}},
        {"other error", "https://fiscora.test/entry", "t", [](BrowserLog &log) { log.initializeFailsOtherwise = true; },
         {"runtime", "initialize"}, "Fiscora 专业页面暂时无法打开，请稍后重试。", {"runtime", "initialize", "dispose"}},
        {"started", "https://fiscora.test/entry", " t ", {}, kStarted, "", kStarted + QStringList{"dispose"}},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared so that it outlives the view: the calls made during the release are
        // read from it after the view is gone.
        auto log = std::make_shared<BrowserLog>();
        if (c.arrange)
            c.arrange(*log);
        auto view = std::make_unique<ProfessionalPageView>(
            ProfessionalPageInputs{QString::fromUtf8(c.url), QString::fromUtf8(c.ticket), {}, {}, QStringLiteral("专业申报表"), kPlatform},
            std::make_shared<RecordingBrowser>(log));
        view->resize(600, 400);
        view->show();
        // A start settles either with an error or with load, so waiting for whichever comes lets
        // one loop serve the failing and the succeeding rows.
        EVENTUALLY_TRUE(view->errorText() || log->calls.contains("load"), 2000);
        // The five invalid entries expect no calls at all: address and ticket are checked before
        // the browser is asked anything.
        EXPECT_EQ(log->calls, c.calls);
        EXPECT_EQ(view->errorText().value_or(QString()), QString::fromUtf8(c.error));
        if (view->errorText()) {
            EXPECT_TRUE(view->findChild<QWidget *>("desktop-tax-filing-page-failure")->isVisible());
            EXPECT_EQ(view->findChild<QLabel *>("desktop-tax-filing-page-failure-text")->text(), QString::fromUtf8(c.error));
        } else {
            EXPECT_TRUE(log->lastHtml.contains("value=\"t\""));  // the trimmed ticket
            EXPECT_EQ(log->background, QColor(Qt::white));
            EXPECT_EQ(log->origin, "https://fiscora.test:443");
        }
        view.reset();
        // Queued work gets a turn here, so that a call the release makes late is in the log before
        // it is compared.
        QApplication::processEvents();
        // Dispose is expected from the point where initialize was called, even when it failed.
        // Rows that stopped earlier, at the entry or the runtime check, expect no further call.
        EXPECT_EQ(log->calls, c.callsAfterRelease);
    }
}

TEST(ProfessionalPageView, DisposedBeforeTheRuntimeAnswersReleasesNothing)
{
    auto log = std::make_shared<BrowserLog>();
    log->runtimeDelayMs = 80;
    auto view = std::make_unique<ProfessionalPageView>(
        ProfessionalPageInputs{QStringLiteral("https://fiscora.test/entry"), QStringLiteral("t"), {}, {}, QStringLiteral("专业申报表"), kPlatform},
        std::make_shared<RecordingBrowser>(log));
    view.reset();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (log->calls) == (QStringList{"runtime"}); }));
    // The wait is longer than the 80 ms delay of the runtime answer, so the answer comes after the
    // view is gone. A start that carried on would add initialize to the log, and as nothing was
    // initialised there is no dispose either.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(log->calls, QStringList{"runtime"});
}

TEST(ProfessionalPageView, TheCoverFollowsNavigationsAndMessagesCloseThePage)
{
    auto log = std::make_shared<BrowserLog>();
    auto browser = std::make_shared<RecordingBrowser>(log);
    int closes = 0;
    int retries = 0;
    ProfessionalPageView view(ProfessionalPageInputs{QStringLiteral("https://fiscora.test/entry"), QStringLiteral("t"), [&retries] { ++retries; },
                                                     [&closes] { ++closes; }, QStringLiteral("税局提示处理"), kPlatform},
                              browser);
    view.resize(600, 400);
    view.show();
    // Being ready does not lift the cover: it is still up below and goes only when the browser
    // reports that loading has ended.
    EVENTUALLY_TRUE(view.ready(), 2000);
    auto *cover = view.findChild<QWidget *>("desktop-tax-filing-page-cover");
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(view.findChild<QLabel *>("desktop-tax-filing-page-cover-text")->text(), "正在安全进入 Fiscora 税局提示处理…");
    // The browser's view may be a native window that no sibling covers: it hides under the cover.
    auto *page = view.findChild<QWidget *>("recording-browser-view");
    EXPECT_FALSE(page->isVisible());
    Q_EMIT browser->loadingChanged(false);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(page->isVisible());
    Q_EMIT browser->loadingChanged(true);  // a navigation inside the page
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(page->isVisible());

    Q_EMIT browser->messageReceived(QStringLiteral("something else"));
    Q_EMIT browser->messageReceived(QVariantMap{{"type", "other"}});
    EXPECT_EQ(closes, 0);
    Q_EMIT browser->messageReceived(QVariantMap{{"type", "fiscora-professional-editor-close"}});
    EXPECT_EQ(closes, 1);

    // The failure arrives while the navigation begun above is still loading and no
    // loadingChanged(false) follows, so the view itself must end the loading state.
    Q_EMIT browser->loadFailed();
    EXPECT_EQ(view.errorText(), "Fiscora 专业页面加载失败，请检查网络和报税服务后重试。");
    EXPECT_FALSE(view.pageLoading());
    // The view hands the retry to its owner's callback, here a counter, and one click must call it
    // exactly once.
    QTest::mouseClick(view.findChild<QPushButton *>("desktop-tax-filing-page-refetch"), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

TEST(ProfessionalPageView, AnEngineThatStopsLeavesTheRetryPage)
{
    auto log = std::make_shared<BrowserLog>();
    auto browser = std::make_shared<RecordingBrowser>(log);
    int retries = 0;
    ProfessionalPageView view(ProfessionalPageInputs{QStringLiteral("https://fiscora.test/entry"), QStringLiteral("t"), [&retries] { ++retries; },
                                                     {}, QStringLiteral("专业申报表"), kPlatform},
                              browser);
    view.resize(600, 400);
    view.show();
    EVENTUALLY_TRUE(view.ready(), 2000);
    // Loading ends first, so the stop hits a page already on show rather than a start in progress.
    // Its text is the general one, not that of a failed load.
    Q_EMIT browser->loadingChanged(false);
    Q_EMIT browser->stopped();
    EXPECT_EQ(view.errorText(), "Fiscora 专业页面暂时无法打开，请稍后重试。");
    EXPECT_TRUE(view.findChild<QWidget *>("desktop-tax-filing-page-failure")->isVisible());
    QTest::mouseClick(view.findChild<QPushButton *>("desktop-tax-filing-page-refetch"), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

}  // namespace professional_page_view_test
