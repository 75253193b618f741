// A reply's action buttons: follow-up questions and structured actions sent through the send
// flow, approval routes opened in the approval centre, links, copies and unknown kinds.
#include "ai_assistant_fixture.h"

#include "app/assistant/ai_card_actions.h"
#include "app/ui/controls/centered_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

using namespace kestrin;
using namespace kestrin::assistant;
using Json = nlohmann::ordered_json;

namespace {

struct AiCardActionsTest : kestrin::testing::AiAssistantFixture {
    AiMessage carrier;

    void SetUp() override
    {
        AiAssistantFixture::SetUp();
        ai.addConversation(8, QStringLiteral("八"));
        run(controller->refreshAiAssistant(true));
        carrier.id = 55;
        carrier.conversationId = 8;
        carrier.role = QStringLiteral("ASSISTANT");
        carrier.content = QStringLiteral("合同 A 待回款 5 万");
    }
    QCoro::Task<> startAction(const QString &type, const QString &label, std::optional<Json> payload = std::nullopt)
    {
        return runAiCardAction(*controller, carrier, AiCardAction{QStringLiteral("act-1"), type, label, std::nullopt, payload});
    }
    void runAction(const QString &type, const QString &label, std::optional<Json> payload = std::nullopt)
    {
        run(startAction(type, label, std::move(payload)));
    }
};

}  // namespace

TEST_F(AiCardActionsTest, FollowUpsAndStructuredActionsAreSentAsQuestions)
{
    auto followUp = startAction(QStringLiteral("submit_prompt"), QStringLiteral("继续追问"), Json{{"prompt", "  查合同 A 的回款计划 "}});
    openedStream()->end();
    run(std::move(followUp));
    EVENTUALLY_TRUE(!pane().sending, 3000);
    EXPECT_EQ(ai.streamRequests()[0].json().value("message", ""), "继续追问");  // the display text goes out

    auto invoking = startAction(QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成催款提醒"), Json{{"prompt", "催款"}});
    openedStream(2)->end();
    run(std::move(invoking));
    EVENTUALLY_TRUE(!pane().sending, 3000);
    EXPECT_EQ(ai.streamRequests()[1].json().value("message", ""), "生成催款提醒");  // its label is the question

    runAction(QStringLiteral("invoke_action"), QStringLiteral("未知"), Json{{"actionType", "launch"}});
    EXPECT_TRUE(snacks.takeShown("当前操作类型不受支持")) << snacks.shownList().toStdString();
    runAction(QStringLiteral("submit_prompt"), QStringLiteral("  "));
    EXPECT_TRUE(snacks.takeShown("缺少可执行的提问内容")) << snacks.shownList().toStdString();
    runAction(QStringLiteral("submit-prompt"), QStringLiteral("连字符"));
    EXPECT_TRUE(snacks.takeShown("暂不支持该操作：连字符")) << snacks.shownList().toStdString();
    EXPECT_EQ(ai.streamCount(), 2);
}

// A structured action is carried out by the service: once its reply has ended (or failed) a second
// press of the same chip sends nothing and says so; the same action of another message still goes.
TEST_F(AiCardActionsTest, AnInvokedActionIsSentOnceWhateverBecameOfItsReply)
{
    auto invoking = startAction(QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成催款提醒"), Json{{"prompt", "催款"}});
    openedStream()->end();
    run(std::move(invoking));
    EVENTUALLY_TRUE(!pane().sending, 3000);
    ASSERT_EQ(ai.streamCount(), 1);

    runAction(QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成催款提醒"), Json{{"prompt", "催款"}});
    EXPECT_TRUE(snacks.takeShown("该操作已提交，不会重复执行")) << snacks.shownList().toStdString();
    EXPECT_EQ(ai.streamCount(), 1);

    carrier.id = 56;
    auto other = startAction(QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成催款提醒"), Json{{"prompt", "催款"}});
    openedStream(2)->end();
    run(std::move(other));
    EXPECT_EQ(ai.streamCount(), 2);
}

TEST_F(AiCardActionsTest, NavigateOpensApprovalRoutesAndExplainsOthers)
{
    std::optional<std::tuple<ui::ApprovalBucket, std::optional<qint64>, std::optional<qint64>>> opened;
    centre->setCompactApprovalPusher([&](ui::ApprovalBucket bucket, std::optional<qint64> task, std::optional<qint64> instance) -> QCoro::Task<> {
        opened = std::tuple{bucket, task, instance};
        co_return;
    });
    runAction(QStringLiteral("navigate"), QStringLiteral("打开待办"), Json{{"route", "/workflow/task/todo?taskId=9&instanceId=4"}});
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(std::get<0>(*opened), ui::ApprovalBucket::todo);
    EXPECT_EQ(std::get<1>(*opened), 9);
    EXPECT_EQ(std::get<2>(*opened), 4);

    runAction(QStringLiteral("navigate"), QStringLiteral("空"), Json::object());
    EXPECT_TRUE(snacks.takeShown("缺少跳转地址")) << snacks.shownList().toStdString();

    auto explaining = runAiCardAction(*controller, carrier,
                                      AiCardAction{QStringLiteral("a"), QStringLiteral("navigate"), QStringLiteral("内部"), std::nullopt,
                                                   Json{{"path", "/crm/customer/3"}}});
    ui::CenteredDialog *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = host.findChild<ui::CenteredDialog *>(QStringLiteral("centered-dialog"))) && dialog->isVisible(), 3000);
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("暂不支持打开"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("移动端暂不支持直接打开该内部链接：/crm/customer/3"))) << texts.join('|').toStdString();
    dialog->closeWith({});
    run(std::move(explaining));
}

TEST_F(AiCardActionsTest, LinksOfOtherSchemesAreRefusedAndCopiesFallBackToTheVisibleText)
{
    for (const char *link : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "not a url at all"}) {
        runAction(QStringLiteral("open_url"), QStringLiteral("打开"), Json{{"url", link}});
        EXPECT_TRUE(snacks.takeShown("链接地址无效")) << link << " " << snacks.shownList().toStdString();
    }
    runAction(QStringLiteral("open_url"), QStringLiteral("打开"), Json{{"link", "  "}});
    EXPECT_TRUE(snacks.takeShown("缺少链接地址")) << snacks.shownList().toStdString();

    runAction(QStringLiteral("copy_text"), QStringLiteral("复制"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "合同 A 待回款 5 万");
    EXPECT_TRUE(snacks.takeShown("已复制")) << snacks.shownList().toStdString();
    runAction(QStringLiteral("copy_text"), QStringLiteral("复制"), Json{{"text", " 指定文本 "}});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "指定文本");
}
