// Opening an attachment link: the mode by file kind, the other mode after a failure, the messages.
#include "app/approval/start/attachment_link_opener.h"

#include "fakes/wait_for_task.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::backend::UrlLaunchMode;
using kestrin::fakes::waitForTask;

TEST(AttachmentLinkOpener, TriesTheOtherModeAndReportsWhenNeitherTakesIt)
{
    QList<UrlLaunchMode> tried;
    QStringList messages;
    QList<bool> openingWhileLaunching;
    AttachmentLinkOpener *opener = nullptr;
    bool acceptSecond = false;
    AttachmentLinkOpener realOpener(
        [&](QUrl, UrlLaunchMode mode) -> QCoro::Task<bool> {
            tried << mode;
            openingWhileLaunching << opener->opening();
            if (tried.size() == 1)
                throw std::runtime_error("no viewer");
            co_return acceptSecond;
        },
        [&](const QString &text) { messages << text; });
    opener = &realOpener;

    waitForTask(realOpener.openAttachmentLink(QStringLiteral("合同.pdf"), QStringLiteral(" https://files.example.com/a?id=1 ")));
    EXPECT_EQ(tried, (QList<UrlLaunchMode>{UrlLaunchMode::inAppBrowserView, UrlLaunchMode::externalApplication}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("当前设备暂时无法打开该附件")});
    EXPECT_EQ(openingWhileLaunching, (QList<bool>{true, true}));
    EXPECT_FALSE(realOpener.opening());

    tried.clear();
    messages.clear();
    acceptSecond = true;
    waitForTask(realOpener.openAttachmentLink(QStringLiteral("明细.xlsx"), QStringLiteral("https://files.example.com/b.xlsx")));
    EXPECT_EQ(tried, (QList<UrlLaunchMode>{UrlLaunchMode::externalApplication, UrlLaunchMode::platformDefault}));
    EXPECT_TRUE(messages.isEmpty());

    tried.clear();
    waitForTask(realOpener.openAttachmentLink(QStringLiteral("坏"), QStringLiteral("http://exa mple.com/%zz")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("附件地址无效")});
    EXPECT_TRUE(tried.isEmpty());
}

TEST(AttachmentLinkOpener, ExtensionFromTheNameElseTheAddress)
{
    EXPECT_EQ(attachmentExtensionOf(QStringLiteral("合同.PDF"), QUrl(QStringLiteral("https://x/a.png"))), QStringLiteral("pdf"));
    EXPECT_EQ(attachmentExtensionOf(QStringLiteral("合同"), QUrl(QStringLiteral("https://x/a.png?v=2"))), QStringLiteral("png"));
    EXPECT_EQ(attachmentExtensionOf(QStringLiteral("合同"), QUrl(QStringLiteral("https://x/a"))), QString());
}
