// Server addresses: normalising, the current base URL and resource addresses.
#include "app/backend/api_client.h"
#include "app/backend/api_url.h"
#include "app/backend/app_errors.h"

#include <gtest/gtest.h>

using namespace kestrin::backend;

namespace {

struct CurrentBaseUrlScope
{
    explicit CurrentBaseUrlScope(const QString &url) { rememberCurrentBaseUrl(url); }
    ~CurrentBaseUrlScope() { rememberCurrentBaseUrl(QString()); }
};

} // namespace

TEST(ApiUrl, NormalizesTypedAddressesInThisBuild)
{
    ASSERT_FALSE(isProductionBuild());  // the test build is "dev"
    EXPECT_EQ(normalizeServerUrl(QStringLiteral("   ")), QStringLiteral("http://127.0.0.1:8808/harbor"));
    EXPECT_EQ(normalizeServerUrl(QStringLiteral(" https://oa.example.com/harbor ")), QStringLiteral("https://oa.example.com/harbor"));
    EXPECT_THROW(normalizeServerUrl(QStringLiteral("http://exa mple.com:99999/")), StateError);
    EXPECT_FALSE(defaultServerUrl().isEmpty());
}

TEST(ApiUrl, BlankAddressMeansTheEnvironmentsServer)
{
    const AppEnvironment production{true, QStringLiteral(" https://oa.example.com/harbor ")};
    EXPECT_EQ(normalizeServerUrl(QStringLiteral("  "), production), QStringLiteral("https://oa.example.com/harbor"));
    EXPECT_EQ(normalizeServerUrl(QStringLiteral(" http://10.0.0.8:8808/harbor "), production),
              QStringLiteral("http://10.0.0.8:8808/harbor"));
    const AppEnvironment development{false, QStringLiteral("https://oa.example.com/harbor")};
    EXPECT_EQ(normalizeServerUrl(QString(), development), QStringLiteral("http://127.0.0.1:8808/harbor"));
}

TEST(ApiUrl, RememberedBaseUrlIsTrimmedAndBlankForgetsIt)
{
    rememberCurrentBaseUrl(QStringLiteral("  http://10.1.2.3:8808/harbor  "));
    EXPECT_EQ(currentBaseUrl(), QStringLiteral("http://10.1.2.3:8808/harbor"));
    rememberCurrentBaseUrl(QStringLiteral("  "));
    EXPECT_EQ(currentBaseUrl(), std::nullopt);
}

TEST(ApiUrl, ResourceAddressesBecomeFetchable)
{
    struct Case
    {
        const char *base;  // current base URL ("" for none)
        const char *url;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"https://oa.example.com/harbor", "/file/a.png", "https://oa.example.com/harbor/file/a.png"},
        {"https://oa.example.com/harbor/", "file/a.png?x=1", "https://oa.example.com/harbor/file/a.png?x=1"},
        {"https://oa.example.com/harbor", "  ", ""},
        {"https://oa.example.com/harbor", "http://localhost:8808/harbor/f/1.pdf?t=2#p",
         "https://oa.example.com/harbor/f/1.pdf?t=2#p"},
        {"https://oa.example.com:9443/harbor", "http://0.0.0.0:8808/x", "https://oa.example.com:9443/x"},
        {"https://oa.example.com/harbor", "http://10.0.2.2/x", "https://oa.example.com/x"},
        {"http://127.0.0.1:8808/harbor", "http://localhost:9000/x", "http://localhost:9000/x"},
        {"https://oa.example.com/harbor", "https://cdn.example.com/a.png", "https://cdn.example.com/a.png"},
        {"", "/file/a.png", "/file/a.png"},
        {"https://oa.example.com/harbor", " http://exa mple.com/%zz ", "http://exa mple.com/%zz"},
        // Path, query and fragment stay exactly as written: encoded stays encoded, plain stays plain.
        {"https://oa.example.com/harbor", "/files/a%20b.pdf", "https://oa.example.com/harbor/files/a%20b.pdf"},
        {"https://oa.example.com/harbor", "avatar/%E5%BC%A0%2F1.png?s=a%2Bb&n=%20#p%201",
         "https://oa.example.com/harbor/avatar/%E5%BC%A0%2F1.png?s=a%2Bb&n=%20#p%201"},
        {"https://oa.example.com/harbor", "/files/报告.pdf", "https://oa.example.com/harbor/files/报告.pdf"},
        {"https://oa.example.com:9443/harbor", "http://127.0.0.1:8808/files/a%20b.pdf?n=%E6%8A%A5#x%20y",
         "https://oa.example.com:9443/files/a%20b.pdf?n=%E6%8A%A5#x%20y"},
        // Reference resolution still applies: dot segments, a bare query.
        {"https://oa.example.com/harbor", "/a/../b%20c.png", "https://oa.example.com/harbor/b%20c.png"},
        {"https://oa.example.com/harbor", "./x/./../y", "https://oa.example.com/harbor/y"},
        {"https://oa.example.com/harbor", "?v=%201", "https://oa.example.com/harbor/?v=%201"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        CurrentBaseUrlScope scope(QString::fromUtf8(c.base));
        EXPECT_EQ(resolveResourceUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.expected));
    }
    EXPECT_TRUE(isLoopbackHost(QStringLiteral(" LocalHost ")));
    EXPECT_FALSE(isLoopbackHost(QStringLiteral("0.0.0.0")));
}

TEST(ApiUrl, RequestUrlsLandUnderTheContextPath)
{
    ApiClient client(QStringLiteral("http://127.0.0.1:8808/harbor"));
    EXPECT_EQ(buildRequestUri(client, QStringLiteral("/auth/bootstrap")).toString(),
              QStringLiteral("http://127.0.0.1:8808/harbor/auth/bootstrap"));
    // Only one leading "/" goes: what is left is an absolute path and replaces the context path.
    EXPECT_EQ(buildRequestUri(client, QStringLiteral("//auth")).toString(), QStringLiteral("http://127.0.0.1:8808/auth"));
    ApiClient slashed(QStringLiteral("http://127.0.0.1:8808/harbor/"));
    EXPECT_EQ(buildRequestUri(slashed, QStringLiteral("a/b"), {{QStringLiteral("q"), QStringLiteral(" 1 ")}}).toString(),
              QStringLiteral("http://127.0.0.1:8808/harbor/a/b?q=1"));
}
