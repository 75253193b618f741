// The browser over the page program, with small shell scripts standing in for the program: the
// runtime query has one answer, given by the program's ready event, its end or the browser's end;
// a program that cannot answer fails the page's runtime check at once, a slow one says so, one
// that ends after its answer or writes beyond the line limit ends the page.
#include "app/finance/tax_filing/views/embedded_browser.h"
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "support/eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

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

const QString kEngineFailedText = QStringLiteral("Fiscora 专业页面暂时无法打开，请稍后重试。");

ProfessionalPageInputs pageInputs()
{
    return ProfessionalPageInputs{QStringLiteral("https://fiscora.test/entry"), QStringLiteral("t"), {}, {}, QStringLiteral("专业申报表"),
                                  QStringLiteral("https://fiscora.test")};
}

// The stand-in writes its pid to a file first, so the test can see it end.
bool ended(const QString &pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = file.readAll().trimmed();
    return !pid.isEmpty() && !QDir(QStringLiteral("/proc/") + QString::fromLatin1(pid)).exists();
}

TEST_F(PagePrograms, ALineBeyondTheLimitEndsThePageAndTheProgram)
{
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QByteArray writePid = "echo $$ > '" + pidFile.toUtf8() + "'\n";
    // Some 8 MB with no newline, then a sleep the client must cut short.
    const QByteArray longLine = "head -c 8000000 /dev/zero | tr '\\0' x; exec sleep 600";
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"before ready", writePid + longLine},
        {"a message", writePid + R"(echo '{"event":"ready","version":"120"}'; printf '{"event":"message","value":"'; )" + longLine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pidFile);
        ProfessionalPageView view(pageInputs(), createPageProgramBrowser(program(c.name, c.body)));
        view.show();
        EVENTUALLY_TRUE(view.errorText().has_value(), 10000);
        EXPECT_EQ(*view.errorText(), kEngineFailedText);
        EVENTUALLY_TRUE(ended(pidFile), 10000);
    }
}

// Once the client has let the program go it reads nothing more of it: what the program still
// writes before it ends is dropped, not kept in the client.
// The whole megabytes this process has read so far (pipes included), from /proc/self/io: coarse,
// so that reading the count itself does not move it.
long long megabytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong() >> 20;
    return 0;
}

TEST_F(PagePrograms, WhatAProgramWritesAfterItWasLetGoIsNotKept)
{
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QString written = dir.filePath(QStringLiteral("written"));
    // Ready, then deaf to "quit": 32 MB of events, a mark that they are out, and a long sleep.
    const QString path = program("chatty", "echo $$ > '" + pidFile.toUtf8() + "'\n" +
                                               R"(echo '{"event":"ready","version":"120"}'; read line; )" +
                                               R"(yes '{"event":"message","value":"xxxxxxxxxxxxxxxx"}' | head -c 33554432; )" +
                                               "touch '" + written.toUtf8() + "'; exec sleep 600");
    PageProgramOptions options;
    options.quitGrace = std::chrono::minutes(10);  // the program stays while the test looks
    EmbeddedBrowserPtr browser = createPageProgramBrowser(path, options);
    auto query = std::make_shared<RuntimeQuery>();
    askRuntime(browser.get(), query);
    EVENTUALLY_TRUE(query->answered, 5000);
    browser.reset();

    // Reading away 32 MB takes as long as the machine lets the client read: the wait goes on while
    // the client still reads.
    EVENTUALLY_TRUE_WHILE_PROGRESSING(QFileInfo::exists(written), megabytesReadByThisProcess(), 1LL << 30);
    QProcess *process = nullptr;
    for (QProcess *child : QCoreApplication::instance()->findChildren<QProcess *>(Qt::FindDirectChildrenOnly))
        if (child->program() == path && child->state() != QProcess::NotRunning)
            process = child;
    ASSERT_NE(process, nullptr);
    QCoreApplication::processEvents();
    EXPECT_LT(process->bytesAvailable(), 1024 * 1024);
    process->kill();
    EVENTUALLY_TRUE(ended(pidFile), 10000);
}

QCoro::Task<> openController(EmbeddedBrowserPtr browser, std::shared_ptr<std::optional<bool>> opened)
{
    try {
        co_await browser->initialize(QStringLiteral("https://fiscora.test"));
        *opened = true;
    } catch (...) {
        *opened = false;
    }
}

TEST_F(PagePrograms, AProgramThatEndedAfterItsAnswerCannotBeInitialised)
{
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    EmbeddedBrowserPtr browser = createPageProgramBrowser(program(
        "ends", "echo $$ > '" + pidFile.toUtf8() + "'\n" + R"(echo '{"event":"ready","version":"120"}'; exit 0)"));
    auto query = std::make_shared<RuntimeQuery>();
    askRuntime(browser.get(), query);
    EVENTUALLY_TRUE(query->answered, 5000);
    EXPECT_EQ(query->version, QStringLiteral("120"));
    EVENTUALLY_TRUE(ended(pidFile), 5000);
    QCoreApplication::processEvents();

    auto opened = std::make_shared<std::optional<bool>>();
    openController(browser, opened);
    EVENTUALLY_TRUE(opened->has_value(), 5000);
    EXPECT_FALSE(**opened);
}

TEST_F(PagePrograms, AStartBeyondTheLimitSaysTheEngineDidNotStart)
{
    PageProgramOptions options;
    options.startTimeout = std::chrono::milliseconds(300);
    ProfessionalPageView view(pageInputs(), createPageProgramBrowser(
        program("slow", "exec sleep 600"), options));
    view.show();
    EVENTUALLY_TRUE(view.errorText().has_value(), 5000);
    EXPECT_EQ(*view.errorText(), QStringLiteral("Fiscora 专业页面初始化失败：浏览器组件启动超时"));
}

}  // namespace page_program_browser_test
