/*
 * Builds the approval history of the detail page as a column of widgets, one row per timeline
 * entry, inside a section card. Each row pairs a painted marker on the left with title, time,
 * status pill, actor and an optional comment box on the right. The connector between entries is
 * drawn by each marker over its own row's height, so the gap between rows has to be part of the
 * row and not spacing of the column. Widgets are created without a parent and get one when a
 * layout takes them in.
 */
#include "app/approval/views/compact/compact_timeline_section.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/compact/compact_detail_parts.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/date_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace cs = compact_style;

namespace {

// Width of the marker's column and outer size of its circle, in pixels; the circle is centred,
// which leaves 2 on each side.
constexpr int kMarkerColumn = 18;
constexpr int kMarkerSize = 14;

// The marker of one entry and, except on the last row, the connector down to the next one.
class TimelineMarker : public QWidget
{
public:
    // Copies the few values that painting needs, so the entry need not outlive the constructor.
    TimelineMarker(const ApprovalTimelineEntry &entry, bool last)
        : m_accent(entry.accentColor), m_projected(entry.isProjected), m_last(last)
    {
        setObjectName(QStringLiteral("mobile-approval-timeline-node-") + entry.id);
        setFixedWidth(kMarkerColumn);
        // Expands vertically so that the marker becomes as tall as the text beside it; the
        // connector is drawn down to that height.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setProperty("projected", entry.isProjected);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 pixel pen is centred on the outline, so the circle is inset by 1 on each side: a
        // 12 pixel circle at (3, 3) covers 14 pixels, from 2 to 16.
        const QRectF circle((kMarkerColumn - kMarkerSize) / 2.0 + 1, 2 + 1, kMarkerSize - 2, kMarkerSize - 2);
        painter.setPen(QPen(m_accent, 2));
        painter.setBrush(m_projected ? QColor(Qt::white) : m_accent);
        painter.drawEllipse(circle);
        // A projected entry is a white disc with a ring and a dot of radius 2 in the accent
        // colour; any other is filled and gets the check mark.
        if (m_projected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_accent);
            painter.drawEllipse(circle.center(), 2, 2);
        } else {
            // A white check mark of size 9.
            QPainterPath check;
            const QPointF c = circle.center();
            check.moveTo(c + QPointF(-3.2, 0.2));
            check.lineTo(c + QPointF(-1.0, 2.4));
            check.lineTo(c + QPointF(3.4, -2.2));
            painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
        }
        if (!m_last) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(cs::kTimelineLine));
            const qreal top = 2 + kMarkerSize + 4;
            painter.drawRect(QRectF(kMarkerColumn / 2.0 - 1, top, 2, qMax(0.0, height() - top - 4)));
        }
    }

private:
    QColor m_accent;
    bool m_projected;
    bool m_last;
};

// Returns a row without a parent; the caller has to put it into a layout. Missing texts go through
// valueOrEmDash(), except the time, which is left out when blank.
QWidget *newTimelineRow(const ApprovalTimelineEntry &entry, bool last)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(9);
    line->addWidget(new TimelineMarker(entry, last));
    auto *content = new QVBoxLayout;
    // The gap to the next entry is a margin inside the row, so this row's marker covers it and the
    // connector reaches across. The last row needs neither.
    content->setContentsMargins(0, 0, 0, last ? 0 : 18);
    content->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *title = approvalLabel(kestrin::ui::valueOrEmDash(entry.title), 13, 700, cs::kSectionTitle);
    title->setWordWrap(true);
    // The stretch of 1 gives the title all spare width, which pushes the time to the right edge.
    top->addWidget(title, 1, Qt::AlignTop);
    if (!entry.timeText.trimmed().isEmpty())
        top->addWidget(approvalLabel(entry.timeText, 10.5, 400, cs::kTimelineTime), 0, Qt::AlignTop);
    content->addLayout(top);
    content->addSpacing(6);
    auto *chips = new QWidget;
    auto *wrap = new kestrin::ui::WrappingRowLayout(7, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    QColor fill = entry.accentColor;
    // The pill's background is its accent colour at 10 % opacity.
    fill.setAlphaF(0.10);
    auto *status = new ApprovalPill(kestrin::ui::valueOrEmDash(entry.actionLabel), approvalFont(10.5, 700), entry.accentColor,
                                    fill, 7, 2);
    status->setObjectName(QStringLiteral("mobile-approval-timeline-status-") + entry.id);
    wrap->addWidget(status);
    wrap->addWidget(approvalLabel(kestrin::ui::valueOrEmDash(entry.actorText), 11.5, 400, cs::kTimelineActor));
    content->addWidget(chips);
    if (timelineShowsComment(entry)) {
        content->addSpacing(8);
        QLabel *comment = approvalLabel(QString(), 12, 400, cs::kCommentText);
        comment->setObjectName(QStringLiteral("mobile-approval-timeline-comment-") + entry.id);
        comment->setTextFormat(Qt::RichText);
        // The label renders HTML, so both texts are escaped; otherwise a typed "<b>" would act as
        // markup instead of being shown. Passing both to one arg() call fills them in together, so
        // a "%1" or "%2" typed in a comment stays as it is.
        comment->setText(QStringLiteral("<span style=\"color:#8A94A6;font-weight:500\">%1：</span>%2")
                             .arg(compactTimelineCommentCaption(entry).toHtmlEscaped(),
                                  kestrin::ui::valueOrEmDash(entry.comment).toHtmlEscaped()));
        comment->setWordWrap(true);
        comment->setContentsMargins(10, 8, 10, 8);
        comment->setStyleSheet(QStringLiteral("QLabel{background:#F8FAFC;border:1px solid #EDF1F5;border-radius:8px;}"));
        content->addWidget(comment);
    }
    line->addLayout(content, 1);
    return row;
}

}  // namespace

// A submission is recognised by "提交" anywhere in the title or as the exact action label; its
// comment is captioned as the applicant's note, any other as an opinion.
QString compactTimelineCommentCaption(const ApprovalTimelineEntry &entry)
{
    return entry.title.contains(QStringLiteral("提交")) || entry.actionLabel == QStringLiteral("提交") ? QStringLiteral("申请说明")
                                                                                                   : QStringLiteral("审批意见");
}

// Hides comments that add nothing: the dash for a missing text, a repeat of the action label, such
// as "同意" under the action "同意", and the fixed waiting text. newTimelineRow() then leaves out both
// the box and the space above it.
bool timelineShowsComment(const ApprovalTimelineEntry &entry)
{
    const QString comment = kestrin::ui::valueOrEmDash(entry.comment);
    return comment != QStringLiteral("—") && comment != entry.actionLabel.trimmed() && comment != QStringLiteral("当前节点待处理");
}

// An empty timeline still yields the card, with a note in place of the rows, so callers need no
// case of their own.
QWidget *newCompactTimelineSection(const QList<ApprovalTimelineEntry> &timeline)
{
    QWidget *content = nullptr;
    if (timeline.isEmpty()) {
        content = newCompactEmptyNote(QStringLiteral("暂无审批流转记录"));
    } else {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The last entry is flagged so that its connector and bottom gap are dropped; with a
        // single entry no line is drawn at all.
        for (qsizetype i = 0; i < timeline.size(); ++i)
            column->addWidget(newTimelineRow(timeline[i], i == timeline.size() - 1));
    }
    return newCompactSectionCard(QStringLiteral("审批流程"), QColor(cs::kSectionAccent), content,
                                 QStringLiteral("mobile-approval-timeline"));
}

}  // namespace kestrin::approval
