#pragma once
// The notices as a keyed list model (view key "desktop-notice-row-" + id), and the painted notice
// rows: the desktop row (tint square, title, time, body, unread dot; selection and hover) and the
// compact row (tint square, title above body, time; no read state).

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/views/keyed_list_model.h"

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

namespace kestrin::message_centre {

class RowHoverFade;

class NoticeListModel : public KeyedListModel<NoticeItem> {
public:
    explicit NoticeListModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

QString noticeRowKey(const NoticeItem &notice);

class NoticeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // isSelected tells whether a notice id is the one shown in the detail pane.
    NoticeRowDelegate(QAbstractItemView *view, std::function<bool(qint64)> isSelected);
    void setCompact(bool compact) { m_compact = compact; }
    bool isCompact() const { return m_compact; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(const QModelIndex &index);

private:
    void paintDesktop(QPainter *painter, const QStyleOptionViewItem &option, const NoticeItem &notice) const;
    void paintCompact(QPainter *painter, const QStyleOptionViewItem &option, const NoticeItem &notice) const;

    std::function<bool(qint64)> m_isSelected;
    RowHoverFade *m_fade;
    bool m_compact = false;
};

}  // namespace kestrin::message_centre
