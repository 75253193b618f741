#pragma once
// The painted rows of the contacts lists. Desktop: the person row (36 px avatar, name, subtitle,
// selection and hover, a chevron on the selected row) and the collapsible department header.
// Compact: the enterprise member row (32 px avatar, bold name, subtitle), the friend row (28 px
// avatar, name, subtitle and "›") and the same header.

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

namespace kestrin::message_centre {

struct ContactRow;
class RowAvatars;
class RowHoverFade;

class ContactRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ContactRowDelegate(QAbstractItemView *view, std::function<bool(const ContactRow &)> isSelected);
    void setCompact(bool compact) { m_compact = compact; }
    bool isCompact() const { return m_compact; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(const QModelIndex &index);

private:
    void paintDepartment(QPainter &painter, const QRect &rect, const ContactRow &row, bool hovered) const;
    void paintPerson(QPainter &painter, const QStyleOptionViewItem &option, const ContactRow &row) const;

    std::function<bool(const ContactRow &)> m_isSelected;
    RowAvatars *m_avatars;
    RowHoverFade *m_fade;
    bool m_compact = false;
};

}  // namespace kestrin::message_centre
