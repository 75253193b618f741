// The cards of the item-application list: a list model over the backend's item maps and a delegate
// that paints each card (chips, title, summary, meta box, action pills) and reports clicks on the
// card and on its action hit areas. No widget per card. An item whose change (a save, revoke or
// delete) is held in the space's ledger shows a chip with the held text, and its pills refuse.
#pragma once

#include "app/backend/change_ledger.h"
#include "app/backend/json_readers.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStyledItemDelegate>

namespace kestrin::backend {
class HeldRows;
}

namespace kestrin::business::preapply {

using backend::Json;

enum class PreApplyCardAction { edit, revoke, remove };

// The actions of an item's card in order: 编辑 by canEditPreApply; 撤回 and 删除 by their rules and
// only for an item with a readable id.
QList<PreApplyCardAction> preApplyCardActions(const Json &item);
QString preApplyCardActionLabel(PreApplyCardAction action);

// The texts an item's card paints: type and status chips, title, summary and the meta box's
// entries (icon name, text): applicant, date range and, when there is one, the current node.
struct PreApplyCardTexts
{
    QString typeLabel;
    QString status;
    QString title;
    QString summary;
    QList<QPair<QString, QString>> meta;
};
PreApplyCardTexts preApplyCardTexts(const Json &item);

class PreApplyListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int ItemRole = Qt::UserRole + 1;
    static constexpr int BusyRole = Qt::UserRole + 2;
    static constexpr int HeldRole = Qt::UserRole + 3;

    explicit PreApplyListModel(QObject *parent = nullptr);

    // The space's ledger whose entries the cards show; none shows nothing held.
    void followChanges(std::shared_ptr<backend::ChangeLedger> ledger);
    // "处理中" or "结果未知，正在核对" while the item's change is held, else empty.
    QString heldText(int row) const;
    // Why an action of the row is refused while its change is held, else empty.
    QString heldRefusal(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QList<Json> &items() const { return m_items; }
    const Json &item(int row) const { return m_items.at(row); }
    void setItems(QList<Json> items);
    void appendItems(const QList<Json> &items);
    // An item whose action request runs, by its id: its pills are disabled, and stay so when the
    // list is reloaded and the item comes back at another row.
    void setBusy(qint64 id, bool busy);
    bool isBusy(int row) const;

private:
    QList<Json> m_items;
    QSet<qint64> m_busyIds;
    backend::HeldRows *m_held;
};

struct PreApplyCardGeometry
{
    QRect card;
    QRect chips;
    QRect title;
    QRect summary;
    QRect meta;
    QList<QPair<PreApplyCardAction, QRect>> actions;
};

class PreApplyCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCardGap = 10;
    // The card's parts within the row rect (the gap under the card excluded).
    static PreApplyCardGeometry geometry(const Json &item, const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void cardClicked(int row);
    void actionClicked(int row, PreApplyCardAction action);
    // An action of a card whose change is held: nothing is sent, the reason is told.
    void actionRefused(int row, const QString &reason);
};

}  // namespace kestrin::business::preapply
