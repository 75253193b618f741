/*
 * Gives the four bill and return lists their wording, paths and ledger kind, and loads and acts on
 * their records. load() fetches one page for the current filters, replaces rows, total and error
 * text, settles held ledger changes against that page and finally checks held creates. Listeners
 * redraw on changed, which comes at the start and end of a load, with a new busy row and whenever
 * the followed ledger changes. The client has to be set before records can be read.
 */
#include "app/business/inventory/inventory_list_state.h"

#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/business/inventory/inventory_values.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/shown_row_changes.h"

#include <QPointer>

namespace kestrin::business {

QString InventoryListKind::kindWord() const
{
    if (returns)
        return sale ? QStringLiteral("销售退货") : QStringLiteral("采购退货");
    return sale ? QStringLiteral("销售出库") : QStringLiteral("采购入库");
}

QString InventoryListKind::newLabel() const
{
    if (returns)
        return sale ? QStringLiteral("新增销售退货单") : QStringLiteral("新增采购退货单");
    return sale ? QStringLiteral("新增销售单") : QStringLiteral("新增采购单");
}

QString InventoryListKind::noBackendText() const
{
    return returns ? QStringLiteral("当前未配置可用接口地址，无法读取退货单据数据。")
                   : QStringLiteral("当前未配置可用接口地址，无法读取单据数据。");
}

QString InventoryListKind::detailTitle() const { return kindWord() + QStringLiteral("详情"); }

// The stock direction flips for returns: a sale takes stock out and its return puts it back, while
// a purchase adds stock and its return takes it out.
QString InventoryListKind::auditSentence() const
{
    if (returns)
        return sale ? QStringLiteral("审核后将回补库存。") : QStringLiteral("审核后将扣减库存。");
    return sale ? QStringLiteral("审核后将扣减库存。") : QStringLiteral("审核后将增加库存。");
}

QString InventoryListKind::detailPath(qint64 id) const
{
    return returns ? inventoryReturnPath(returnKind(), id) : inventoryBillPath(documentKind(), id);
}

// heldText and load both look up the ledger with this word, so they have to go on sharing it; a
// different word in one of them would miss the held changes.
QString InventoryListKind::changeKind() const
{
    return returns ? inventoryReturnKind(returnKind()) : inventoryBillKind(documentKind());
}

void InventoryListState::setApiClient(backend::ApiClientPtr client)
{
    m_client = std::move(client);
    // Drops the link to the former client's ledger, whose changes would otherwise still redraw
    // this list. On the first call the connection is empty and this does nothing.
    disconnect(m_followedChanges);
    if (m_client)
        m_followedChanges = connect(m_client->changes().get(), &backend::ChangeLedger::changed, this, &InventoryListState::changed);
}

QString InventoryListState::heldText(qint64 id) const
{
    return m_client ? m_client->changes()->heldText(businessChangeKey(m_kind.changeKind(), id)) : QString();
}

void InventoryListState::setBusyRowId(std::optional<qint64> id)
{
    m_busyRowId = id;
    Q_EMIT changed();
}

QCoro::Task<> InventoryListState::load()
{
    const int serial = ++m_serial;
    QPointer<InventoryListState> self = this;
    if (!m_client) {
        m_loading = false;
        m_rows.clear();
        m_total = 0;
        m_errorText = m_kind.noBackendText();
        Q_EMIT changed();
        co_return;
    }
    const InventoryRepository repository(m_client);
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(m_kind.returns ? repository.returnPage(m_kind.returnKind(), m_filters)
                                      : repository.billPage(m_kind.documentKind(), m_filters));
    // Kept locally because setApiClient can replace m_client during the wait; the reply is then
    // still settled in the ledger of the client that asked for it.
    const std::shared_ptr<backend::ChangeLedger> ledger = m_client->changes();
    const quint64 begunAt = ledger->readBegins();
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    // During the wait the state may have been destroyed or a newer load started; in both cases
    // this reply must write nothing.
    if (!self || self->m_serial != serial)
        co_return;
    m_loading = false;
    if (result.failure) {
        m_rows.clear();
        m_total = 0;
        m_errorText = result.failure;
    } else {
        m_rows = readRecordsFromResponse(result.replies[0]);
        m_total = readInventoryPageTotal(result.replies[0]);
        // A held change is shown only where a row shows what it did: an audited bill in its new
        // state, a deleted one gone from a list that holds every bill, an edit's fields. Whether a
        // new one was created is read on: whether a stored bill shows what the create sent.
        const std::optional<qint64> counted = readInventoryPageCount(result.replies[0]);
        // With 50 rows out of a count of 120 this is false, so a row that is missing proves no
        // deletion. A reply without a count gives false too.
        const bool wholeList = counted && m_rows.size() >= *counted && m_filters.keyword.trimmed().isEmpty()
                               && !m_filters.startDate && !m_filters.endDate && !m_filters.status;
        settleShownRows(*ledger, m_kind.changeKind(), m_rows, begunAt,
                        [wholeList](const backend::ChangeEntry &entry, const Json *row) {
                            if (entry.kind == kInventoryAuditChange)
                                return row && isInventoryAudited(backend::jsonAt(*row, "status"));
                            if (entry.kind == kInventoryDeleteChange)
                                return !row && wholeList;
                            return rowShowsEdit(entry, row);
                        });
    }
    Q_EMIT changed();
    if (!result.failure) {
        // The copy keeps the client alive while the creates are checked, even if this object goes
        // away. No member is used after that wait, so no further check of self is needed.
        const backend::ApiClientPtr client = m_client;
        co_await checkHeldCreates(client, createKeyPrefix(m_kind.changeKind()),
                                  m_kind.returns ? inventoryReturnReads(m_kind.returnKind())
                                                 : inventoryBillReads(m_kind.documentKind()));
    }
}

// Sends just the one request and lets an exception pass to the awaiting caller. Marking the row
// busy and loading the list again are left to that caller.
QCoro::Task<> InventoryListState::runRowAction(qint64 id, bool audit)
{
    const InventoryRepository repository(m_client);
    if (m_kind.returns)
        co_await (audit ? repository.auditReturn(m_kind.returnKind(), id, this)
                        : repository.deleteReturn(m_kind.returnKind(), id, this));
    else
        co_await (audit ? repository.auditBill(m_kind.documentKind(), id, this)
                        : repository.deleteBill(m_kind.documentKind(), id, this));
}

}  // namespace kestrin::business
