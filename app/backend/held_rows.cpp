#include "app/backend/held_rows.h"

namespace kestrin::backend {

HeldRows::HeldRows(QAbstractItemModel *model, KeyOfRow keyOf) : QObject(model), m_model(model), m_keyOf(std::move(keyOf))
{
    // Rows that come, go or are replaced are drawn afresh anyway: their texts are taken silently.
    connect(model, &QAbstractItemModel::modelReset, this, &HeldRows::takeAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, &HeldRows::takeAll);
    connect(model, &QAbstractItemModel::rowsInserted, this, &HeldRows::takeAll);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &HeldRows::takeAll);
    connect(model, &QAbstractItemModel::rowsMoved, this, &HeldRows::takeAll);
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (!m_telling)
            take(topLeft.row(), bottomRight.row());
    });
}

void HeldRows::follow(std::shared_ptr<ChangeLedger> ledger)
{
    if (ledger == m_ledger)
        return;
    disconnect(m_followed);
    m_ledger = std::move(ledger);
    if (m_ledger)
        m_followed = connect(m_ledger.get(), &ChangeLedger::changed, this, &HeldRows::compare);
    compare();
}

QString HeldRows::textOfKey(const QString &key) const
{
    return m_ledger && !key.isEmpty() ? m_ledger->heldText(key) : QString();
}

bool HeldRows::holds(int row) const
{
    return m_keyOf && row >= 0 && row < m_model->rowCount();
}

QString HeldRows::text(int row) const
{
    return holds(row) ? textOfKey(m_keyOf(row)) : QString();
}

QString HeldRows::refusal(int row) const
{
    if (!m_ledger || !holds(row))
        return {};
    const std::optional<ChangeStatus> status = m_ledger->statusOf(m_keyOf(row));
    if (!status)
        return {};
    return *status == ChangeStatus::inFlight ? kChangeHeldInFlightText : kChangeHeldUnknownText;
}

void HeldRows::takeAll()
{
    m_texts.clear();
    take(0, m_model->rowCount() - 1);
}

void HeldRows::take(int first, int last)
{
    const int rows = m_model->rowCount();
    if (m_texts.size() != rows)
        m_texts.resize(rows);
    for (int row = std::max(0, first); row <= last && row < rows; ++row)
        m_texts[row] = text(row);
}

void HeldRows::compare()
{
    const int rows = m_model->rowCount();
    if (m_texts.size() != rows)
        m_texts.resize(rows);
    QList<std::pair<int, int>> runs;
    for (int row = 0; row < rows; ++row) {
        QString now = text(row);
        if (now == m_texts[row])
            continue;
        m_texts[row] = std::move(now);
        if (!runs.isEmpty() && runs.last().second == row - 1)
            runs.last().second = row;
        else
            runs.append({row, row});
    }
    m_telling = true;
    for (const auto &[first, last] : runs)
        Q_EMIT rowsChanged(first, last);
    m_telling = false;
}

} // namespace kestrin::backend
