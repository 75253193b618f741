// The moments held by the chronicle page, in the order received, as a list model: a full load
// replaces them (no reset when nothing changed), a further page is inserted as one block.
#pragma once

#include "app/backend/json_readers.h"

#include <QAbstractListModel>
#include <QList>

namespace kestrin::chronicle {

class MomentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the title label; AccessibleTextRole: every text the card paints.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<backend::Json> &moments() const { return m_moments; }
    const backend::Json &moment(int row) const { return m_moments.at(row); }
    void replaceAll(QList<backend::Json> moments);
    void append(const QList<backend::Json> &moments);

private:
    QList<backend::Json> m_moments;
};

// Everything a moment card paints, in reading order.
QString momentAccessibleText(const backend::Json &moment);

}  // namespace kestrin::chronicle
