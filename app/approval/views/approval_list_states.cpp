/*
 * Shows what a list has to say when rows are missing or still to come: an error card, an empty
 * card, a paging footer and a loading skeleton. The views hold no list state and load nothing;
 * their owner pushes a message, a keyword with its bucket, or the paging flags into them. The
 * error card passes its button's click on as a signal, and the owner decides what to reload. Both
 * cards draw their background through one shared function, differing in radius and border colour.
 */
#include "app/approval/views/approval_list_states.h"

#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

void paintListStateCard(QWidget *widget, qreal radius, QRgb border)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(border), 1));
    painter.setBrush(QColor(style::kCardBackground));
    // A pen of width 1 is centred on its path, so the path is moved in by half a pixel. For a
    // widget of 100 x 40 it runs from 0.5 to 99.5 and from 0.5 to 39.5, and the stroke fills
    // exactly the outermost pixels instead of being cut off or blurred.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace

ApprovalListErrorView::ApprovalListErrorView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("approval-list-error"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setPixmap(kestrin::ui::materialPixmap(QStringLiteral("error_outline"), kestrin::ui::IconStyle::outlined,
                                                QColor(style::kErrorIcon), 34, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(approvalLabel(QStringLiteral("审批数据加载失败"), 15, 700, style::kTextTitle, this), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    // Created empty and filled by setMessage(). Word wrap lets a long message grow the card
    // downwards instead of forcing it wider.
    m_message = approvalLabel(QString(), 12, 400, style::kTextMuted, this);
    m_message->setObjectName(QStringLiteral("approval-list-error-message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
    column->addSpacing(12);
    m_retry = new QPushButton(kestrin::ui::materialIcon(QStringLiteral("refresh"), kestrin::ui::IconStyle::outlined,
                                                        QColor(style::kAccent), 16),
                              QStringLiteral("重新加载"), this);
    m_retry->setObjectName(QStringLiteral("approval-list-retry"));
    kestrin::ui::setButtonKind(m_retry, kestrin::ui::ButtonKind::outlined);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    // Signal to signal: the view does not disable the button or change its message on a click, so
    // whatever shows the progress of a retry lies with the receiver.
    connect(m_retry, &QPushButton::clicked, this, &ApprovalListErrorView::retryRequested);
}

void ApprovalListErrorView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString ApprovalListErrorView::message() const
{
    return m_message->text();
}

void ApprovalListErrorView::paintEvent(QPaintEvent *)
{
    paintListStateCard(this, 16, style::kErrorCardBorder);
}

ApprovalListEmptyView::ApprovalListEmptyView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("approval-list-empty"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(approvalLabel(QStringLiteral("当前没有匹配的审批记录"), 15, 800, style::kTextTitle, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(8);
    m_sentence = approvalLabel(QString(), 12, 400, style::kTextEmptyHint, this);
    m_sentence->setObjectName(QStringLiteral("approval-list-empty-text"));
    m_sentence->setWordWrap(true);
    m_sentence->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_sentence);
}

void ApprovalListEmptyView::setContent(const QString &keyword, ApprovalBucket bucket)
{
    m_sentence->setText(approvalEmptyListText(keyword, bucket));
}

QString ApprovalListEmptyView::sentence() const
{
    return m_sentence->text();
}

void ApprovalListEmptyView::paintEvent(QPaintEvent *)
{
    paintListStateCard(this, 18, style::kSoftCardBorder);
}

ApprovalListFooter::ApprovalListFooter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("approval-list-footer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 14, 0, 2);
    row->setSpacing(8);
    // This stretch and the one after the text keep the pair centred. A hidden ring gives up its
    // room in the layout, so the text alone is centred too.
    row->addStretch(1);
    m_ring = new kestrin::ui::ProgressRing(14, this);
    row->addWidget(m_ring);
    m_text = approvalLabel(QString(), 11, 400, style::kTextQuiet, this);
    m_text->setObjectName(QStringLiteral("approval-list-footer-text"));
    row->addWidget(m_text);
    row->addStretch(1);
    // Starts hidden. This must stay last in the constructor, as setState() uses both the ring and
    // the text.
    setState(false, false);
}

void ApprovalListFooter::setState(bool hasMore, bool loadingMore)
{
    // Loading alone is enough to show the footer, even when hasMore is false. The text is set in
    // the hidden state as well, which is why text() has to check for it.
    setVisible(hasMore || loadingMore);
    m_ring->setVisible(loadingMore);
    m_text->setText(loadingMore ? QStringLiteral("加载更多审批中") : QStringLiteral("继续上滑查看后续审批"));
    setLabelStyle(m_text, 11, 400, QColor(loadingMore ? style::kTextMuted : style::kTextQuiet));
}

QString ApprovalListFooter::text() const
{
    // isHidden() tells whether the footer itself was hidden, not whether it is on screen, so the
    // text can be read even while a parent window is not shown yet.
    return isHidden() ? QString() : m_text->text();
}

ApprovalTableSkeleton::ApprovalTableSkeleton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-table-skeleton"));
    // With a fixed vertical policy the hint's height is the height a layout gives it, while the
    // width stretches with the list.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ApprovalTableSkeleton::sizeHint() const
{
    // 16 above, three bars of 54, two gaps of 12 and 16 below: 218 in all. paintEvent() repeats
    // these numbers, so both must change together.
    return {200, 16 + 3 * 54 + 2 * 12 + 16};
}

void ApprovalTableSkeleton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(style::kSkeletonBar));
    for (int i = 0; i < 3; ++i)
        painter.drawRoundedRect(QRectF(16, 16 + i * (54 + 12), width() - 32, 54), 8, 8);
}

}  // namespace kestrin::approval
