// Paints the compact task cards and the footer row: chips and time, title, document number,
// amount lines, meta line, status badge and the "处理" button; no widget per row.
#pragma once

#include <QStyledItemDelegate>

namespace kestrin::approval {

// Where a card's parts lie inside its row (row coordinates); the button rect is empty without one.
struct CompactCardGeometry
{
    QRectF card;
    QRectF action;
    int height = 0;  // of the whole row, the gap to the next card included
};

class CompactTaskCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CompactTaskCardDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The geometry of the card of index in a row width wide.
    static CompactCardGeometry geometry(const QModelIndex &index, int width);
};

}  // namespace kestrin::approval
