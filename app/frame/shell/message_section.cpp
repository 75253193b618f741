#include "app/frame/shell/message_section.h"

#include "app/assistant/ai_assistant.h"
#include "app/backend/session_store.h"
#include "app/desktop/desktop_integration.h"
#include "app/frame/shell/app_shell.h"
#include "app/frame/shell/int_notifier.h"
#include "app/frame/shell/notice_approval_page.h"
#include "app/message_centre/views/embedded_conversation.h"
#include "app/message_centre/views/message_centre_page.h"
#include "app/message_centre/views/notice_detail_pane.h"
#include "app/message_centre/views/notice_detail_panel.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <limits>

namespace kestrin::frame {

message_centre::CentreSession centreSessionOf(const AppShell &shell)
{
    message_centre::CentreSession session;
    session.connection = shell.store().connection();
    if (shell.store().user())
        session.user = *shell.store().user();
    session.sessionKey = backend::sessionScopeKey(session.connection);
    session.changes = shell.store().changes();
    return session;
}

namespace {

// A compact page pushed over the frame: a header whose back button closes it, above its body.
QWidget *pushedCentrePage(const QString &key, const QString &title, QPointer<ui::PageStack> stack,
                          const std::function<QWidget *(QWidget *parent)> &body)
{
    auto *page = new QWidget;
    page->setObjectName(key);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1 { background: #F7F9FC; }").arg(key));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new QToolButton;
    back->setObjectName(key + QStringLiteral("-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(0x1F, 0x29, 0x37), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("返回"));
    back->setAccessibleName(QStringLiteral("返回"));
    QObject::connect(back, &QToolButton::clicked, page, [stack, page] {
        if (stack)
            stack->pop(page);
    });
    auto *header = new ui::CompactPageHeader(QString(), back, nullptr, page);
    header->setTitle(title);
    column->addWidget(header);
    column->addWidget(body(page), 1);
    return page;
}

// The AI assistant of a centre: its operations, told the frame's current space, and its panel.
void giveAiAssistant(message_centre::MessageCentreInputs &inputs, QPointer<AppShell> frame)
{
    inputs.aiAssistant = [frame](message_centre::MessageCentreState &state) {
        return assistant::createAiAssistant(state, [frame] { return frame ? frame->currentSpaceName() : QString(); });
    };
    inputs.aiPanel = assistant::buildAiPanel;
}

// Shows the page over the whole window until it is closed.
QCoro::Task<> pushOverWindow(QPointer<ui::PageStack> stack, QWidget *page)
{
    if (!stack) {
        delete page;
        co_return;
    }
    co_await stack->push(page);
}

}  // namespace

QWidget *buildMessageSectionPage(AppShell &shell)
{
    QPointer<AppShell> frame = &shell;
    const QPointer<ui::PageStack> windowStack = shell.windowStack();
    message_centre::MessageCentreInputs inputs;
    inputs.session = centreSessionOf(shell);
    inputs.desktopMode = true;
    inputs.openApproval = [frame](ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                  std::optional<qint64> instanceId) -> QCoro::Task<> {
        if (frame)
            co_await frame->openApprovalFromNotification(bucket, taskId, instanceId);
    };
    inputs.openRequests = [] { return desktop::DesktopIntegration::instance().pendingNotificationTap(); };
    giveAiAssistant(inputs, frame);
    // The AI-only centre: the same user and space, compact, showing only the AI assistant.
    inputs.pushMessagesPage = [frame, windowStack](message_centre::AiStartOptions options) -> QCoro::Task<> {
        QWidget *pushed = pushedCentrePage(QStringLiteral("message-ai-page"), QStringLiteral("AI 会话"), windowStack,
                                           [frame, options](QWidget *parent) {
                                               message_centre::MessageCentreInputs aiInputs;
                                               if (frame)
                                                   aiInputs.session = centreSessionOf(*frame);
                                               aiInputs.desktopMode = false;
                                               aiInputs.aiOnly = true;
                                               aiInputs.aiStart = options;
                                               giveAiAssistant(aiInputs, frame);
                                               auto *aiPage = new message_centre::MessageCentrePage(std::move(aiInputs), parent);
                                               // A card's approval route opens over the AI page.
                                               aiPage->state()->setCompactApprovalPusher(
                                                   [frame](ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                                           std::optional<qint64> instanceId) {
                                                       return pushNoticeApprovalPage(frame.data(), bucket, taskId, instanceId);
                                                   });
                                               return aiPage;
                                           });
        return pushOverWindow(windowStack, pushed);
    };
    auto *page = new message_centre::MessageCentrePage(std::move(inputs));
    message_centre::MessageCentreState *state = page->state();
    // Narrower than the split pane, conversations and notice details cover the whole window.
    state->setConversationPusher([windowStack, state](message_centre::ConversationEntry entry) -> QCoro::Task<> {
        QWidget *pushed = pushedCentrePage(QStringLiteral("message-pushed-conversation"), entry.title, windowStack,
                                           [state, entry](QWidget *parent) {
                                               return message_centre::createConversationPage(*state, entry, false, parent);
                                           });
        return pushOverWindow(windowStack, pushed);
    });
    state->setNoticeDetailPusher([windowStack, state](message_centre::NoticeItem notice,
                                                      std::optional<message_centre::FriendRequestCard> request) -> QCoro::Task<> {
        QWidget *pushed = pushedCentrePage(QStringLiteral("mobile-notice-detail-page"), QStringLiteral("通知详情"), windowStack,
                                           [state, notice, request, windowStack](QWidget *parent) {
                                               const QPointer<QWidget> page = parent;
                                               const auto close = [windowStack, page] {
                                                   if (windowStack && page)
                                                       windowStack->pop(page);
                                               };
                                               return message_centre::createNoticeDetailView(*state, notice, request, false,
                                                                                             parent, close);
                                           });
        return pushOverWindow(windowStack, pushed);
    });
    state->setCompactApprovalPusher([frame](ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                            std::optional<qint64> instanceId) {
        return pushNoticeApprovalPage(frame.data(), bucket, taskId, instanceId);
    });

    const auto publish = [frame](qint64 total) {
        if (frame)
            frame->unreadCount()->setValue(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    };
    QObject::connect(state, &message_centre::MessageCentreState::badgeTotalChanged, page, publish);
    publish(state->centreBadgeTotal());
    desktop::DesktopIntegration &integration = desktop::DesktopIntegration::instance();
    QObject::connect(&integration, &desktop::DesktopIntegration::pendingNotificationTapChanged, state,
                     &message_centre::MessageCentreState::handleOpenConversationRequest);
    const auto follow = [frame, state] {
        if (frame)
            state->setSession(centreSessionOf(*frame));
    };
    // Another space or session changes the key; another user signed in on the same one changes the id.
    QObject::connect(&shell, &AppShell::sessionScopeKeyChanged, state, follow);
    QObject::connect(&shell.store(), &backend::SessionStore::changed, state, follow);
    return page;
}

}  // namespace kestrin::frame
