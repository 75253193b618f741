#include "app/frame/shell/message_section.h"

#include "app/backend/session_store.h"
#include "app/frame/shell/app_shell.h"
#include "app/frame/shell/int_notifier.h"
#include "app/desktop/desktop_integration.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace kestrin::frame {

message_centre::CentreSession centreSessionOf(const AppShell &shell)
{
    message_centre::CentreSession session;
    session.connection = shell.store().connection();
    if (shell.store().user())
        session.user = *shell.store().user();
    session.sessionKey = backend::sessionScopeKey(session.connection);
    return session;
}

QWidget *buildMessageSectionPage(AppShell &shell, QWidget *page)
{
    auto *state = new message_centre::MessageCentreState(centreSessionOf(shell), false, page);
    state->setObjectName(QStringLiteral("message-centre-state"));
    QPointer<AppShell> frame = &shell;
    const auto publish = [frame](qint64 total) {
        if (frame)
            frame->unreadCount()->setValue(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    };
    QObject::connect(state, &message_centre::MessageCentreState::badgeTotalChanged, page, publish);
    publish(state->centreBadgeTotal());
    state->setHostPage(page);
    // The frame's page is the desktop one: the split pane from 820 px of its own width.
    QPointer<QWidget> host = page;
    state->setWideLayoutQuery([host] { return host && host->width() >= 820; });
    state->setApprovalOpener([frame](ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                     std::optional<qint64> instanceId) -> QCoro::Task<> {
        if (frame)
            co_await frame->openApprovalFromNotification(bucket, taskId, instanceId);
    });
    desktop::DesktopIntegration &integration = desktop::DesktopIntegration::instance();
    QObject::connect(&integration, &desktop::DesktopIntegration::pendingNotificationTapChanged, state,
                     &message_centre::MessageCentreState::handleOpenConversationRequest);
    state->setOpenRequests([] { return desktop::DesktopIntegration::instance().pendingNotificationTap(); });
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
