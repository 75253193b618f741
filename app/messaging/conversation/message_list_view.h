#pragma once
// The conversation's message list: a scroll area of our own over a list model that measures only
// the rows near the viewport (the others carry an estimate until they come into view) and keeps
// what the reader sees in place when rows above change height or are inserted. At the end it stays
// at the end. Rows are drawn and hit by the item delegate.

#include "app/messaging/conversation/row_height_index.h"
#include "app/ui/accessibility/painted_list_accessible.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariantAnimation>

namespace kestrin::messaging {

class MessageListView : public QAbstractScrollArea, public ui::PaintedList {
    Q_OBJECT
public:
    static constexpr int kEstimatedRowHeight = 72;
    static constexpr int kPaddingSide = 8;
    static constexpr int kPaddingTop = 8;
    static constexpr int kPaddingBottom = 14;

    explicit MessageListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    void setItemDelegate(QAbstractItemDelegate *delegate);
    QAbstractItemDelegate *itemDelegate() const { return m_delegate; }

    // The scroll position as the viewport rules read it.
    bool hasPosition() const { return m_model && viewport()->height() > 0; }
    double offset() const { return verticalScrollBar()->value(); }
    double maxExtent() const { return verticalScrollBar()->maximum(); }
    double viewportHeight() const { return viewport()->height(); }
    double distanceFromEnd() const { return maxExtent() - offset(); }
    void jumpTo(double offset);
    // Animated with the curve given; a user scroll stops it.
    void animateTo(double offset, int durationMs, const QEasingCurve &curve);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Rows whose height was measured, and how many were measured in total (for checks of the cost).
    bool isRowMeasured(int row) const { return row >= 0 && row < m_heights.size() && m_heights.measured(row); }
    int measuredRowCount() const { return m_measureCount; }
    // The row's rectangle in viewport coordinates; null when the row does not exist.
    QRect visualRect(int row) const;
    // Whether any part of the row is in the viewport.
    bool isRowVisible(int row) const;
    int rowAt(const QPoint &viewportPoint) const;
    // First row with any part in view; -1 for an empty list.
    int firstVisibleRow() const;
    // Scrolls so the row's top stands at viewportTop (rows measured on the way are accounted for).
    void placeRowAt(int row, int viewportTop);
    // Brings the row to alignment (0 top .. 1 bottom) of the viewport.
    double offsetToReveal(int row, double alignment) const;

    // Rows as assistive tools read them.
    int paintedRowCount() const override { return m_model ? m_model->rowCount() : 0; }
    QModelIndex paintedRowIndex(int row) const override { return m_model ? m_model->index(row, 0) : QModelIndex(); }
    QRect paintedRowRect(int row) const override { return visualRect(row).translated(viewport()->pos()); }
    int paintedRowAt(QPoint widgetPoint) const override { return rowAt(widgetPoint - viewport()->pos()); }

    // Measures the rows in view again (after a change the model did not announce, like a width).
    void relayout();

Q_SIGNALS:
    // The reader moved the list (wheel, keys or the scroll bar); towardOlder when moving up.
    void userScrolled(bool towardOlder);
    void scrolled();
    // A left click released on a row the delegate did not take.
    void rowActivated(int row, QPoint viewportPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QStyleOptionViewItem optionForRow(int row) const;
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onModelReset();
    // Measures the rows in and just around the viewport; heights above the first visible row move
    // the offset by their change so the visible rows stay in place.
    void measureNearViewport();
    void updateScrollRange(bool keepEnd, long long anchorShift);
    long long contentHeight() const;

    QPointer<QAbstractItemModel> m_model;
    QPointer<QAbstractItemDelegate> m_delegate;
    RowHeightIndex m_heights;
    int m_measuredWidth = -1;
    int m_measureCount = 0;
    bool m_adjusting = false;
    QVariantAnimation m_animation;
};

}  // namespace kestrin::messaging
