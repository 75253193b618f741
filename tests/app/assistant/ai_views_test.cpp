// The AI page's column on a fake service: the pane's states in order, the message list's rows,
// dividers, bubble widths and load-older row, the composer, and the conversation dialogs.
#include "ai_assistant_fixture.h"

#include "app/assistant/views/ai_conversation_column.h"
#include "app/assistant/views/ai_conversation_dialogs.h"
#include "app/assistant/views/ai_message_list.h"
#include "app/assistant/views/ai_message_row.h"
#include "app/assistant/views/ai_reply_text_part.h"
#include "app/message_centre/views/ai_tab.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/format/clock.h"
#include "support/screenshots.h"

#include <QAccessible>
#include <QBackingStore>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <functional>

using namespace kestrin;
using namespace kestrin::assistant;
using fakes::FakeAiBackend;
using Json = nlohmann::ordered_json;

namespace {

struct AiViewsTest : kestrin::testing::AiAssistantFixture {
    AiConversationColumn *column = nullptr;

    void showColumn(QSize size = QSize(420, 760))
    {
        column = new AiConversationColumn(*controller, &host);
        host.resize(size);
        column->resize(size);
        column->show();
    }
    // Types the text into the composer and presses Enter.
    message_centre::AiComposerEdit *typeAndSend(const QString &text)
    {
        message_centre::AiComposerEdit *edit = column->composer()->edit();
        edit->setFocus();
        edit->setPlainText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        return edit;
    }
    // The shown widget with this view key inside an open dialog over the host.
    QWidget *shown(const QString &key) const
    {
        for (QWidget *widget : host.findChildren<QWidget *>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Shows 45 messages, waits for the list to follow its end, scrolls up a little and loads the
    // older page, the process standing still for `stall` once the rows are added: the row that was
    // first in view ends where it was.
    void followTheEndThenLoadAnOlderPage(std::chrono::milliseconds stall)
    {
        ai.addConversation(6, QStringLiteral("六"));
        ai.setMessages(6, FakeAiBackend::numberedMessages(6, 45));
        showColumn(QSize(420, 600));
        run(controller->refreshAiAssistant(true));
        AiMessageList *list = column->messageList();
        QScrollBar *bar = list->verticalScrollBar();
        EVENTUALLY_TRUE(bar->maximum() > 0 && bar->value() == bar->maximum() && !list->isFollowingEnd(), 5000);

        bar->setValue(40);
        const int oldMaximum = bar->maximum();
        AiMessageRow *anchor = list->rows()[0];
        const int before = anchor->mapTo(list->viewport(), QPoint(0, 0)).y();
        // Runs after the list added the rows, before the events that show and lay them out.
        if (stall.count() > 0)
            QObject::connect(controller, &AiConversationController::olderMessagesPrepended, list, [stall] { QThread::msleep(ulong(stall.count())); });
        list->loadOlderButton()->click();
        EVENTUALLY_EQ(list->rows().size(), 40, 3000);
        EXPECT_EQ(list->rows()[20], anchor);  // the shown rows were kept, the older ones put in front
        EVENTUALLY_TRUE(bar->maximum() > oldMaximum + 200, 3000);  // the older rows are laid out
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return std::abs(anchor->mapTo(list->viewport(), QPoint(0, 0)).y() - before) <= 2; }));
        EXPECT_NEAR(anchor->mapTo(list->viewport(), QPoint(0, 0)).y(), before, 2);
    }
    QStringList dividers() const
    {
        QStringList labels;
        for (AiMessageRow *row : column->messageList()->rows())
            labels.append(row->hasDivider() ? row->dividerLabel() : QString());
        return labels;
    }
};

Json timedMessages(const QList<QTime> &times)
{
    Json messages = Json::array();
    qint64 id = 1;
    for (const QTime &time : times)
        messages.push_back(Json{{"id", id},
                                {"conversationId", 6},
                                {"role", id % 2 ? "USER" : "ASSISTANT"},
                                {"content", "第 " + std::to_string(id++) + " 条"},
                                {"createTime", QDateTime(QDate(2026, 3, 10), time).toString(Qt::ISODate).toStdString()}});
    messages.push_back(Json{{"id", id}, {"conversationId", 6}, {"role", "USER"}, {"content", "没有时间"}});
    return messages;
}

}  // namespace

TEST_F(AiViewsTest, ThePaneShowsItsStatesInOrder)
{
    showColumn();
    EXPECT_EQ(column->paneView(), AiPaneView::emptyConversation);
    ai.addConversation(6, QStringLiteral("六"));
    ai.setMessages(6, FakeAiBackend::numberedMessages(6, 3));
    ai.delayCall(QStringLiteral("list"), 300);
    auto refreshing = controller->refreshAiAssistant(true);
    EXPECT_EQ(column->paneView(), AiPaneView::loadingConversations);
    ai.delayCall(QStringLiteral("messages"), 300);
    EVENTUALLY_TRUE(column->paneView() == AiPaneView::loadingMessages, 3000);
    run(std::move(refreshing));
    EXPECT_EQ(column->paneView(), AiPaneView::messages);
    EXPECT_EQ(column->headerTitle(), "六");
    run(controller->createAiConversation());
    EXPECT_EQ(column->paneView(), AiPaneView::emptyConversation);
    EXPECT_EQ(column->headerTitle(), "新会话");

    makeCentre(message_centre::CentreSession{});
    showColumn();
    run(controller->refreshAiAssistant(true));
    EXPECT_EQ(column->paneView(), AiPaneView::unavailable);
    EXPECT_EQ(column->headerTitle(), "企业 AI 助手");
    EXPECT_EQ(column->headerSubtitle(), "企业空间 · 星河科技");
}

TEST_F(AiViewsTest, DividersBubbleWidthsAndTheLoadOlderRow)
{
    const ui::ClockOverride clock(QDateTime(QDate(2026, 3, 10), QTime(18, 0)));
    ai.addConversation(6, QStringLiteral("六"));
    ai.setMessages(6, timedMessages({QTime(9, 0), QTime(9, 4, 59), QTime(9, 9, 59)}));
    showColumn();
    run(controller->refreshAiAssistant(true));
    EXPECT_EQ(dividers(), (QStringList{QStringLiteral("09:00"), QString(), QStringLiteral("09:09"), QStringLiteral("刚刚")}));
    EXPECT_FALSE(column->messageList()->loadOlderButton()->isVisibleTo(column));

    for (const auto &[width, user, assistant] : {std::tuple{1000, 660, 640}, std::tuple{250, 154, 146}}) {
        host.resize(width, 700);
        column->resize(width, 700);
        QApplication::processEvents();
        const QList<AiMessageRow *> rows = column->messageList()->rows();
        EXPECT_EQ(rows[0]->bubble()->maximumWidth(), user) << width;
        EXPECT_EQ(rows[1]->bubble()->maximumWidth(), assistant) << width;
    }

    ai.setMessages(6, FakeAiBackend::numberedMessages(6, 25));
    ai.delayCall(QStringLiteral("messages"), 300);
    run(controller->loadAiMessages(6, false));
    QPushButton *older = column->messageList()->loadOlderButton();
    EXPECT_TRUE(older->isVisibleTo(column));
    EXPECT_EQ(older->text(), "加载更早消息");
    older->click();
    EXPECT_EQ(older->text(), "加载中...");
    EXPECT_FALSE(older->isEnabled());
    EVENTUALLY_EQ(column->messageList()->rows().size(), 25, 3000);
    EXPECT_FALSE(older->isVisibleTo(column));
}

TEST_F(AiViewsTest, TheComposerSendsStopsAndKeepsBlankTextsBack)
{
    ai.addConversation(6, QStringLiteral("六"));
    showColumn();
    run(controller->refreshAiAssistant(true));
    message_centre::AiComposerEdit *edit = column->composer()->edit();
    edit->setFocus();
    edit->setPlainText(QStringLiteral("   "));
    QTest::keyClick(edit, Qt::Key_Return);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(ai.streamCount(), 0);
    edit->setPlainText(QStringLiteral("查合同"));
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    fakes::HeldResponse *held = openedStream();
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(column->composer()->isStreaming());
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "回复中"}}));
    EVENTUALLY_EQ(column->messageList()->rows().value(1) ? column->messageList()->rows()[1]->bubbleText() : QString(),
                  QStringLiteral("回复中"), 3000);
    column->composer()->button()->click();  // the stop button
    EVENTUALLY_TRUE(held->clientClosed(), 3000);
    EXPECT_FALSE(column->composer()->isStreaming());
    EXPECT_TRUE(edit->isEnabled());
}

TEST_F(AiViewsTest, HistoryMenuRenameAndDeleteDialogs)
{
    ai.addConversation(1, QStringLiteral("Budget Review"));
    ai.addConversation(2, QStringLiteral("合同"));
    showColumn();
    run(controller->refreshAiAssistant(true));

    auto history = showAiHistory(*controller);
    EVENTUALLY_TRUE(shown(QStringLiteral("ai-history-dialog")), 3000);
    kestrin::testing::saveScreenshot(shown(QStringLiteral("centered-dialog")), QStringLiteral("ai-history-dialog"));
    auto *search = static_cast<QLineEdit *>(shown(QStringLiteral("ai-history-search")));
    EXPECT_EQ(shown(QStringLiteral("ai-history-dialog"))->findChildren<QWidget *>(QStringLiteral("ai-history-row")).size(), 2);
    search->setText(QStringLiteral(" budget "));
    EXPECT_EQ(shown(QStringLiteral("ai-history-dialog"))->findChildren<QWidget *>(QStringLiteral("ai-history-row")).size(), 1);
    search->setText(QStringLiteral("zzz"));
    EXPECT_NE(shown(QStringLiteral("ai-history-empty")), nullptr);
    search->clear();
    QList<QWidget *> rows = shown(QStringLiteral("ai-history-dialog"))->findChildren<QWidget *>(QStringLiteral("ai-history-row"));
    ASSERT_EQ(rows.size(), 2);
    rows[1]->findChild<QToolButton *>(QStringLiteral("ai-history-row-more"))->click();
    run(std::move(history));

    // The menu opened for the second conversation: rename it.
    EVENTUALLY_TRUE(shown(QStringLiteral("ai-session-menu-rename")), 3000);
    static_cast<QPushButton *>(shown(QStringLiteral("ai-session-menu-rename")))->click();
    EVENTUALLY_TRUE(shown(QStringLiteral("ai-rename-field")), 3000);
    auto *field = static_cast<QLineEdit *>(shown(QStringLiteral("ai-rename-field")));
    EXPECT_EQ(field->text(), "合同");
    // A name beyond 50 characters is kept whole and refused at the field: nothing is sent.
    field->setText(QString(51, u'字'));
    EXPECT_EQ(field->text().size(), 51);
    kestrin::testing::SnackRecorder overDialog;  // the refusal shows over the dialog's own window
    static_cast<QPushButton *>(shown(QStringLiteral("ai-rename-save")))->click();
    EVENTUALLY_TRUE(overDialog.takeShown(QStringLiteral("会话名称：最多 50 个字，已输入 51 个字")), 3000) << overDialog.shownList().toStdString();
    EXPECT_TRUE(ai.requestsOf(QStringLiteral("rename")).isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("ai-rename-save"))->isEnabled());
    field->setText(QStringLiteral("  新合同 "));
    static_cast<QPushButton *>(shown(QStringLiteral("ai-rename-save")))->click();
    EVENTUALLY_EQ(ai.requestsOf(QStringLiteral("rename")).size(), 1, 3000);
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename"))[0].rawTarget, "/harbor/ai/conversations/2");
    EVENTUALLY_EQ(pane().conversations.value(1).title, QStringLiteral("新合同"), 3000);

    // The menu again, then delete after the confirmation.
    auto menu = showAiSessionMenu(*controller, pane().conversations[1]);
    EVENTUALLY_TRUE(shown(QStringLiteral("ai-session-menu-delete")), 3000);
    static_cast<QPushButton *>(shown(QStringLiteral("ai-session-menu-delete")))->click();
    EVENTUALLY_TRUE(shown(QStringLiteral("ai-delete-confirm-confirm")), 3000);
    EXPECT_NE(shown(QStringLiteral("ai-delete-confirm-content")), nullptr);
    static_cast<QPushButton *>(shown(QStringLiteral("ai-delete-confirm-confirm")))->click();
    run(std::move(menu));
    EXPECT_EQ(ai.requestsOf(QStringLiteral("delete")).size(), 1);
    EXPECT_EQ(conversationIds(), QList<qint64>{1});
}

TEST_F(AiViewsTest, TheListFollowsItsEndAndAnOlderPageKeepsTheVisibleRowsStill)
{
    followTheEndThenLoadAnOlderPage(std::chrono::milliseconds(0));
}

// A busy machine: the process stands still between adding the older rows and laying them out, for
// longer than any quiet spell a clock could wait for. The rows in view still keep their place.
TEST_F(AiViewsTest, AnOlderPageLaidOutLateKeepsTheVisibleRowsStill)
{
    followTheEndThenLoadAnOlderPage(std::chrono::milliseconds(1500));
}

TEST_F(AiViewsTest, StopBeforeTheReplyStartsCancelsItAndLeavesTheComposerUsable)
{
    ai.addConversation(7, QStringLiteral("预算"));
    showColumn();
    run(controller->refreshAiAssistant(true));
    typeAndSend(QStringLiteral("问题"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == 1 && ai.stream()->isAttached(); }, 3000));
    fakes::HeldResponse *held = ai.stream();
    EXPECT_TRUE(column->composer()->isStreaming());
    column->composer()->button()->click();  // stop, while the reply's head is still awaited
    EVENTUALLY_TRUE(held->clientClosed(), 3000);
    EXPECT_FALSE(column->composer()->isStreaming());
    EXPECT_FALSE(pane().sending);
    EXPECT_FALSE(pane().noticeText.has_value());
    // The next question goes out and streams with its stop button.
    typeAndSend(QStringLiteral("再问"));
    fakes::HeldResponse *second = openedStream(2);
    EXPECT_TRUE(column->composer()->isStreaming());
    EXPECT_EQ(ai.streamRequests()[1].json().value("message", ""), "再问");
    second->end();
    EVENTUALLY_TRUE(!column->composer()->isStreaming(), 3000);
}

TEST_F(AiViewsTest, StopWhileTheConversationIsCreatedEndsTheSendAndKeepsTheQuestion)
{
    showColumn();
    run(controller->refreshAiAssistant(true));
    ai.delayCall(QStringLiteral("create"), 600);
    message_centre::AiComposerEdit *edit = typeAndSend(QStringLiteral("第一问"));
    EVENTUALLY_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1, 3000);
    EXPECT_TRUE(column->composer()->isStreaming());
    column->composer()->button()->click();
    EXPECT_FALSE(column->composer()->isStreaming());
    EXPECT_EQ(edit->toPlainText(), "第一问");  // nothing was asked: the question is back to send again
    // The conversation the service made shows; no question goes into it on its own.
    EVENTUALLY_EQ(conversationIds(), QList<qint64>{1001}, 3000);
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(ai.streamCount(), 0);
    EXPECT_TRUE(pane().messages.isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);
    openedStream()->end();
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1);
    EVENTUALLY_TRUE(!pane().sending, 3000);
}

TEST_F(AiViewsTest, TwoQuickPressesOfNewCreateOneConversation)
{
    showColumn();
    run(controller->refreshAiAssistant(true));
    ai.delayCall(QStringLiteral("create"), 500);
    auto *create = column->findChild<QWidget *>(QStringLiteral("ai-header-new"));
    ASSERT_NE(create, nullptr);
    QTest::mouseClick(create, Qt::LeftButton);
    QTest::mouseClick(create, Qt::LeftButton);
    EVENTUALLY_EQ(conversationIds(), QList<qint64>{1001}, 3000);
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1);
    QTest::mouseClick(create, Qt::LeftButton);  // once it has answered, 新建 works again
    EVENTUALLY_EQ(conversationIds(), (QList<qint64>{1002, 1001}), 3000);
}

TEST_F(AiViewsTest, AChipLabelFromTheServiceIsPlainText)
{
    ai.addConversation(6, QStringLiteral("六"));
    showColumn();
    run(controller->refreshAiAssistant(true));
    controller->setInputText(QStringLiteral("预算"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    ai.delayCall(QStringLiteral("list"), 60000);  // keep the streamed reply on screen
    held->writeChunk(FakeAiBackend::event("done", Json::parse(R"({
        "messageId": 9, "replyText": "研发预算如下。",
        "cards": [{"cardType": "APPROVAL_LIST", "title": "预算", "data": {"items": [{"sourceTitle": "R&D"}]},
                   "actions": [{"actionCode": "rd", "label": "R&D预算", "type": "submit_prompt"}]}]})")));
    EVENTUALLY_TRUE(column->findChild<QPushButton *>(QStringLiteral("ai-action-chip")) != nullptr, 3000);
    auto *chip = column->findChild<QPushButton *>(QStringLiteral("ai-action-chip"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name), "R&D预算");
    EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty());
    held->end();
}

TEST_F(AiViewsTest, ManyDeltasRunOneScrollAnimationAndOneFollowAtATime)
{
    ai.addConversation(6, QStringLiteral("六"));
    ai.setMessages(6, FakeAiBackend::numberedMessages(6, 20));
    showColumn(QSize(420, 500));
    run(controller->refreshAiAssistant(true));
    AiMessageList *list = column->messageList();
    EVENTUALLY_TRUE(!list->isFollowingEnd(), 5000);
    controller->setInputText(QStringLiteral("长回复"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    const auto runningAnimations = [list] {
        int running = 0;
        for (QVariantAnimation *animation : list->findChildren<QVariantAnimation *>())
            running += animation->state() == QAbstractAnimation::Running;
        return running;
    };
    // A follow replaced by a newer one leaves no wait of its own queued.
    const auto queuedTimers = [list] {
        int queued = 0;
        for (QTimer *timer : list->findChildren<QTimer *>())
            queued += timer->isActive();
        return queued;
    };
    int most = 0;
    int mostTimers = 0;
    const auto sampleUntil = [&](const std::function<bool()> &condition) {
        return kestrin::testing::waitFor([&] {
            most = std::max(most, runningAnimations());
            mostTimers = std::max(mostTimers, queuedTimers());
            return condition();
        });
    };
    // Each delta is written once the one before it shows, and samples are taken all the while.
    for (int i = 0; i < 30; ++i) {
        held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "一行较长的回复文字，让列表不断变高。第" + std::to_string(i) + "段"}}));
        const QString shownEnd = QStringLiteral("第%1段").arg(i);
        ASSERT_TRUE(sampleUntil([&] { return !list->rows().isEmpty() && list->rows().last()->bubbleText().endsWith(shownEnd); }))
            << i;
    }
    ASSERT_TRUE(sampleUntil([&] { return !list->isFollowingEnd(); }));
    EXPECT_EQ(most, 1);
    EXPECT_LE(mostTimers, 2);
    held->end();
}

TEST_F(AiViewsTest, ALongStreamedReplyGrowsOnlyItsLastTextPart)
{
    ai.addConversation(6, QStringLiteral("六"));
    showColumn();
    run(controller->refreshAiAssistant(true));
    controller->setInputText(QStringLiteral("长回复"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    QString expected;
    AiMessageRow *reply = nullptr;
    QPointer<AiReplyTextPart> firstPart;
    QString firstText;
    for (int i = 0; i < 120; ++i) {
        const std::string piece = "第" + std::to_string(i) + "段：预算执行情况良好，合同回款按计划推进 plan on track，";
        expected += QString::fromStdString(piece).trimmed();
        held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", piece}}));
        if (i == 60) {  // about 2,400 characters so far
            EVENTUALLY_EQ(column->messageList()->rows().size(), 2, 3000);
            reply = column->messageList()->rows()[1];
            EVENTUALLY_EQ(reply->bubbleText(), expected, 3000);
            EVENTUALLY_TRUE(reply->findChildren<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part")).size() >= 2, 3000);
            const auto parts = reply->findChildren<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part"));
            firstPart = parts.first();
            firstText = firstPart->text();
        }
    }
    EVENTUALLY_EQ(reply->bubbleText(), expected, 3000);
    EXPECT_EQ(pane().messages[1].content, expected);
    ASSERT_TRUE(firstPart);
    EXPECT_EQ(firstPart->text(), firstText);  // the filled lines were left alone
    const auto shown = [reply] {
        QString text;
        for (AiReplyTextPart *part : reply->findChildren<AiReplyTextPart *>(QStringLiteral("ai-bubble-text-part")))
            text += part->text();
        return text;
    };
    EVENTUALLY_EQ(shown(), expected, 3000);  // no line breaks in this reply: the parts join back to it
    EXPECT_EQ(column->messageList()->rows()[1], reply);
    held->end();
}

TEST_F(AiViewsTest, AStreamedReplyLeavesOnScreenWhatAFreshPaintShows)
{
    // Only the new lines of a growing bubble are painted again, and following the end moves what
    // was painted: its old bottom edge and corners must not stay behind, nor rows scrolled by.
    ai.addConversation(6, QStringLiteral("六"));
    showColumn();
    run(controller->refreshAiAssistant(true));
    AiMessageList *list = column->messageList();
    controller->setInputText(QStringLiteral("长回复"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    ai.delayCall(QStringLiteral("list"), 60000);  // keep the streamed reply on screen
    QWidget *window = column->window();
    const auto onScreenDiffersFromAFreshPaint = [window] {
        QPaintDevice *store = window->backingStore()->paintDevice();  // the offscreen screen: an image
        if (store->devType() != int(QInternal::Image))
            return -1;
        const QImage onScreen = static_cast<QImage *>(store)->convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (onScreen.size() != fresh.size())
            return -1;
        int differing = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                differing += onScreen.pixel(x, y) != fresh.pixel(x, y);
        return differing;
    };
    QString expected;
    int sent = 0;
    // First still short of the list's height (nothing scrolls), then long enough to follow the end.
    for (const int until : {12, 120}) {
        SCOPED_TRACE(until);
        for (; sent < until; ++sent) {
            const std::string piece = "第" + std::to_string(sent) + "段：预算执行情况良好，合同回款按计划推进，";
            expected += QString::fromStdString(piece);
            held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", piece}}));
            // The pieces arrive apart, as a stream's do: the next goes once this one is shown.
            EVENTUALLY_TRUE(list->rows().size() == 2 && list->rows().last()->bubbleText() == expected, 3000);
        }
        EVENTUALLY_TRUE(list->rows().size() == 2 && list->rows().last()->bubbleText() == expected, 3000);
        EVENTUALLY_TRUE(!list->isFollowingEnd(), 5000);
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(list->verticalScrollBar()->value() > 0, until > 12);
        // The last move's paint reaches the screen from the event loop; what stays behind never goes.
        EVENTUALLY_EQ(onScreenDiffersFromAFreshPaint(), 0, 3000);
    }
    held->end();
}

TEST_F(AiViewsTest, AStoppedQuestionComesBackOnceAndTheNextSendTakesTheConversationBeingMade)
{
    showColumn();
    run(controller->refreshAiAssistant(true));
    ai.delayCall(QStringLiteral("create"), 800);
    message_centre::AiComposerEdit *edit = typeAndSend(QStringLiteral("第一问"));
    EVENTUALLY_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1, 3000);
    column->composer()->button()->click();  // 停止
    EXPECT_EQ(edit->toPlainText(), "第一问");
    QTest::keyClick(edit, Qt::Key_Return);  // at once, the same question again
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    fakes::HeldResponse *held = openedStream();
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1);
    EXPECT_EQ(conversationIds(), QList<qint64>{1001});
    EXPECT_EQ(ai.streamRequests().value(0).json().value("message", ""), "第一问");
    held->end();
    EVENTUALLY_TRUE(!pane().sending, 3000);
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_EQ(ai.streamCount(), 1);
}

TEST_F(AiViewsTest, AFailedRenameKeepsTheDialogWithTheTypedTitle)
{
    ai.addConversation(2, QStringLiteral("合同"));
    showColumn();
    run(controller->refreshAiAssistant(true));
    ai.answerNext(QStringLiteral("rename"), fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("服务忙")));
    ai.delayCall(QStringLiteral("rename"), 300);
    auto renaming = promptRenameAiConversation(*controller, pane().conversations[0]);
    EVENTUALLY_TRUE(shown(QStringLiteral("ai-rename-field")), 3000);
    auto *field = static_cast<QLineEdit *>(shown(QStringLiteral("ai-rename-field")));
    auto *save = static_cast<QPushButton *>(shown(QStringLiteral("ai-rename-save")));
    field->setText(QStringLiteral("新合同"));
    save->click();
    save->click();  // a second press while the first runs sends nothing
    EVENTUALLY_TRUE(snacks.takeShown("服务忙"), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename")).size(), 1);
    ASSERT_EQ(shown(QStringLiteral("ai-rename-field")), field);
    EXPECT_EQ(field->text(), "新合同");
    EXPECT_EQ(pane().conversations[0].title, "合同");
    // Saved again, it succeeds and the dialog closes.
    EVENTUALLY_TRUE(save->isEnabled(), 3000);
    save->click();
    run(std::move(renaming));
    EXPECT_EQ(shown(QStringLiteral("ai-rename-field")), nullptr);
    EXPECT_EQ(pane().conversations[0].title, "新合同");
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename")).size(), 2);
}

TEST_F(AiViewsTest, ANewWidthLaysOutTheRowsInViewAndTheOthersWhenTheyComeIntoView)
{
    // Twenty messages long enough to wrap into more lines in a narrower window.
    Json messages = FakeAiBackend::numberedMessages(6, 20);
    for (Json &message : messages)
        message["content"] = (QStringLiteral("预算执行情况良好，合同回款按计划推进，第%1条消息的说明文字。").arg(message["id"].get<qint64>()).repeated(4)).toStdString();
    ai.addConversation(6, QStringLiteral("六"));
    ai.setMessages(6, messages);
    showColumn(QSize(800, 600));
    run(controller->refreshAiAssistant(true));
    AiMessageList *list = column->messageList();
    QScrollBar *bar = list->verticalScrollBar();
    EVENTUALLY_TRUE(list->rows().size() == 20 && bar->maximum() > 0 && bar->value() == bar->maximum() && !list->isFollowingEnd(), 5000);

    host.resize(420, 600);
    column->resize(420, 600);
    QApplication::processEvents();
    const QList<AiMessageRow *> rows = list->rows();
    const int rowWidth = rows.last()->width();
    const auto inView = [list](const AiMessageRow *row) {
        const QRect placed(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        return placed.intersects(list->viewport()->rect());
    };
    int laidOutAnew = 0;
    int shown = 0;
    for (const AiMessageRow *row : rows) {
        laidOutAnew += row->width() == rowWidth;
        if (inView(row)) {
            ++shown;
            EXPECT_EQ(row->width(), rowWidth);  // every row in view is laid out at the new width
        }
    }
    ASSERT_GT(shown, 0);
    EXPECT_LT(shown, 10);
    EXPECT_LE(laidOutAnew, shown + 1) << "rows laid out at the new width, of " << rows.size();
    // The column asks for the size it was given: the scroll area asks for it on every pass, and
    // any other width would measure the rows in view at that width too.
    EXPECT_EQ(list->widget()->sizeHint(), list->widget()->size());

    // Scrolling up lays out the row that comes into view, and the rows shown stay where the
    // scroll put them, however much the new row grew.
    AiMessageRow *top = nullptr;
    for (AiMessageRow *row : rows)
        if (!top && inView(row))
            top = row;
    ASSERT_TRUE(top && top != rows.first());
    bar->setValue(top->y());  // the first row shown at the top edge
    QApplication::processEvents();
    AiMessageRow *above = rows[rows.indexOf(top) - 1];
    bar->setValue(bar->value() - 6);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return above->width() == rowWidth && top->mapTo(list->viewport(), QPoint(0, 0)).y() == 6; }));
    EXPECT_EQ(above->width(), rowWidth);
    EXPECT_EQ(top->mapTo(list->viewport(), QPoint(0, 0)).y(), 6);
    EXPECT_EQ(above->y() + above->height(), top->y());
}

TEST_F(AiViewsTest, ARowThatGrewOutOfViewIsMeasuredAgainWhenItComesIntoView)
{
    const Json messages = FakeAiBackend::numberedMessages(7, 20);
    ai.addConversation(7, QStringLiteral("七"));
    ai.setMessages(7, messages);
    showColumn(QSize(600, 500));
    run(controller->refreshAiAssistant(true));
    AiMessageList *list = column->messageList();
    QScrollBar *bar = list->verticalScrollBar();
    EVENTUALLY_TRUE(list->rows().size() == 20 && bar->maximum() > 0 && bar->value() == bar->maximum() && !list->isFollowingEnd(), 5000);

    // A reply near the top, far above the view, grows at the same width (streaming while the view
    // is elsewhere).
    AiMessageRow *reply = list->rows()[1];
    const int heightBefore = reply->height();
    const int rangeBefore = bar->maximum();
    reply->appendText(QStringLiteral("\n\n预算执行情况良好，合同回款按计划推进。").repeated(12));
    EVENTUALLY_TRUE(reply->heightForWidth(reply->width()) > heightBefore, 3000);
    // The layout requests the growth posts go up the widgets one pass at a time: all of them are
    // handled (the column leaves the row as it was, out of view) before the scroll.
    for (int pass = 0; pass < 10; ++pass)
        QApplication::processEvents();

    bar->setValue(0);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return reply->height() == reply->heightForWidth(reply->width()) && bar->maximum() > rangeBefore; }));
    EXPECT_EQ(reply->height(), reply->heightForWidth(reply->width()));
    EXPECT_GT(bar->maximum(), rangeBefore);
    EXPECT_EQ(reply->y() + reply->height(), list->rows()[2]->y());
}
