#include "app/message_centre/views/notice_detail_pane.h"

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/centre_state_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {


QLabel *noticePlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

QWidget *createNoticeDetailView(MessageCentreState &, const NoticeItem &notice, const std::optional<FriendRequestCard> &,
                                QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("desktop-notice-detail-") + QString::number(notice.id));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    QLabel *title = noticePlainLabel(notice.title, view);
    title->setObjectName(QStringLiteral("desktop-notice-detail-title"));
    title->setFont(rowFont(title->font(), 18, QFont::Bold));
    column->addWidget(title);
    QLabel *time = noticePlainLabel(notice.timeLabel, view);
    time->setStyleSheet(QStringLiteral("color: #98A2B3;"));
    column->addWidget(time);
    column->addWidget(noticePlainLabel(notice.body, view));
    column->addStretch(1);
    return view;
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
        if (!m_loading || m_loadingTitle != d.selectedNotice->title) {
            delete m_loading;
            m_loadingTitle = d.selectedNotice->title;
            m_loading = new messaging::NoticeDetailLoading(m_loadingTitle, m_stack);
            m_stack->addWidget(m_loading);
        }
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!m_detail || m_detailNotice != d.selectedNotice || m_detailRequest != d.selectedNoticeRequest) {
        if (m_detail) {
            m_stack->removeWidget(m_detail);
            m_detail->deleteLater();
        }
        m_detailNotice = d.selectedNotice;
        m_detailRequest = d.selectedNoticeRequest;
        m_detail = createNoticeDetailView(*m_state, *d.selectedNotice, d.selectedNoticeRequest, m_stack);
        m_stack->addWidget(m_detail);
    }
    m_stack->setCurrentWidget(m_detail);
}

}  // namespace kestrin::message_centre
