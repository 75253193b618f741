// Opening a downloaded file through the host's "com.corvane.oa/file_opener" channel of a real
// engine: what is sent, the host's error codes as the user reads them, and what never leaves.
#include "app/backend/app_errors.h"
#include "app/backend/files/local_file_locations.h"
#include "app/backend/files/local_file_opener.h"
#include "channel/engine.h"
#include "channel/method_channel.h"

#include "login_test_support.h"

#include <QDir>
#include <QFile>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using namespace kestrin::channel;

namespace {

// Runs the task to its end and turns a StateError into its message, so a test can compare one
// string. Success gives a null QString, which compares equal to "". Another exception type is not
// caught here and fails the test.
QString failureText(QCoro::Task<> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const StateError &error) {
        return error.message();
    }
    return QString();
}

class FileOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes downloads the one allowed folder. Without this the files made there would count as
        // outside the application's folders and be refused.
        setLocalFileRoots(QStringList{downloads.path()});
        engine = std::make_unique<Engine>(EngineProject{});
        bindFileOpenerEngine(engine.get());
    }

    void TearDown() override
    {
        // The opener was given a raw pointer, and the engine is destroyed with the fixture after
        // TearDown, so the binding has to go first.
        bindFileOpenerEngine(nullptr);
        setLocalFileRoots(std::nullopt);
    }

    // The host side: records each call and answers with code (success when empty).
    void serveHost(std::string code = {})
    {
        // On a repeated call this assignment destroys the previous channel before the new handler
        // is set below, so the newest code is the one answered.
        host = std::make_unique<MethodChannel>(engine->hostMessenger(), kFileOpenerChannelName);
        // code is captured by copy because the handler outlives this call.
        host->setMethodCallHandler([this, code](const MethodCall &call, std::unique_ptr<MethodResult> result) {
            calls.push_back(call);
            if (code.empty())
                result->success();
            else
                result->error(code, "host said no");
        });
    }

    // The file is closed when the local QFile is destroyed on return, so the content is written
    // out before the caller uses the path.
    QString makeFile(const QString &name, const QTemporaryDir &dir)
    {
        QFile file(QDir(dir.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("content");
        return file.fileName();
    }

    // Gives "<absent>" for a missing key and for a value that is not a string, which keeps both
    // apart from an empty string that was really sent.
    static QString textArgument(const MethodCall &call, const char *key)
    {
        const EncodableValue *value = findKey(call.arguments, key);
        const std::string *text = value ? value->getIf<std::string>() : nullptr;
        return text ? QString::fromStdString(*text) : QStringLiteral("<absent>");
    }

    QTemporaryDir downloads;
    QTemporaryDir elsewhere;
    std::unique_ptr<Engine> engine;
    // Declared after engine so that it is destroyed first, while the messenger it was built on
    // still exists.
    std::unique_ptr<MethodChannel> host;
    std::vector<MethodCall> calls;
};

TEST_F(FileOpenerTest, SendsThePathAndTheTrimmedMimeType)
{
    serveHost();
    const QString path = makeFile(QStringLiteral("合同.pdf"), downloads);
    // Both arguments carry extra spaces. The path is expected back without its leading one, equal
    // to the file's real path.
    EXPECT_EQ(failureText(openLocalFile(QStringLiteral(" application/pdf "), QStringLiteral(" ") + path)), "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "openFile");
    EXPECT_EQ(textArgument(calls[0], "path"), path);
    EXPECT_EQ(textArgument(calls[0], "mimeType"), "application/pdf");

    // A blank type is left out of the call rather than sent as empty text.
    EXPECT_EQ(failureText(openLocalFile(QStringLiteral("  "), path)), "");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(textArgument(calls[1], "mimeType"), "<absent>");
}

TEST_F(FileOpenerTest, HostCodesBecomeUserTexts)
{
    const QString path = makeFile(QStringLiteral("a.txt"), downloads);
    const std::pair<std::string, const char *> cases[] = {
        {"INVALID_ARGUMENTS", "文件打开失败"},
        {"INVALID_PATH", "文件路径为空"},
        {"FILE_NOT_FOUND", "本地文件不存在"},
        {"NO_APP", "没有可打开此文件的应用"},
        {"OPEN_FAILED", "没有可打开此文件的应用"},
        {"SOMETHING_ELSE", "文件打开失败"},
    };
    for (const auto &[code, text] : cases) {
        // Each round replaces the host's answer for the same file. An unknown code such as
        // SOMETHING_ELSE falls back to the general failure text.
        serveHost(code);
        EXPECT_EQ(failureText(openLocalFile(std::nullopt, path)), QString::fromUtf8(text)) << code;
    }
}

TEST_F(FileOpenerTest, WithoutAHostHandlerOrEngineTheSystemCannotOpen)
{
    const QString path = makeFile(QStringLiteral("a.txt"), downloads);
    // SetUp has bound an engine, but serveHost was not called, so nothing answers the channel. The
    // second check removes the engine too and expects the same text.
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, path)), "当前系统暂不支持打开本地文件");
    bindFileOpenerEngine(nullptr);
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, path)), "当前系统暂不支持打开本地文件");
}

TEST_F(FileOpenerTest, RefusesWithoutAskingTheHost)
{
    serveHost();
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, QStringLiteral("   "))), "文件路径为空");
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, QDir(downloads.path()).filePath(QStringLiteral("none.pdf")))),
              "本地文件不存在");
    // A program under a harmless-looking display name is refused by its own name.
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, makeFile(QStringLiteral("invoice.pdf.exe"), downloads))),
              "出于安全原因，不支持打开此类文件");
    // Outside the application's folders, also through a link from inside.
    const QString outside = makeFile(QStringLiteral("a.txt"), elsewhere);
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, outside)), "文件打开失败");
    // The link's own path lies under the allowed root, so only a check of the resolved target can
    // refuse it.
    const QString link = QDir(downloads.path()).filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_EQ(failureText(openLocalFile(std::nullopt, link)), "文件打开失败");
    // One check at the end covers each refusal above: the host was never called.
    EXPECT_TRUE(calls.empty());
}

TEST(FileLocationsTest, DefaultRootsAreTheCacheAndTheDownloadFolder)
{
    // std::nullopt drops any override and brings back the default roots, whose order is fixed: the
    // cache first, then the downloads.
    setLocalFileRoots(std::nullopt);
    const QStringList roots = localFileRoots();
    ASSERT_EQ(roots.size(), 2);
    EXPECT_TRUE(roots[0].endsWith(QStringLiteral("oa_message_media_v1")));
    EXPECT_TRUE(roots[1].endsWith(QStringLiteral("/downloads")));
}

}  // namespace
