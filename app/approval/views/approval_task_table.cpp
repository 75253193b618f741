/*
 * Builds the card that holds the wide approval table: title bar with figures, column header, a
 * body and a footer. setState is the single entry for new data; it shows exactly one of skeleton,
 * error, empty view or rows, and hands the tasks to the model. The rows view does not scroll
 * itself but is kept as tall as its rows, so its height has to follow each change in their number.
 * Clicks on a row and the retry request leave the card as signals.
 */
#include "app/approval/views/approval_task_table.h"

#include "app/approval/views/approval_list_states.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/approval_task_list_model.h"
#include "app/approval/views/approval_task_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

QWidget *approvalTableDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget does not paint its palette's Window colour unless this is set; without it
    // the line would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(style::kCardBorder));
    line->setPalette(palette);
    return line;
}

// Hiding the returned box hides the padding too, so callers toggle the box and not the child. The
// layout makes the box the child's parent, which is why the child can be created without one.
QWidget *approvalPaddedBox(QWidget *child, int padding, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(child);
    return box;
}

// The first arg call fills %1 to %3 in one go and the second puts the count in %4. The label goes
// in as HTML, so it must not contain markup characters.
QString approvalStatHtml(const char *label, int count, QRgb colour)
{
    return QStringLiteral("<span style=\"font-size:11px;font-weight:500;color:%1\">%2 </span>"
                          "<span style=\"font-size:11px;font-weight:700;color:%3\">%4</span>")
        .arg(QColor(style::kTextFaint).name(), QString::fromUtf8(label), QColor(colour).name())
        .arg(count);
}

}  // namespace

// Zero counts are left out: urgent 2, overdue 0 and todayNew 5 give two parts. With no part the
// result is empty, which setState uses to hide the label.
QString approvalTableStatsHtml(const ApprovalCounts &counts)
{
    QStringList parts;
    if (counts.urgent > 0)
        parts << approvalStatHtml("紧急", counts.urgent, style::kStatUrgent);
    if (counts.overdue > 0)
        parts << approvalStatHtml("已超时", counts.overdue, style::kStatOverdue);
    if (counts.todayNew > 0)
        parts << approvalStatHtml("今日新增", counts.todayNew, style::kStatTodayNew);
    // HTML collapses ordinary spaces, so the gap is made of non-breaking ones.
    return parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
}

ApprovalTaskRowsView::ApprovalTaskRowsView(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("desktop-approval-task-rows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bars, because updateHeight makes the view as tall as all its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one row and reuse the size; valid only while the delegate gives all
    // rows the same height.
    setUniformItemSizes(true);
    setMouseTracking(true);
    // Hover tracking on the viewport supplies the mouse-over state from which the delegate picks
    // the row colour.
    viewport()->setAttribute(Qt::WA_Hover);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    // Item views fill their viewport with the Base colour, so this is the role to set, not Window.
    palette.setColor(QPalette::Base, QColor(style::kCardBackground));
    setPalette(palette);
}

QSize ApprovalTaskRowsView::sizeHint() const
{
    const int rows = model() ? model()->rowCount() : 0;
    // The - 1 cuts off the divider pixel of the last row; qMax turns the -1 of an empty model into
    // 0.
    return {200, qMax(0, rows * ApprovalTaskRowDelegate::rowHeight() - 1)};
}

// Has to run after each change in the number of rows, or rows are cut off or blank space remains.
void ApprovalTaskRowsView::updateHeight()
{
    setFixedHeight(sizeHint().height());
}

ApprovalColumnHeader::ApprovalColumnHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-column-header"));
    setFixedHeight(style::kWideColumnHeaderHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ApprovalColumnHeader::setBucket(ApprovalBucket bucket)
{
    m_bucket = bucket;
    // A repaint is enough, since labels and geometry are worked out from m_bucket while painting.
    update();
}

QStringList ApprovalColumnHeader::labels() const
{
    QStringList labels{QStringLiteral("审批事项")};
    for (const ApprovalColumn &column : approvalTableColumns(m_bucket))
        labels << column.label;
    labels << QStringLiteral("操作");
    return labels;
}

void ApprovalColumnHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(style::kSoftFill));
    painter.setFont(approvalFont(11, 600));
    painter.setPen(QColor(style::kTextFaint));
    // The same function that places the row cells, so labels and cells line up as long as header
    // and rows have the same left edge and width.
    const ApprovalColumnGeometry geometry = approvalColumnGeometry(m_bucket, rect());
    const QStringList texts = labels();
    painter.drawText(geometry.itemCell, Qt::AlignLeft | Qt::AlignVCenter, texts.first());
    for (int i = 0; i < geometry.dataCells.size(); ++i)
        painter.drawText(geometry.dataCells[i], Qt::AlignLeft | Qt::AlignVCenter, texts.value(i + 1));
    painter.drawText(geometry.actionCell, Qt::AlignCenter, texts.last());
}

ApprovalTaskTable::ApprovalTaskTable(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-task-table"));
    auto *column = new QVBoxLayout(this);
    // Leaves the outer pixel free for the border that paintEvent draws; the children would cover
    // it otherwise.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setFixedHeight(style::kWideTitleBarHeight);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(16, 0, 16, 0);
    titleRow->setSpacing(0);
    m_title = approvalLabel(QString(), 15, 700, style::kTextStrong, titleBar);
    m_title->setObjectName(QStringLiteral("desktop-approval-table-title"));
    titleRow->addWidget(m_title);
    titleRow->addSpacing(20);
    m_stats = new QLabel(titleBar);
    m_stats->setObjectName(QStringLiteral("desktop-approval-inline-stats"));
    m_stats->setTextFormat(Qt::RichText);
    m_stats->setFont(approvalFont(11));
    titleRow->addWidget(m_stats);
    titleRow->addStretch(1);
    m_count = approvalLabel(QString(), 11, 400, style::kTextFaint, titleBar);
    m_count->setObjectName(QStringLiteral("desktop-approval-table-count"));
    titleRow->addWidget(m_count);
    column->addWidget(titleBar);

    column->addWidget(approvalTableDivider(this));
    m_header = new ApprovalColumnHeader(this);
    column->addWidget(m_header);
    column->addWidget(approvalTableDivider(this));

    // Skeleton, error, empty view and rows share this column one below another; setState makes one
    // of them visible and the layout gives the hidden ones no space.
    m_skeleton = new ApprovalTableSkeleton(this);
    column->addWidget(m_skeleton);
    m_error = new ApprovalListErrorView;
    m_errorBox = approvalPaddedBox(m_error, 24, this);
    column->addWidget(m_errorBox);
    connect(m_error, &ApprovalListErrorView::retryRequested, this, &ApprovalTaskTable::retryRequested);
    m_empty = new ApprovalListEmptyView;
    m_emptyBox = approvalPaddedBox(m_empty, 24, this);
    column->addWidget(m_emptyBox);

    m_model = new ApprovalTaskListModel(this);
    m_rows = new ApprovalTaskRowsView(this);
    // A view does not take ownership of its delegate, so the delegate gets the view as its parent
    // to be deleted with it.
    m_rows->setItemDelegate(new ApprovalTaskRowDelegate(m_rows));
    m_rows->setModel(m_model);
    column->addWidget(m_rows);
    // Insertions and resets are the only signals setTasks sends that change the number of rows;
    // dataChanged leaves the height as it is.
    connect(m_model, &QAbstractItemModel::rowsInserted, m_rows, &ApprovalTaskRowsView::updateHeight);
    connect(m_model, &QAbstractItemModel::modelReset, m_rows, &ApprovalTaskRowsView::updateHeight);
    // A click anywhere in the row opens the task, the painted button included, as that is no
    // widget of its own.
    connect(m_rows, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_model->rowCount())
            Q_EMIT taskOpened(m_model->task(index.row()));
    });

    m_footer = new ApprovalListFooter(this);
    m_footerBox = new QWidget(this);
    auto *footerColumn = new QVBoxLayout(m_footerBox);
    footerColumn->setContentsMargins(16, 16, 16, 16);
    footerColumn->addWidget(m_footer);
    column->addWidget(m_footerBox);
}

void ApprovalTaskTable::setState(ApprovalBucket bucket, const ApprovalBucketState &state)
{
    m_title->setText(approvalBucketListTitle(bucket));
    const QString stats = bucket == ApprovalBucket::todo ? approvalTableStatsHtml(state.counts) : QString();
    m_stats->setText(stats);
    m_stats->setVisible(!stats.isEmpty());
    const int visible = int(state.visibleTasks.size());
    m_count->setText(approvalTableCountText(state.loading, visible, state.total));
    m_header->setBucket(bucket);

    // The order of the tests sets the priority. Loading with 20 tasks on show keeps the rows,
    // loading with none shows the skeleton, and an error outside that case replaces the rows even
    // when tasks are present.
    const bool skeleton = state.loading && visible == 0;
    const bool error = !skeleton && state.errorText.has_value();
    const bool rows = !skeleton && !error && visible > 0;
    const bool empty = !skeleton && !error && !rows;
    m_skeleton->setVisible(skeleton);
    m_errorBox->setVisible(error);
    if (error)
        m_error->setMessage(*state.errorText);
    m_emptyBox->setVisible(empty);
    if (empty)
        m_empty->setContent(state.keyword, bucket);
    // The model is fed in all four cases, so hidden rows still match the current bucket and tasks.
    m_model->setTasks(bucket, state.visibleTasks);
    m_rows->updateHeight();
    m_rows->setVisible(rows);
    m_footer->setState(state.hasMore, state.loadingMore);
    // The footer appears only below rows, and only while more can be loaded or is being loaded.
    m_footerBox->setVisible(rows && (state.hasMore || state.loadingMore));
}

void ApprovalTaskTable::resizeEvent(QResizeEvent *event)
{
    // The card clips its rows to its rounded corners.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 12, 12);
    // A mask cuts whole pixels and applies to child widgets too, so the square rows cannot cover
    // the rounded corners. It depends on the size and is therefore rebuilt on each resize.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void ApprovalTaskTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(style::kCardBorder), 1));
    painter.setBrush(QColor(style::kCardBackground));
    // A 1 px pen is centred on its path; moving the path in by half a pixel makes the border fill
    // whole pixels. On a 400 px wide card it runs from 0.5 to 399.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace kestrin::approval
