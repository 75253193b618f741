#include "app/message_centre/views/notice_detail_pane.h"

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/row_painting.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

QWidget *noticeDetailPlaceholder(QWidget *parent)
{
    auto *placeholder = new QWidget(parent);
    placeholder->setObjectName(QStringLiteral("desktop-notice-empty-detail"));
    auto *column = new QVBoxLayout(placeholder);
    column->addStretch(1);
    auto *icon = new QLabel(placeholder);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("notifications_none"), ui::IconStyle::outlined, QColor(0x98, 0xA2, 0xB3),
                                       40, placeholder->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("请选择一条通知"), placeholder);
    title->setFont(rowFont(title->font(), 16, QFont::Bold));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(QStringLiteral("通知内容和可执行操作将在这里显示"), placeholder);
    hint->setStyleSheet(QStringLiteral("color: #667085;"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return placeholder;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

QString noticeLoadingText(const QString &title) { return QStringLiteral("正在加载“") + title + QStringLiteral("”"); }

QWidget *createNoticeDetailView(MessageCentreState &, const NoticeItem &notice, const std::optional<FriendRequestCard> &,
                                QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("desktop-notice-detail-") + QString::number(notice.id));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    QLabel *title = plainLabel(notice.title, view);
    title->setObjectName(QStringLiteral("desktop-notice-detail-title"));
    title->setFont(rowFont(title->font(), 18, QFont::Bold));
    column->addWidget(title);
    QLabel *time = plainLabel(notice.timeLabel, view);
    time->setStyleSheet(QStringLiteral("color: #98A2B3;"));
    column->addWidget(time);
    column->addWidget(plainLabel(notice.body, view));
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
    m_placeholder = noticeDetailPlaceholder(m_stack);
    m_stack->addWidget(m_placeholder);
    m_loading = new QWidget(m_stack);
    m_loading->setObjectName(QStringLiteral("desktop-notice-detail-loading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ui::ProgressRing(28, m_loading), 0, Qt::AlignHCenter);
    m_loadingText = new ui::ElidedLabel(QString(), m_loading);
    m_loadingText->setObjectName(QStringLiteral("desktop-notice-detail-loading-text"));
    m_loadingText->setAlignment(Qt::AlignHCenter);
    loadingColumn->addWidget(m_loadingText);
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loading);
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
        m_loadingText->setFullText(noticeLoadingText(d.selectedNotice->title));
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
