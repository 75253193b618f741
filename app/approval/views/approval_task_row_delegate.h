// Paints one row of the wide approval table (no widget per row): icon box, title with urgency chip,
// second line, the bucket's data cells and the "处理"/"查看" button; white or hover colour.
#pragma once

#include "app/approval/approval_page.h"

#include <QStyledItemDelegate>

namespace kestrin::approval {

// Horizontal extents of a bucket's columns within a row (or the header) of the given width.
struct ApprovalColumnGeometry
{
    QRect itemCell;
    QList<QRect> dataCells;
    QRect actionCell;
};
ApprovalColumnGeometry approvalColumnGeometry(ApprovalBucket bucket, const QRect &row);

class ApprovalTaskRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The rect of a row's "处理"/"查看" button.
    static QRect actionButtonRect(ApprovalBucket bucket, const QRect &row);
    // Row height, its 1 px bottom divider included.
    static int rowHeight();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

}  // namespace kestrin::approval
