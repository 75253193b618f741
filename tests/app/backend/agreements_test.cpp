// The agreements: HTML turned into plain text, and the agreement page's loading, error and reload.
#include "app/backend/agreements/agreement_page.h"
#include "app/backend/agreements/html_to_plain_text.h"

#include "app/ui/theme/theme_colors.h"
#include "login_test_support.h"
#include "support/pixel_checks.h"

#include <QAccessible>
#include <QPushButton>
#include <QTextEdit>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;

namespace {

// Each row runs through htmlToPlainText and must match exactly. The input HTML is appended to a
// failure, so a broken row can be told from its neighbours.
TEST(HtmlToPlainTextTest, Table)
{
    struct Case {
        const char *html;
        const char *text;
    };
    // The rows also pin the order of steps. Escaped angle brackets come out as literal ones, so
    // tags must go before entities are decoded. An escaped ampersand followed by "nbsp;" stays as
    // the entity's text, so a decoded ampersand must not be decoded again. Five line feeds shrink
    // to two, a div ends with one and an h2 with two, and the break after the last h3 is trimmed
    // away.
    const Case cases[] = {
        {"<p>Hello</p><p>World</p>", "Hello\n\nWorld"},
        {"<P>Hello</P><P>World</P>", "HelloWorld"},  // the upper-case closing tag is an ordinary tag
        {"a<br>b<BR/>c", "a\nb\nc"},
        {"&amp;nbsp;", "&nbsp;"},
        {"&amp;lt;", "&lt;"},
        {"&lt;b&gt; &quot;x&quot; &#39;y&#39; a&nbsp;b", "<b> \"x\" 'y' a b"},
        {"a\n\n\n\n\nb", "a\n\nb"},
        {"<style>p { color: red; }\n</style><h1 class=\"t\">标题</h1>正文", "标题\n\n正文"},
        {"<STYLE>x</STYLE>y", "y"},
        {"<div><span>一</span></div><h2>二</h2><h3>三</h3>", "一\n二\n\n三"},
        {"  <p>  padded  </p>  ", "padded"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(htmlToPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

// The backend is declared before the store, so it is built first and destroyed last.
class AgreementPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { applyAppTheme(); }

    // The store is logged in against the fake server before each test. This gives weight to the
    // check for a missing Authorization header: the page leaves the header out although a session
    // exists.
    void SetUp() override { store->applyLoginResult(loginData(), QStringLiteral("zhangsan"), backend.baseUrl()); }

    // Finds the text view by object name. The name must match the page's own, because findChild
    // returns null when nothing matches.
    QString shownText(const AgreementPage &page)
    {
        return page.findChild<QTextEdit *>(QStringLiteral("desktop-agreement-content"))->toPlainText();
    }

    FakeBackend backend;
    std::shared_ptr<SessionStore> store = newStore();
};

TEST_F(AgreementPageTest, LoadsTheTypeWithoutTokenAndShowsPlainText)
{
    // The reply is registered before the page is built, because construction alone starts the
    // load; the tests that don't show the page rely on this too.
    backend.envelope("GET", QStringLiteral("/agreement"),
                     Json::parse(R"({"title":"隐私政策","content":"<p>第一条</p><p>第二条</p>"})"));
    AgreementPage page(QStringLiteral("privacy"), store);
    page.resize(800, 600);
    page.show();
    // Nothing has waited for the reply yet, so the loading state and its placeholder title can
    // still be seen here.
    EXPECT_TRUE(page.loading());
    EXPECT_EQ(labelText(&page, QStringLiteral("desktop-agreement-title")), "加载中...");
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 5000));
    EXPECT_EQ(labelText(&page, QStringLiteral("desktop-agreement-title")), "隐私政策");
    EXPECT_EQ(shownText(page), "第一条\n\n第二条");
    const auto calls = backend.requestsTo(QStringLiteral("/agreement"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].query.queryItemValue(QStringLiteral("type")), "privacy");
    EXPECT_TRUE(calls[0].header("Authorization").isEmpty());
}

// A missing title is not an error: it becomes an empty string and the content is still shown.
TEST_F(AgreementPageTest, MissingTitleLoadsAsEmpty)
{
    backend.envelope("GET", QStringLiteral("/agreement"), Json::parse(R"({"content":"正文"})"));
    AgreementPage page(QStringLiteral("service"), store);
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 5000));
    EXPECT_EQ(page.title(), "");
    EXPECT_TRUE(page.errorText().isEmpty());
    EXPECT_EQ(shownText(page), "正文");
}

TEST_F(AgreementPageTest, ReplyWithoutDataShowsTheErrorViewAndReloadRecovers)
{
    // The code says success but there is no data member, and the page must treat that as a failed
    // load.
    backend.respond("GET", QStringLiteral("/agreement"), FakeResponse::json(Json::parse(R"({"code":0,"msg":"ok"})")));
    AgreementPage page(QStringLiteral("service"), store);
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 5000));
    EXPECT_EQ(page.title(), "加载失败");
    // isVisible is true only when the parents are shown as well, which is why this test calls
    // show.
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("desktop-agreement-error"))->isVisible());
    EXPECT_TRUE(labelText(&page, QStringLiteral("desktop-agreement-error-text")).contains(QStringLiteral("接口返回格式不正确")));
    const QImage icon = page.findChild<QWidget *>(QStringLiteral("desktop-agreement-error-icon"))->grab().toImage();
    EXPECT_GT(kestrin::test_support::pixelsNear(icon, QColor::fromRgb(kestrin::ui::colors::kError), 24), 60);

    // The good reply must be in place before the click, since the click starts the second load at
    // once.
    backend.envelope("GET", QStringLiteral("/agreement"), Json::parse(R"({"title":"用户服务协议","content":"条款"})"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-agreement-reload")), Qt::LeftButton);
    EXPECT_TRUE(page.loading());
    ASSERT_TRUE(kestrin::testing::waitFor([&page] { return !page.loading(); }, 5000));
    EXPECT_EQ(page.title(), "用户服务协议");
    EXPECT_TRUE(page.errorText().isEmpty());
    // One request for the failed load and one for the reload; the failure itself caused no repeat.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/agreement")).size(), 2);
}

TEST_F(AgreementPageTest, CloseButtonAsksToClose)
{
    backend.envelope("GET", QStringLiteral("/agreement"), Json::parse(R"({"title":"t","content":"c"})"));
    AgreementPage page(QStringLiteral("service"), store);
    // The page only emits a signal when its button is clicked, so the spy has to be connected
    // before the click.
    QSignalSpy closing(&page, &AgreementPage::closeRequested);
    auto *close = page.findChild<QWidget *>(QStringLiteral("desktop-agreement-close"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name), "关闭");
    EXPECT_GT(kestrin::test_support::pixelsNear(close->grab().toImage(),
                                                QColor::fromRgb(kestrin::ui::colors::kTextPrimary), 24),
              20);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closing.count(), 1);
    // Closed before the reply: the late reply changes nothing and does not crash.
}

}  // namespace
