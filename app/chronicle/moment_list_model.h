// The moments held by the chronicle page, in the order received, as a list model: a full load
// replaces them (no reset when nothing changed), a further page is inserted as one block. A
// moment whose change (a save or a delete) is held in the space's ledger says so; only its row
// changes when the ledger does.
#pragma once

#include "app/backend/change_ledger.h"
#include "app/backend/json_readers.h"

#include <QAbstractListModel>
#include <QList>

namespace kestrin::backend {
class HeldRows;
}

namespace kestrin::chronicle {

class MomentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // "处理中" or "结果未知，正在核对" while the moment's change is held, else empty.
    static constexpr int HeldRole = Qt::UserRole + 1;

    explicit MomentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the title label; AccessibleTextRole: every text the card paints.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The space's ledger whose entries the cards show; none shows nothing held.
    void followChanges(std::shared_ptr<backend::ChangeLedger> ledger);
    QString heldText(int row) const;
    // Why an edit or delete of the row is refused while its change is held, or empty.
    QString heldRefusal(int row) const;

    const QList<backend::Json> &moments() const { return m_moments; }
    const backend::Json &moment(int row) const { return m_moments.at(row); }
    void replaceAll(QList<backend::Json> moments);
    void append(const QList<backend::Json> &moments);

private:
    QList<backend::Json> m_moments;
    backend::HeldRows *m_held;
};

// Everything a moment card paints, in reading order.
QString momentAccessibleText(const backend::Json &moment);

}  // namespace kestrin::chronicle
