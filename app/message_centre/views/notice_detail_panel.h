#pragma once
// The detail of one system notice: a panel beside the notice list on the desktop, the body of a
// pushed page in the compact presentation. It shows who sent the notice and when, when it was read,
// its text and a button that opens its target; for friend-request notices the request card, whose
// answers and the 5 s refresh go through the callbacks the message centre supplies. The panel
// itself calls no backend.

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/views/friend_request_notice_card.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace kestrin::message_centre {

struct NoticeDetailConfig {
    using RequestLoader = std::function<QCoro::Task<std::optional<FriendRequestCard>>()>;
    using RequestAnswer = std::function<QCoro::Task<std::optional<FriendRequestCard>>(FriendRequestCard)>;

    NoticeItem notice;
    bool desktop = true;
    bool friendRequestNotice = false;
    std::optional<FriendRequestCard> initialRequest;
    RequestLoader loadRequest;
    RequestAnswer accept;
    RequestAnswer reject;
    // Opens the notice's target; empty when the notice has none (no button then).
    std::function<void()> openTarget;
};

class NoticeDetailPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshIntervalMs = 5000;

    // View key "desktop-notice-detail-" or "mobile-notice-detail-" + the notice id.
    explicit NoticeDetailPanel(NoticeDetailConfig config, QWidget *parent = nullptr);

    // The centre rebuilt the panel for the same notice: a different initial request replaces the
    // shown one; the same one changes nothing.
    void setInitialRequest(const std::optional<FriendRequestCard> &request);

    const std::optional<FriendRequestCard> &shownRequest() const { return m_request; }
    std::optional<FriendRequestAnswer> busyAction() const { return m_busy; }
    bool isRefreshing() const { return m_refreshing; }
    // Runs only for friend-request notices, for as long as the panel lives.
    QTimer *refreshTimer() const { return m_refreshTimer; }

    QCoro::Task<> respondToFriendRequest(bool accept);
    // One refresh tick: skipped while a refresh or an answer runs.
    QCoro::Task<> loadLazyDetailOnce();

private:
    QWidget *buildDesktopBody();
    QWidget *buildCompactBody();
    QWidget *buildOpenButton();
    QWidget *noticeAvatar(int size);
    void showState();

    NoticeDetailConfig m_config;
    std::optional<FriendRequestCard> m_request;
    std::optional<FriendRequestAnswer> m_busy;
    bool m_refreshing = false;
    QTimer *m_refreshTimer = nullptr;
    FriendRequestNoticeCard *m_requestCard = nullptr;
};

}  // namespace kestrin::message_centre
