// The browser over the page program, with small shell scripts standing in for the program: the
// runtime query has one answer, given by the program's ready event, its end or the browser's end,
// and a program that cannot answer fails the page's runtime check at once.
#include "app/finance/tax_filing/views/embedded_browser.h"
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "support/eventually.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace page_program_browser_test {

using namespace kestrin::finance::tax_filing;

// A page program made of a shell script body; an empty body names a program that does not exist.
class PagePrograms : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString program(const char *name, const QByteArray &body)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        if (body.isEmpty())
            return path;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
};

struct RuntimeQuery
{
    bool answered = false;
    std::optional<QString> version;
};

// Asks without holding the browser, so the test may end it while the query waits.
QCoro::Task<> askRuntime(EmbeddedBrowser *browser, std::shared_ptr<RuntimeQuery> query)
{
    query->version = co_await browser->runtimeVersion();
    query->answered = true;
}

TEST_F(PagePrograms, AProgramThatCannotAnswerFailsTheRuntimeCheckAtOnce)
{
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"ends", "exit 3"},
        {"crashes", "kill -KILL $$"},
        {"writes no event", "echo 'not an event'; exit 0"},
        {"missing", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProfessionalPageView view(ProfessionalPageInputs{QStringLiteral("https://fiscora.test/entry"), QStringLiteral("t"), {}, {},
                                                         QStringLiteral("专业申报表"), QStringLiteral("https://fiscora.test")},
                                  createPageProgramBrowser(program(c.name, c.body)));
        view.show();
        // Well inside the engine's start allowance: the check does not wait for it.
        EVENTUALLY_TRUE(view.errorText().has_value(), 2000);
        EXPECT_EQ(*view.errorText(), QStringLiteral("当前电脑未安装 Microsoft Edge WebView2 Runtime，暂时无法在客户端内打开专业申报表。"));
    }
}

TEST_F(PagePrograms, TheRuntimeQueryAnswersTheVersionOrEndsWithTheBrowser)
{
    const struct
    {
        const char *name;
        QByteArray body;
        bool endBrowser;  // while the query waits
        std::optional<QString> version;
    } cases[] = {
        {"ready", R"(echo '{"event":"ready","version":"120.0.1"}'; read line)", false, QStringLiteral("120.0.1")},
        {"blank version", R"(echo '{"event":"ready","version":" "}'; read line)", false, std::nullopt},
        {"browser ends first", "read line", true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EmbeddedBrowserPtr browser = createPageProgramBrowser(program(c.name, c.body));
        auto query = std::make_shared<RuntimeQuery>();
        askRuntime(browser.get(), query);
        if (c.endBrowser) {
            kestrin::testing::waitToRuleOut(100);
            EXPECT_FALSE(query->answered);
            browser.reset();
        }
        EVENTUALLY_TRUE(query->answered, 2000);
        EXPECT_EQ(query->version, c.version);
    }
}

}  // namespace page_program_browser_test
