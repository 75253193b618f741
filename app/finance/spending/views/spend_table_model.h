// The spend table's rows: a list model over the filtered documents (changed by blocks of removed,
// moved and inserted rows; an unchanged list changes nothing) and the delegate that paints a row's
// cells and reports clicks on the row, its "查看" and its pencil.
#pragma once

#include "app/finance/spending/spend_records.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace kestrin::finance {

class SpendTableModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int RowKeyRole = Qt::UserRole + 1;     // "desktop-spend-row-paymentRequest-2"
    static constexpr int StatusKeyRole = Qt::UserRole + 2;  // "desktop-spend-status-paymentRequest-2"

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<SpendDocument> &documents() const { return m_documents; }
    void setDocuments(const QList<SpendDocument> &documents);

private:
    QList<SpendDocument> m_documents;
};

enum class SpendRowHit { row, view, reopen };

// The x ranges of the columns at a table width; the current-node column only when wide.
struct SpendColumns
{
    bool wide = false;
    int document = 0, applicant = 0, amount = 0, status = 0, node = 0, submit = 0, actions = 0;
    int documentWidth = 0, applicantWidth = 0, nodeWidth = 0;
};
inline constexpr int kSpendTableWideWidth = 980;
SpendColumns spendColumns(int width);

// The header texts at a width, left to right.
QStringList spendTableHeaderLabels(int width);

class SpendRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The "查看" and pencil hit areas of a row (the pencil empty when the document does not reopen).
    static QRect viewRect(const QRect &row);
    static QRect reopenRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void hit(int row, kestrin::finance::SpendRowHit where);
};

}  // namespace kestrin::finance
