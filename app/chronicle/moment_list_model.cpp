/*
 * Keeps the moments as JSON values in one list and answers the view's role queries from it. The
 * row number links that list to the held-change texts: m_held turns a row into a change key
 * through the constructor's function and answers by row. Loaded data enters through replaceAll and
 * append, which wrap their edits in the model's begin and end calls, while a ledger change arrives
 * through rowsChanged.
 */
#include "app/chronicle/moment_list_model.h"

#include "app/backend/held_rows.h"
#include "app/chronicle/chronicle_api.h"
#include "app/chronicle/chronicle_records.h"

namespace kestrin::chronicle {

using backend::jsonAt;
using backend::textOrFallback;

MomentListModel::MomentListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_held(new backend::HeldRows(this, [this](int row) {
        // A moment without an id gets an empty key, so no change key is built from a missing id.
        const QString id = momentIdText(m_moments.at(row));
        return id.isEmpty() ? QString() : momentChangeKey(id);
    }))
{
    // Just these two roles are named because data() mixes the held text into them; the title under
    // DisplayRole doesn't depend on it.
    connect(m_held, &backend::HeldRows::rowsChanged, this,
            [this](int first, int last) { Q_EMIT dataChanged(index(first), index(last), {HeldRole, Qt::AccessibleTextRole}); });
}

void MomentListModel::followChanges(std::shared_ptr<backend::ChangeLedger> ledger)
{
    m_held->follow(std::move(ledger));
}

QString MomentListModel::heldText(int row) const
{
    return m_held->text(row);
}

QString MomentListModel::heldRefusal(int row) const
{
    return m_held->refusal(row);
}

int MomentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_moments.size());
}

QVariant MomentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_moments.size())
        return {};
    const Json &moment = m_moments.at(index.row());
    if (role == Qt::DisplayRole)
        return momentTitleLabel(moment);
    if (role == HeldRole)
        return m_held->text(index.row());
    if (role == Qt::AccessibleTextRole) {
        const QString held = m_held->text(index.row());
        return held.isEmpty() ? momentAccessibleText(moment) : momentAccessibleText(moment) + QStringLiteral("，") + held;
    }
    return {};
}

void MomentListModel::replaceAll(QList<backend::Json> moments)
{
    // The comparison covers order as well as content, so the same moments in another order still
    // reset the model.
    if (moments == m_moments)
        return;
    beginResetModel();
    m_moments = std::move(moments);
    endResetModel();
}

void MomentListModel::append(const QList<backend::Json> &moments)
{
    if (moments.isEmpty())
        return;
    // The last row is inclusive: 10 moments added to 20 give rows 20 to 29. An empty list would
    // give a last row before the first, hence the return above.
    beginInsertRows({}, int(m_moments.size()), int(m_moments.size() + moments.size() - 1));
    m_moments.append(moments);
    endInsertRows();
}

QString momentAccessibleText(const backend::Json &moment)
{
    QStringList parts{momentDateLabel(moment), momentTitleLabel(moment), textOrFallback(jsonAt(moment, "content"))};
    const qsizetype photos = readMapList(jsonAt(moment, "photos")).size();
    if (photos > 0)
        parts.append(QStringLiteral("%1 张图片").arg(photos));
    parts.append(momentMood(moment));
    const QString weather = textOrFallback(jsonAt(moment, "weather"));
    if (!weather.isEmpty())
        parts.append(weatherLabel(weather));
    const QString location = textOrFallback(jsonAt(moment, "location"));
    if (!location.isEmpty())
        parts.append(location);
    parts.append(readStringList(jsonAt(moment, "tags")));
    return parts.join(QStringLiteral("，"));
}

}  // namespace kestrin::chronicle
