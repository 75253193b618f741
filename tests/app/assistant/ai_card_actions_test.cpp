// A reply's action buttons: follow-up questions and structured actions sent through the send
// flow, approval routes opened in the approval centre, links, copies and unknown kinds.
#include "ai_assistant_fixture.h"

#include "app/assistant/ai_card_actions.h"
#include "app/backend/change_ledger.h"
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

// A structured action belongs to the signed-in space, not to the pane that sent it: while its
// reply runs, and after the reply was cut (outcome unknown, not a failure), a second pane and a
// pane opened again send nothing and say why. A read of the conversation decides it: the service's
// copy of the question shows it was sent, so no pane sends it again.
TEST_F(AiCardActionsTest, AnInvokedActionIsHeldByTheSpaceUntilItsConversationIsReadAgain)
{
    const auto ledger = std::make_shared<backend::ChangeLedger>();
    message_centre::CentreSession session = kestrin::testing::aiTestSession(server);
    session.changes = ledger;
    makeCentre(session);
    run(controller->refreshAiAssistant(true));
    QWidget otherHost;
    otherHost.resize(480, 720);
    otherHost.show();
    kestrin::testing::SnackRecorder otherSnacks{&otherHost};
    message_centre::MessageCentreState other(session, true);
    other.cancelCentreRefreshTimer();
    other.setHostPage(&otherHost);
    const auto otherOperations = createAiAssistant(other);
    other.setAiAssistant(otherOperations);
    AiConversationController &second = aiControllerOf(other);
    run(second.refreshAiAssistant(true));

    const AiCardAction action{QStringLiteral("act-1"), QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成催款提醒"), std::nullopt,
                              Json{{"prompt", "催款"}}};
    const QString key = aiInvokedActionKey(carrier, action);
    auto invoking = runAiCardAction(*controller, carrier, action);
    fakes::HeldResponse *stream = openedStream();
    run(std::move(invoking));
    EXPECT_EQ(ledger->heldText(key), backend::kChangeInFlightText);
    run(runAiCardAction(second, carrier, action));
    EXPECT_TRUE(otherSnacks.takeShown(backend::kChangeHeldInFlightText)) << otherSnacks.shownList().toStdString();
    EXPECT_EQ(ai.streamCount(), 1);

    // The reply is cut and the conversation cannot be read: the outcome stays unknown.
    ai.answerNext(QStringLiteral("messages"), fakes::FakeResponse::text("busy", 500));
    const auto messageReads = ai.requestsOf(QStringLiteral("messages")).size();
    stream->cut();
    EVENTUALLY_TRUE(!pane().sending && ai.requestsOf(QStringLiteral("messages")).size() > messageReads && pane().noticeText, 3000);
    EXPECT_EQ(ledger->statusOf(key), backend::ChangeStatus::outcomeUnknown);
    const QString notice = pane().noticeText.value_or(QString());
    EXPECT_TRUE(notice.contains(kAiActionOutcomeUnknownText)) << notice.toStdString();
    EXPECT_FALSE(notice.contains(kAiConnectionBrokenText)) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("中断，请稍后重试"))) << notice.toStdString();
    run(runAiCardAction(second, carrier, action));
    EXPECT_TRUE(otherSnacks.takeShown(backend::kChangeHeldUnknownText)) << otherSnacks.shownList().toStdString();

    // The pane opened again meets the same while the conversation still cannot be read.
    ai.answerNext(QStringLiteral("messages"), fakes::FakeResponse::text("busy", 500));
    makeCentre(session);
    run(controller->refreshAiAssistant(true));
    EXPECT_EQ(ledger->statusOf(key), backend::ChangeStatus::outcomeUnknown);
    runAction(QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成催款提醒"), Json{{"prompt", "催款"}});
    EXPECT_TRUE(snacks.takeShown(backend::kChangeHeldUnknownText)) << snacks.shownList().toStdString();
    EXPECT_EQ(ai.streamCount(), 1);

    // The service kept the question: a read of the conversation settles the action, and its copy
    // tells every pane that it was sent.
    const QString exchange = ai.streamRequests()[0].json().value("traceId", "").c_str();
    ASSERT_FALSE(exchange.isEmpty());
    Json kept = Json::array({Json{{"id", 90}, {"conversationId", 8}, {"role", "USER"}, {"content", "生成催款提醒"},
                                  {"clientMsgNo", exchange.toStdString()}},
                             Json{{"id", 91}, {"conversationId", 8}, {"role", "ASSISTANT"}, {"content", "已生成"},
                                  {"clientMsgNo", exchange.toStdString()}}});
    ai.setMessages(8, kept);
    run(second.loadAiMessages(8, false));
    EXPECT_FALSE(ledger->statusOf(key).has_value());
    run(runAiCardAction(second, carrier, action));
    EXPECT_TRUE(otherSnacks.takeShown(kAiActionSentText)) << otherSnacks.shownList().toStdString();
    EXPECT_EQ(ai.streamCount(), 1);

    // Another action ends well in the second pane: the pane that shows the same conversation reads
    // it again and refuses the action too.
    const AiCardAction next{QStringLiteral("act-2"), QStringLiteral("INVOKE_ACTION"), QStringLiteral("生成对账单"), std::nullopt,
                            Json{{"prompt", "对账"}}};
    const QString nextKey = aiInvokedActionKey(carrier, next);
    auto invokingNext = runAiCardAction(second, carrier, next);
    EVENTUALLY_TRUE(ai.streamCount() == 2 && ai.stream(1)->isAttached(), 3000);
    ai.stream(1)->writeHead();
    EVENTUALLY_TRUE(second.hasRunningReply(), 3000);
    run(std::move(invokingNext));
    EXPECT_TRUE(controller->cardActionSent(nextKey));  // held by the space
    const std::string nextExchange = ai.streamRequests()[1].json().value("traceId", "");
    kept.push_back(Json{{"id", 92}, {"conversationId", 8}, {"role", "USER"}, {"content", "生成对账单"}, {"clientMsgNo", nextExchange}});
    ai.setMessages(8, kept);
    ai.stream(1)->end();
    EVENTUALLY_TRUE(!ledger->isHeld(nextKey) && !second.pane().sending, 3000);
    EVENTUALLY_TRUE(std::any_of(pane().messages.cbegin(), pane().messages.cend(), [](const AiMessage &m) { return m.id == 92; }), 3000);
    run(runAiCardAction(*controller, carrier, next));
    EXPECT_TRUE(snacks.takeShown(kAiActionSentText)) << snacks.shownList().toStdString();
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
