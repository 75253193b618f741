#pragma once
// A history search hit painted as a card: the sender in bold with the time to its right, and the
// snippet below in up to three lines. The footer row is left to the widget the page puts there.

#include <QStyledItemDelegate>

namespace kestrin::messaging {

class ChatSearchHitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kFooterHeight = 56;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace kestrin::messaging
