// Following the links of notices from MessageCentreState.

#include "app/message_centre/message_centre_state.h"

#include "app/backend/files/attachment_opening.h"
#include "app/messaging/notice_routes.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/snack_bar.h"

#include <QUrl>

namespace kestrin::message_centre {

// Decides by link type. The type is trimmed and put in upper case, so " url " counts as URL; an
// empty value or an unknown type ends the call without a message.
QCoro::Task<> MessageCentreState::openNoticeLink(NoticeItem notice, bool desktopMode)
{
    const QString kind = notice.linkType.trimmed().toUpper();
    const QString value = notice.linkValue.value_or(QString()).trimmed();
    if (value.isEmpty())
        co_return;
    if (kind == QLatin1String("URL")) {
        const QUrl url(value, QUrl::StrictMode);
        // The scheme is compared in lower case. A mailto: link, for example, parses but ends with
        // the notice below, because its scheme is not a web one.
        const QString scheme = url.scheme().toLower();
        // Only web addresses leave the application; a server must not make the client launch
        // local files or other handlers.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
            showCentreSnack(QStringLiteral("通知链接无效，无法打开"));
            co_return;
        }
        if (!backend::launchUrl(url, backend::UrlLaunchMode::externalApplication))
            showCentreSnack(QStringLiteral("当前设备无法打开该链接"));
        co_return;
    }
    if (kind != QLatin1String("ROUTE"))
        co_return;
    // The normalised route is tried as a message centre page first, then as a workflow target;
    // what matches neither is shown to the user in a dialog.
    const QString route = messaging::normalizeNoticeRoute(value);
    if (messaging::isMessageCentreRoute(route)) {
        openMessageTabFromNotice(notice, desktopMode);
        co_return;
    }
    if (const std::optional<messaging::WorkflowTarget> target = messaging::workflowTargetOf(route)) {
        auto opening = openApprovalFromNotice(target->bucket, target->taskId, target->instanceId);
        co_await std::move(opening);
        co_return;
    }
    auto showing = ui::showNoticeTextDialog(m_hostPage, QStringLiteral("暂不支持打开"),
                                            QStringLiteral("移动端暂不支持直接打开该内部通知链接：") + route);
    co_await std::move(showing);
}

void MessageCentreState::openMessageTabFromNotice(const NoticeItem &notice, bool desktopMode)
{
    const bool friendRequest = isFriendRequestNotice(notice);
    // The position of the friend requests category depends on the account's mode: 1 for personal,
    // otherwise 2. selectContactCategory derives the same index, and the two must stay in step.
    const int requestsCategory = backend::identityModeOf(m_session.user) == ui::AppIdentityMode::personal ? 1 : 2;
    applyCentreState([&](MessageCentreData &d) {
        d.searchText.clear();
        if (friendRequest) {
            d.tabIndex = 2;
            d.contactsSubTab = requestsCategory;
        } else {
            d.tabIndex = 0;
        }
        // With desktopMode the conversation tab gets its last selection back, while the contacts
        // tab leaves no conversation selected.
        if (desktopMode)
            d.selectedKey = d.tabIndex == 0 ? d.lastSelectedKey : std::nullopt;
    });
    refreshAll(false);
}

QCoro::Task<> MessageCentreState::openApprovalFromNotice(ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                                        std::optional<qint64> instanceId)
{
    // Only the split pane has a frame section beside it to switch to; narrower, the centre's pages
    // cover the window, and so does the approval page.
    const ApprovalOpener &open = m_openApproval && isWideCentreLayout() ? m_openApproval : m_pushCompactApproval;
    // An unset m_openApproval leads to m_pushCompactApproval even in the wide layout; if the
    // chosen opener is empty, the call ends quietly.
    if (!open)
        co_return;
    auto opening = open(bucket, taskId, instanceId);
    co_await std::move(opening);
}

}  // namespace kestrin::message_centre
