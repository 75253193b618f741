/*
 * Connects the centre's state to notice detail panels. createNoticeDetailView() packs one notice
 * into a config of callbacks, each holding a weak pointer to the state and its own copy of the
 * notice, so a call after the state is gone has no effect. The pane keeps its views in a stack and
 * picks one in sync(), which runs once at construction and again on every centreChanged. Answers
 * leave a panel through the callbacks, while a changed selection or request comes back through
 * sync().
 */
#include "app/message_centre/views/notice_detail_pane.h"

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/notice_detail_panel.h"
#include "app/message_centre/views/notice_detail_texts.h"
#include "app/messaging/notice_routes.h"
#include "app/messaging/views/centre_state_views.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

// A free coroutine with by-value parameters holds the pointer and the notice in its own frame, so
// both last through the wait even if the lambda that called it is destroyed. Without a centre the
// result is empty, which makes the panel keep the request it shows.
QCoro::Task<std::optional<FriendRequestCard>> reloadNoticeRequest(QPointer<MessageCentreState> centre, NoticeItem notice)
{
    if (!centre)
        co_return std::nullopt;
    co_return co_await centre->reloadNoticeFriendRequest(std::move(notice));
}

QCoro::Task<std::optional<FriendRequestCard>> answerNoticeRequest(QPointer<MessageCentreState> centre, NoticeItem notice,
                                                                  FriendRequestCard card, bool accept)
{
    if (!centre)
        co_return std::nullopt;
    co_return co_await centre->respondToFriendRequestNotice(std::move(notice), std::move(card), accept);
}

}  // namespace

NoticeDetailPanel *createNoticeDetailView(MessageCentreState &state, const NoticeItem &notice,
                                          const std::optional<FriendRequestCard> &request, bool desktop,
                                          QWidget *parent, std::function<void()> closePage)
{
    const QPointer<MessageCentreState> centre(&state);
    NoticeDetailConfig config;
    config.notice = notice;
    config.desktop = desktop;
    config.friendRequestNotice = isFriendRequestNotice(notice);
    config.initialRequest = request;
    config.loadRequest = [centre, notice] { return reloadNoticeRequest(centre, notice); };
    config.accept = [centre, notice](FriendRequestCard card) { return answerNoticeRequest(centre, notice, std::move(card), true); };
    config.reject = [centre, notice](FriendRequestCard card) { return answerNoticeRequest(centre, notice, std::move(card), false); };
    if (noticeHasOpenTarget(notice))
        config.openTarget = [centre, notice, desktop, closePage = std::move(closePage)] {
            if (!centre)
                return;
            // A missing link value becomes an empty string here, and the type is compared trimmed
            // and upper-cased, so " route " counts as ROUTE.
            const QString route = messaging::normalizeNoticeRoute(notice.linkValue.value_or(QString()).trimmed());
            if (closePage && notice.linkType.trimmed().toUpper() == QLatin1String("ROUTE")
                && messaging::isMessageCentreRoute(route))
                closePage();
            centre->openNoticeLink(notice, desktop);
        };
    auto *panel = new NoticeDetailPanel(std::move(config), parent);
    return panel;
}

NoticeDetailPane::NoticeDetailPane(MessageCentreState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-notice-detail-pane"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-notice-detail-pane { background: #F7F9FC; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_placeholder = new messaging::NoticeDetailPlaceholder(m_stack);
    m_stack->addWidget(m_placeholder);
    column->addWidget(m_stack);
    connect(state, &MessageCentreState::centreChanged, this, [this] { sync(); });
    sync();
}

QWidget *NoticeDetailPane::shownView() const { return m_stack->currentWidget(); }

void NoticeDetailPane::sync()
{
    const MessageCentreData &d = m_state->data();
    if (!d.selectedNotice) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    if (d.noticeDetailLoading) {
        // The loading view is keyed by title alone: another notice with an equal title keeps the
        // view, a different title replaces it.
        if (!m_loading || m_loadingTitle != d.selectedNotice->title) {
            delete m_loading;
            m_loadingTitle = d.selectedNotice->title;
            m_loading = new messaging::NoticeDetailLoading(m_loadingTitle, m_stack);
            m_stack->addWidget(m_loading);
        }
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // A panel fills in the notice's texts only while it is built, so a notice that compares
    // unequal to the last one needs a new panel.
    if (!m_detail || m_detailNotice != d.selectedNotice) {
        if (m_detail) {
            // The old panel leaves the stack at once but lives until control returns to the event
            // loop, so a handler of its own that led here can still finish.
            m_stack->removeWidget(m_detail);
            m_detail->deleteLater();
        }
        m_detailNotice = d.selectedNotice;
        m_detail = createNoticeDetailView(*m_state, *d.selectedNotice, d.selectedNoticeRequest, true, m_stack);
        m_stack->addWidget(m_detail);
    } else {
        m_detail->setInitialRequest(d.selectedNoticeRequest);
    }
    m_stack->setCurrentWidget(m_detail);
}

}  // namespace kestrin::message_centre
