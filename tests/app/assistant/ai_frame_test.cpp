// The AI tab through the running frame: the entry panel in the message section, a quick question
// opening the page "AI 会话" that creates a conversation and sends it, the reply with its cards
// streaming in, and the panel reloading once the page closes.
#include "app/frame/frame_test_support.h"

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/views/ai_conversation_column.h"
#include "app/assistant/views/ai_entry_panel.h"
#include "app/assistant/views/ai_message_list.h"
#include "app/assistant/views/ai_message_row.h"
#include "app/message_centre/views/message_category_rail.h"
#include "app/message_centre/views/message_centre_page.h"
#include "fakes/fake_ai_backend.h"
#include "fakes/fake_message_centre_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"
#include "app/ui/controls/elided_label.h"

#include <QPushButton>
#include <QToolButton>

using namespace kestrin;
using namespace kestrin::frame::shell_testing;
using fakes::FakeAiBackend;

namespace {

// The payload of the final "done" event. Its text repeats what the deltas streamed and adds a
// lead-in that the bubble must cut. The two items differ on purpose: the status comes under
// "approvalStatus" or "status", and the amount as formatted text or as a plain number. Both
// actions sit inside the card and become the chips of the reply.
Json cardReply()
{
    return Json::parse(R"({
        "messageId": 502, "replyText": "今日待审批共 2 条。可参考以下候选：差旅、采购",
        "cards": [{"cardType": "APPROVAL_LIST", "title": "待审批", "content": "按提交时间排序",
                   "data": {"items": [{"sourceTitle": "差旅费报销", "approvalStatus": "审批中", "sourceNo": "BX-001",
                                       "workflowDefName": "费用报销", "currentAssigneeName": "李四", "amount": "¥1,234.50元"},
                                      {"sourceTitle": "采购申请", "status": "待处理", "amount": 56000}]},
                   "actions": [{"actionCode": "open", "label": "打开待办", "type": "navigate",
                                "payload": {"route": "/workflow/task/todo?taskId=9&instanceId=4"}},
                               {"actionCode": "more", "label": "继续追问", "type": "submit_prompt"}]}]
    })");
}

// Holds the running app together with its fake services. The order of the members matters: ai is
// built from app.backend, so app must be declared first, and it is then also destroyed last.
struct AiFrame {
    RunningApp app;
    std::shared_ptr<fakes::FakeCentreData> centreData = std::make_shared<fakes::FakeCentreData>();
    FakeAiBackend ai{app.backend};

    AiFrame()
    {
        // The route is set up in the constructor, before openAiTab signs in, so the message
        // section finds its data from the first request on.
        fakes::routeMessageCentreSnapshot(app.backend, centreData, QString::fromLatin1(fakes::FakeBackend::kContextPath));
    }
    // Walks from sign-in through the sidebar to the AI destination and waits for the panel to
    // show. It returns false at the first step that fails, so callers wrap it in ASSERT_TRUE
    // before they use panel().
    bool openAiTab()
    {
        app.startSignedIn(enterpriseBootstrap());
        if (!app.waitForShell())
            return false;
        auto *messages = app.find<QWidget>(QStringLiteral("desktop-sidebar-item-message"));
        if (!messages)
            return false;
        // The sidebar item is found as a plain QWidget, which has no click() to call directly, so
        // the method is invoked by name.
        QMetaObject::invokeMethod(messages, "click");
        auto *aiDestination = app.find<message_centre::RailDestination>(QStringLiteral("desktop-message-destination-3"));
        if (!aiDestination)
            return false;
        QTest::mouseClick(aiDestination, Qt::LeftButton);
        // The panel is looked up again on every poll, because it may not exist yet when the
        // waiting starts.
        return kestrin::testing::waitFor([&] { return panel() && panel()->isVisible(); }, 3000);
    }
    assistant::AiEntryPanel *panel() const { return app.find<assistant::AiEntryPanel>(QStringLiteral("ai-entry-panel")); }
    QWidget *aiPage() const { return app.find<QWidget>(QStringLiteral("message-ai-page")); }
    // Gives null while no AI page is open, so tests can poll it until the page appears. The search
    // stays inside that page.
    assistant::AiConversationColumn *column() const
    {
        QWidget *page = aiPage();
        return page ? page->findChild<assistant::AiConversationColumn *>() : nullptr;
    }
};

}  // namespace

TEST(AiFrameTest, TheEntryPanelListsTheLatestConversations)
{
    AiFrame frame;
    ASSERT_TRUE(frame.openAiTab());
    assistant::AiEntryPanel *panel = frame.panel();
    // openAiTab waits only until the panel is visible; the checks below also need it to have
    // reached its entry view.
    EVENTUALLY_TRUE(panel->panelView() == assistant::AiPanelView::entry, 3000);
    EXPECT_EQ(panel->continueButton()->text(), "暂无会话");
    EXPECT_FALSE(panel->continueButton()->isEnabled());
    EXPECT_FALSE(panel->historyButton()->isEnabled());
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("ai-recent-empty")), nullptr);
    const auto chips = panel->findChildren<QWidget *>(QStringLiteral("assistant-prompt-chip"));
    ASSERT_EQ(chips.size(), 6);
    for (QWidget *chip : chips)  // each label whole on its chip
        EXPECT_GE(chip->width(), chip->fontMetrics().horizontalAdvance(chip->accessibleName())) << chip->accessibleName().toStdString();
    EXPECT_FALSE(panel->findChild<ui::ElidedLabel *>(QStringLiteral("ai-welcome-space"))->fullText().isEmpty());

    // The second pass adds only what is missing: after ids 10 and 11 come 12 and 13. The panel
    // shows two rows for two conversations but three for four, and "会话 0" stays first both times.
    for (int count : {2, 4}) {
        for (int i = int(frame.ai.conversations().size()); i < count; ++i)
            frame.ai.addConversation(10 + i, QStringLiteral("会话 %1").arg(i), Json{{"lastMessagePreview", "预览"}});
        auto *controller = frame.app.find<message_centre::MessageCentreState>(QStringLiteral("message-centre-state"))
                               ->findChild<assistant::AiConversationController *>();
        // Waiting for the refresh to finish lets the rows be counted at once, without polling.
        fakes::waitForTask(controller->refreshAiAssistant(true));
        const auto rows = panel->findChildren<QWidget *>(QStringLiteral("ai-recent-row"));
        EXPECT_EQ(rows.size(), std::min(count, 3)) << count;
        EXPECT_EQ(rows.value(0)->accessibleName(), "会话 0");
        EXPECT_EQ(panel->continueButton()->text(), "继续上次会话");
        EXPECT_TRUE(panel->historyButton()->isEnabled());
    }
    kestrin::testing::saveScreenshot(panel->window(), QStringLiteral("ai-entry-panel"));

    // Exactly 720 px is the regular layout, 719 the compact one.
    QWidget *window = panel->window();
    // Going 720, 719, 720 crosses the limit in both directions, so a layout that turns compact but
    // never turns back would fail.
    for (const auto &[wanted, compact] : {std::pair{720, false}, std::pair{719, true}, std::pair{720, false}}) {
        const int height = wanted;
        // The panel cannot be sized directly, so the window grows or shrinks by the panel's
        // difference. With a window of 800 and a panel of 700, a wanted height of 720 makes the
        // window 820.
        window->resize(1280, window->height() + height - panel->height());
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return panel->height() == height; }, 1000)) << panel->height();
        EXPECT_EQ(panel->isCompact(), compact) << height;
    }
}

TEST(AiFrameTest, AQuickQuestionOpensThePageThatCreatesSendsAndStreamsTheReply)
{
    AiFrame frame;
    // An existing conversation is needed to show that the quick question does not continue it.
    frame.ai.addConversation(5, QStringLiteral("旧会话"));
    ASSERT_TRUE(frame.openAiTab());
    // Waits until the old conversation is listed, so the panel already knows of it when the chip
    // is clicked.
    EVENTUALLY_TRUE(!frame.panel()->findChildren<QWidget *>(QStringLiteral("ai-recent-row")).isEmpty(), 3000);
    auto *chip = frame.panel()->findChildren<QWidget *>(QStringLiteral("assistant-prompt-chip")).value(0);
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    EVENTUALLY_TRUE(frame.column() && frame.column()->isVisible(), 3000);
    EVENTUALLY_EQ(frame.ai.streamCount(), 1, 5000);
    EXPECT_EQ(frame.ai.requestsOf(QStringLiteral("create")).size(), 1);  // a new conversation, although one exists
    EXPECT_EQ(frame.ai.streamRequests()[0].json().value("message", ""), "帮我查看今天的待审批情况。");
    assistant::AiConversationColumn *column = frame.column();
    EXPECT_TRUE(column->composer()->isStreaming());
    EXPECT_EQ(column->paneView(), assistant::AiPaneView::messages);

    // The fake holds the response open, so the test decides when each part arrives. The order is
    // fixed: wait until it is attached, write the head, then the chunks.
    fakes::HeldResponse *held = frame.ai.stream();
    EVENTUALLY_TRUE(held->isAttached(), 3000);
    held->writeHead();
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "今日待审批"}}));
    assistant::AiMessageList *list = column->messageList();
    // Row 0 is the question and row 1 the reply. value(1) gives null while the reply row is
    // missing, where an index would be out of range.
    EVENTUALLY_EQ(list->rows().value(1) ? list->rows()[1]->bubbleText() : QString(), QStringLiteral("今日待审批"), 3000);
    // The count and the row pointer are taken between two deltas. If both are unchanged after the
    // second one, the text was updated in place. The rest of the test relies on this too, as it
    // keeps using the same pointer.
    const int rebuilds = list->rebuildCount();
    assistant::AiMessageRow *reply = list->rows()[1];
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "共 2 条。"}}));
    EVENTUALLY_EQ(reply->bubbleText(), QStringLiteral("今日待审批共 2 条。"), 3000);
    EXPECT_EQ(list->rebuildCount(), rebuilds);  // a delta repaints its bubble only
    EXPECT_EQ(list->rows()[1], reply);

    frame.ai.delayCall(QStringLiteral("list"), 60000);  // keep the streamed copy on screen for the picture
    // The event delivers the cards, but the response stays open until end() is called. That gap is
    // where the chips exist and are still disabled.
    held->writeChunk(FakeAiBackend::event("done", cardReply()));
    EVENTUALLY_TRUE(reply->findChild<QWidget *>(QStringLiteral("ai-card-approval")) != nullptr, 3000);
    EXPECT_EQ(reply->bubbleText(), "今日待审批共 2 条。");  // the lead-in and the options it names are cut
    const auto chips = reply->findChildren<QPushButton *>(QStringLiteral("ai-action-chip"));
    ASSERT_EQ(chips.size(), 2);
    EXPECT_FALSE(chips[0]->isEnabled());  // still sending
    held->end();
    EVENTUALLY_TRUE(!column->composer()->isStreaming(), 3000);
    // The same button pointer is used as before the end, so the chips must be enabled in place and
    // not replaced.
    EXPECT_TRUE(chips[0]->isEnabled());
    frame.aiPage()->window()->resize(420, 860);
    kestrin::testing::saveScreenshot(frame.aiPage(), QStringLiteral("ai-conversation-page"));

    // Back: the panel reloads its list, where the new conversation leads.
    frame.ai.delayCall(QStringLiteral("list"), 0);
    // The list was already requested when the tab opened, so only a count that grows after the
    // click shows a reload.
    const int listsBefore = int(frame.ai.requestsOf(QStringLiteral("list")).size());
    auto *back = frame.app.find<QToolButton>(QStringLiteral("message-ai-page-back"));
    ASSERT_NE(back, nullptr);
    back->click();
    EVENTUALLY_TRUE(frame.ai.requestsOf(QStringLiteral("list")).size() > listsBefore, 3000);
    EVENTUALLY_EQ(frame.panel()->findChildren<QWidget *>(QStringLiteral("ai-recent-row")).value(0)->accessibleName(),
                  QStringLiteral("新会话"), 3000);
}
