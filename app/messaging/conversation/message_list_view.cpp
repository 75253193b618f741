/*
 * Shows a list model as a vertical scroll area whose rows the item delegate sizes, draws and
 * hit-tests. A model signal first updates m_heights, then updateScrollRange turns the new total
 * into a scroll range and offset, and relayout measures the rows near the viewport, which can
 * correct the offset again. The scroll bar's value is the one scroll position: drags, keys, the
 * wheel, jumpTo and the animation all act through it. Its changes come back through
 * scrollContentsBy, which measures the rows that came near, except while m_adjusting marks a
 * change made by updateScrollRange itself.
 */
#include "app/messaging/conversation/message_list_view.h"


#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kestrin::messaging {

MessageListView::MessageListView(QWidget *parent) : QAbstractScrollArea(parent)
{
    ui::installPaintedListAccessible();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button pressed would not reach the delegate through
    // viewportEvent.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 2px; }"
        "QScrollBar::handle:vertical { background: #C9D2DE; border-radius: 2px; min-height: 32px; }"
        "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page { height: 0; background: none; }"));
    // sliderMoved arrives before the bar takes the new value, so value() is still the old position
    // and the comparison gives the direction.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        m_animation.stop();
        Q_EMIT userScrolled(value < verticalScrollBar()->value());
    });
    // Handles line, page and jump-to-end steps. SliderMove is left out because a drag is reported
    // by sliderMoved and the wheel by wheelEvent; handling it here would report them twice.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove)
            return;
        m_animation.stop();
        const bool up = action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderPageStepSub ||
                        action == QAbstractSlider::SliderToMinimum;
        Q_EMIT userScrolled(up);
    });
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(qRound(value.toDouble())); });
}

void MessageListView::setModel(QAbstractItemModel *model)
{
    // Drops the connections to the old model, whose signals would otherwise change the heights of
    // the new one. The view does not own either model.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &MessageListView::onRowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MessageListView::onRowsRemoved);
        connect(model, &QAbstractItemModel::dataChanged, this, &MessageListView::onDataChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &MessageListView::onModelReset);
        // A layout change may reorder rows, and heights are kept by row number, so it is treated
        // like a reset.
        connect(model, &QAbstractItemModel::layoutChanged, this, &MessageListView::onModelReset);
    }
    onModelReset();
}

void MessageListView::setItemDelegate(QAbstractItemDelegate *delegate)
{
    m_delegate = delegate;
    if (delegate)
        connect(delegate, &QAbstractItemDelegate::sizeHintChanged, this, [this](const QModelIndex &index) {
            // Only the row named by the signal loses its measurement; relayout measures it again
            // if it is near the viewport, otherwise it waits until it comes near.
            if (index.isValid() && index.row() < m_heights.size())
                m_heights.setMeasured(index.row(), false);
            relayout();
        });
    // Heights come from the delegate's size hints, so those taken from the previous one no longer
    // count.
    m_heights.forgetMeasurements();
    relayout();
}

long long MessageListView::contentHeight() const
{
    return kPaddingTop + m_heights.total() + kPaddingBottom;
}

QStyleOptionViewItem MessageListView::optionForRow(int row) const
{
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.rect = visualRect(row);
    option.rect.setLeft(kPaddingSide);
    // QRect's right edge is inclusive, hence the -1: a viewport 400 wide gives 8 to 391, which is
    // the same 384 pixels as in visualRect.
    option.rect.setRight(viewport()->width() - kPaddingSide - 1);
    option.features = QStyleOptionViewItem::WrapText;
    return option;
}

QRect MessageListView::visualRect(int row) const
{
    if (row < 0 || row >= m_heights.size())
        return {};
    const long long top = kPaddingTop + m_heights.offsetOf(row) - verticalScrollBar()->value();
    return QRect(kPaddingSide, int(top), std::max(0, viewport()->width() - 2 * kPaddingSide), m_heights.height(row));
}

bool MessageListView::isRowVisible(int row) const
{
    const QRect rect = visualRect(row);
    return rect.isValid() && rect.bottom() >= 0 && rect.top() < viewport()->height();
}

int MessageListView::firstVisibleRow() const
{
    if (m_heights.size() == 0)
        return -1;
    // While the top padding is still in view the difference is negative; clamping it to 0 gives
    // the first row.
    return m_heights.rowAt(std::max<long long>(0, verticalScrollBar()->value() - kPaddingTop));
}

int MessageListView::rowAt(const QPoint &viewportPoint) const
{
    if (m_heights.size() == 0)
        return -1;
    const long long y = viewportPoint.y() + verticalScrollBar()->value() - kPaddingTop;
    // A point in the top or bottom padding, or below a short list, belongs to no row.
    if (y < 0 || y >= m_heights.total())
        return -1;
    return m_heights.rowAt(y);
}

double MessageListView::offsetToReveal(int row, double alignment) const
{
    const long long top = kPaddingTop + m_heights.offsetOf(row);
    // With a viewport of 600, a row 100 high whose top is at 1008 and alignment 0.5, the target is
    // 1008 - 0.5 * 500 = 758. Heights of unmeasured rows are estimates, so the result can shift
    // once they are measured.
    const double target = top - alignment * (viewport()->height() - m_heights.height(row));
    return std::clamp(target, 0.0, maxExtent());
}

void MessageListView::placeRowAt(int row, int viewportTop)
{
    // Each jump can measure rows above the target and so move it, which is why the position is
    // checked again. Four passes bound the loop when the row cannot reach viewportTop, for example
    // near the end of the list.
    for (int pass = 0; pass < 4 && row >= 0 && row < m_heights.size(); ++pass) {
        const QRect rect = visualRect(row);
        if (rect.top() == viewportTop)
            return;
        jumpTo(offset() + rect.top() - viewportTop);
    }
}

void MessageListView::jumpTo(double offset)
{
    m_animation.stop();
    verticalScrollBar()->setValue(qRound(std::clamp(offset, 0.0, maxExtent())));
}

void MessageListView::animateTo(double offset, int durationMs, const QEasingCurve &curve)
{
    m_animation.stop();
    m_animation.setStartValue(this->offset());
    // Clamped to the extent known now; updateScrollRange moves both ends of the animation when
    // heights above change on the way.
    m_animation.setEndValue(std::clamp(offset, 0.0, maxExtent()));
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(curve);
    m_animation.start();
}

void MessageListView::relayout()
{
    measureNearViewport();
    viewport()->update();
}

void MessageListView::updateScrollRange(bool keepEnd, long long anchorShift)
{
    QScrollBar *bar = verticalScrollBar();
    // Read before setRange, which may clamp the bar's value to the new range.
    const int oldValue = bar->value();
    const long long maximum = std::max<long long>(0, contentHeight() - viewport()->height());
    // Setting the range or value calls scrollContentsBy at once; the flag keeps that from starting
    // a measurement inside this one.
    m_adjusting = true;
    bar->setPageStep(std::max(1, viewport()->height()));
    // Content height is counted in long long, but the bar holds an int.
    bar->setRange(0, int(std::min<long long>(maximum, INT_MAX)));
    // keepEnd wins over the shift. Otherwise the offset follows the content: at 500, with rows
    // above grown by 28, it becomes 528 and the visible rows stay where they are.
    bar->setValue(keepEnd ? bar->maximum() : int(std::clamp<long long>(oldValue + anchorShift, 0, bar->maximum())));
    // A running animation travels through the same content: it moves with it.
    if (anchorShift != 0 && !keepEnd && isAnimating()) {
        m_animation.setStartValue(m_animation.startValue().toDouble() + double(anchorShift));
        m_animation.setEndValue(m_animation.endValue().toDouble() + double(anchorShift));
    }
    m_adjusting = false;
}

void MessageListView::measureNearViewport()
{
    if (!m_model || !m_delegate || m_heights.size() == 0) {
        updateScrollRange(false, 0);
        return;
    }
    const int width = viewport()->width();
    // Text wraps to the width, so a new width makes all measured heights stale.
    if (width != m_measuredWidth) {
        m_heights.forgetMeasurements();
        m_measuredWidth = width;
    }
    // Taken before any height changes. It also holds for a list too short to scroll, which is why
    // the call at the end asks for a maximum above 0 as well.
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    // With a viewport of 600, rows up to 600 pixels above and below it are measured too, so short
    // scrolls meet real heights.
    const int margin = std::max(200, viewport()->height());
    const long long top = std::max<long long>(0, verticalScrollBar()->value() - kPaddingTop);
    const int anchorRow = m_heights.rowAt(top);
    long long shift = 0;
    int row = m_heights.rowAt(std::max<long long>(0, top - margin));
    const long long bottom = top + viewport()->height() + margin;
    // Growth above the anchor pushes the visible rows down in content coordinates, so the lower
    // limit moves by the same shift.
    for (; row < m_heights.size() && m_heights.offsetOf(row) < bottom + shift; ++row) {
        if (m_heights.measured(row))
            continue;
        // At least 1 pixel, so that a measured row always takes up space.
        const int height = std::max(1, m_delegate->sizeHint(optionForRow(row), m_model->index(row, 0)).height());
        const int delta = height - m_heights.height(row);
        m_heights.setHeight(row, height);
        ++m_measureCount;
        // Only rows above the anchor count. The anchor row's own change extends downward and
        // leaves its top in place.
        if (row < anchorRow)
            shift += delta;
    }
    updateScrollRange(atEnd && m_heights.size() > 0 && verticalScrollBar()->maximum() > 0, shift);
}

void MessageListView::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // End state and anchor are read before the heights change; afterwards the bar's old value
    // would be compared with new content.
    const bool atEnd = hasPosition() && verticalScrollBar()->value() >= verticalScrollBar()->maximum() &&
                       verticalScrollBar()->maximum() > 0;
    const int anchorRow = firstVisibleRow();
    const int count = last - first + 1;
    m_heights.insert(first, count, kEstimatedRowHeight);
    // Rows inserted at or above the anchor push it down by their estimated height: 20 rows of 72
    // shift the offset by 1440. At offset 0 nothing shifts, so new rows at the top come into view.
    // relayout then corrects the estimates.
    const long long shift = (anchorRow >= 0 && first <= anchorRow && verticalScrollBar()->value() > 0)
                                ? (m_heights.offsetOf(first + count) - m_heights.offsetOf(first))
                                : 0;
    updateScrollRange(atEnd, shift);
    relayout();
}

void MessageListView::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum() && verticalScrollBar()->maximum() > 0;
    const int anchorRow = firstVisibleRow();
    // Must be summed before remove, while the offsets still include these rows.
    const long long removed = m_heights.offsetOf(last + 1) - m_heights.offsetOf(first);
    m_heights.remove(first, last - first + 1);
    // The offset moves back only if the whole removed range lies above the anchor. If the anchor
    // itself goes, the offset stays, within the new range.
    updateScrollRange(atEnd, (anchorRow > last && verticalScrollBar()->value() > 0) ? -removed : 0);
    relayout();
}

void MessageListView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    for (int row = topLeft.row(); row <= bottomRight.row() && row < m_heights.size(); ++row)
        m_heights.setMeasured(row, false);
    relayout();
}

void MessageListView::onModelReset()
{
    m_heights.reset(m_model ? m_model->rowCount() : 0, kEstimatedRowHeight);
    // -1 matches no real width, so the next measurement starts from scratch.
    m_measuredWidth = -1;
    relayout();
}

void MessageListView::paintEvent(QPaintEvent *)
{
    if (!m_model || !m_delegate || m_heights.size() == 0)
        return;
    QPainter painter(viewport());
    // Starts at the first visible row and stops at the first one below the viewport, so the cost
    // depends on the rows in view and not on the list's length.
    for (int row = std::max(0, firstVisibleRow()); row < m_heights.size(); ++row) {
        const QStyleOptionViewItem option = optionForRow(row);
        if (option.rect.top() >= viewport()->height())
            break;
        m_delegate->paint(&painter, option, m_model->index(row, 0));
    }
}

void MessageListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void MessageListView::wheelEvent(QWheelEvent *event)
{
    // A running animation would otherwise overwrite the position the wheel sets.
    m_animation.stop();
    const int dy = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    // A positive delta moves up, toward older messages. A purely horizontal wheel gives 0 and is
    // not reported.
    if (dy != 0)
        Q_EMIT userScrolled(dy > 0);
    QAbstractScrollArea::wheelEvent(event);
}

void MessageListView::scrollContentsBy(int, int)
{
    // Measuring here may change the offset through updateScrollRange, which calls this method
    // again with m_adjusting set; that inner call only repaints and emits scrolled.
    if (!m_adjusting)
        measureNearViewport();
    viewport()->update();
    Q_EMIT scrolled();
}

bool MessageListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = rowAt(mouse->position().toPoint());
        // The delegate sees the event first. If it takes it, rowActivated is not emitted and the
        // base class does not get the event.
        if (row >= 0 && m_model && m_delegate &&
            m_delegate->editorEvent(event, m_model, optionForRow(row), m_model->index(row, 0)))
            return true;
        if (row >= 0 && event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            Q_EMIT rowActivated(row, mouse->position().toPoint());
        break;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        const int row = rowAt(menu->pos());
        // A context menu opened on the padding has no row and goes to the base class.
        if (row >= 0 && m_model && m_delegate &&
            m_delegate->editorEvent(event, m_model, optionForRow(row), m_model->index(row, 0)))
            return true;
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace kestrin::messaging
