/*
 * Loads and holds the records behind a collaboration list. Kind and scope become status filters,
 * whose queries are merged into the page and count requests by requestQuery(). loadPage() and
 * loadCounts() each take a serial number before their first await and compare it afterwards, which
 * is how an overtaken reply is dropped. A first page also settles changes pending in the client's
 * ledger against the records just read. changed() is emitted when a load starts and again when its
 * result or failure is written.
 */
#include "app/business/collaboration/collaboration_list_state.h"

#include "app/backend/change_ledger.h"
#include "app/backend/when_all.h"
#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "app/business/collaboration/invoice_request_read.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/shared/business_change_keys.h"

#include <QPointer>

namespace kestrin::business {

namespace {

using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

// fromUtf16() reads up to the terminating zero, so the arguments must be literals or otherwise
// terminated. Without a query the filter adds nothing to the page's own request values.
CollaborationStatusFilter listFilter(const char16_t *key, const char16_t *label, const char16_t *description, CollaborationQuery query = {})
{
    return {QString::fromUtf16(key), QString::fromUtf16(label), QString::fromUtf16(description), std::move(query)};
}

// Each list opens with the key "all". That is the initial value of m_selectedFilterKey and the
// entry selectedFilter() falls back to, so a new filter belongs after it.
QList<CollaborationStatusFilter> allScopeFilters(CollabKind kind, const QString &userId)
{
    // Keys and values are converted as Latin-1, so they have to stay plain ASCII. Labels take the
    // UTF-16 route through listFilter() instead.
    const auto q = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        CollaborationQuery query;
        for (const auto &[key, value] : pairs)
            query.append({QString::fromLatin1(key), QString::fromLatin1(value)});
        return query;
    };
    switch (kind) {
    case CollabKind::receivable:
        return {listFilter(u"all", u"全部计划", u"回款计划聚合视图"), listFilter(u"pending", u"待催收", u"待催收计划", q({{"status", "2"}})),
                listFilter(u"partial", u"部分到账", u"部分到账计划", q({{"status", "3"}})),
                listFilter(u"overdue", u"已逾期", u"已逾期回款计划", q({{"status", "5"}})),
                listFilter(u"received", u"已收款", u"已完成收款计划", q({{"status", "4"}}))};
    case CollabKind::acceptance:
        // The overdue filter sends both values of the pending one plus a status, so the two are
        // not separate groups and their counts should not be added together.
        return {listFilter(u"all", u"全部节点", u"项目验收聚合视图"),
                listFilter(u"pending", u"待验收", u"待验收节点", q({{"acceptanceRequired", "true"}, {"accepted", "false"}})),
                listFilter(u"overdue", u"已逾期", u"已逾期验收节点", q({{"acceptanceRequired", "true"}, {"accepted", "false"}, {"status", "6"}})),
                listFilter(u"accepted", u"已验收", u"已完成验收节点", q({{"acceptanceRequired", "true"}, {"accepted", "true"}}))};
    case CollabKind::invoice:
        return {listFilter(u"all", u"全部申请", u"开票协同聚合视图"), listFilter(u"todo", u"待开票", u"待处理开票协同", q({{"businessStatus", "todo"}})),
                listFilter(u"failed", u"失败", u"失败或驳回的开票协同", q({{"businessStatus", "failed"}})),
                listFilter(u"success", u"成功", u"已完成开票协同", q({{"businessStatus", "success"}}))};
    case CollabKind::outbound:
        return {listFilter(u"all", u"全部记录", u"销售出库聚合视图"), listFilter(u"none", u"未出库", u"待出库协同", q({{"businessStatus", "none"}})),
                listFilter(u"partial", u"部分出库", u"部分出库协同", q({{"businessStatus", "partial"}})),
                listFilter(u"completed", u"已出库", u"已完成出库协同", q({{"businessStatus", "completed"}})),
                listFilter(u"cancelled", u"已取消", u"已取消出库协同", q({{"businessStatus", "cancelled"}}))};
    case CollabKind::receipt:
        return {listFilter(u"all", u"全部记录", u"收款协同聚合视图"),
                listFilter(u"processing", u"处理中", u"处理中收款协同", q({{"businessStatus", "processing"}})),
                listFilter(u"completed", u"已完成", u"已完成收款协同", q({{"businessStatus", "completed"}})),
                listFilter(u"exception", u"异常", u"异常收款协同", q({{"businessStatus", "exception"}}))};
    case CollabKind::approval:
        // Approval leaves the switch because its list depends on the user id and is assembled
        // below.
        break;
    }
    QList<CollaborationStatusFilter> filters = {
        listFilter(u"all", u"全部审批", u"审批流转聚合视图"), listFilter(u"approving", u"审批中", u"审批中业务", q({{"approvalStatus", "2"}})),
        listFilter(u"rejected", u"已驳回", u"已驳回业务", q({{"approvalStatus", "4"}})),
        listFilter(u"approved", u"已通过", u"已通过业务", q({{"approvalStatus", "3"}}))};
    // A blank id, or the text "null", gives no such filter. With id "42" the keys are all, mine,
    // approving, rejected and approved; without an id "mine" is missing. Inserting at 1 keeps
    // "all" in front.
    if (const auto id = presentTextOrNull(userId))
        filters.insert(1, listFilter(u"mine", u"待我处理", u"只看当前分配给我的审批",
                                     {{QStringLiteral("currentAssigneeId"), *id}, {QStringLiteral("approvalStatus"), QStringLiteral("2")}}));
    return filters;
}

QString toDoLabel(CollabKind kind)
{
    switch (kind) {
    case CollabKind::receivable:
        return QStringLiteral("待催收");
    case CollabKind::acceptance:
        return QStringLiteral("待验收");
    case CollabKind::invoice:
        return QStringLiteral("待开票");
    case CollabKind::outbound:
        return QStringLiteral("未出库");
    case CollabKind::receipt:
        return QStringLiteral("处理中");
    case CollabKind::approval:
        break;
    }
    return QStringLiteral("待我审批");
}

}  // namespace

QList<CollaborationStatusFilter> statusFiltersOf(BusinessCollaborationKind kind, BusinessCollaborationScope scope, const QString &userId)
{
    const QString kindLabel = collaborationKindLabel(kind);
    switch (scope) {
    case CollabScope::all:
        return allScopeFilters(kind, userId);
    case CollabScope::todo:
        return {{QStringLiteral("all"), toDoLabel(kind), QStringLiteral("只看当前待处理的") + kindLabel, {}}};
    case CollabScope::initiated:
        return {{QStringLiteral("all"), QStringLiteral("我发起的"), QStringLiteral("只看本人发起的") + kindLabel, {}}};
    case CollabScope::related:
        break;
    }
    return {{QStringLiteral("all"), QStringLiteral("相关记录"), QStringLiteral("只看与本人相关的") + kindLabel, {}}};
}

CollaborationListState::CollaborationListState(CollaborationListConfig config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    // After trimming, a title of blanks is empty, and the standalone page then shows the kind's
    // label in its place.
    m_config.title = m_config.title.trimmed();
}

QList<CollaborationStatusFilter> CollaborationListState::filters() const
{
    return statusFiltersOf(m_config.kind, m_config.scope, m_config.user.id);
}

CollaborationStatusFilter CollaborationListState::selectedFilter() const
{
    // The list is built afresh on each call, so the filter is returned as a copy. A stored key
    // that no filter has selects the first one instead of failing.
    const QList<CollaborationStatusFilter> all = filters();
    for (const CollaborationStatusFilter &filter : all)
        if (filter.key == m_selectedFilterKey)
            return filter;
    return all.constFirst();
}

CollaborationQuery CollaborationListState::listPageQuery() const
{
    // Paging and the kind's fixed values are left out here. Where extraQuery and the filter share
    // a key, the filter's value wins.
    CollaborationQuery query = m_config.extraQuery;
    putQueryValues(query, selectedFilter().query);
    return query;
}

// The order of the puts is the order of precedence, as a later value replaces an earlier one under
// the same key. An extraQuery with status=2 and a filter with status=5 send one status=5. Pages
// count from 0, so the first request carries pageNumber=0.
CollaborationQuery CollaborationListState::requestQuery(int page, int pageSize, const CollaborationQuery &filterQuery) const
{
    CollaborationQuery query{{QStringLiteral("pageNumber"), QString::number(page)}, {QStringLiteral("pageSize"), QString::number(pageSize)}};
    putQueryValues(query, collaborationKindInfo(m_config.kind).fixedQuery);
    putQueryValues(query, m_config.extraQuery);
    putQueryValues(query, filterQuery);
    return query;
}

namespace {

// A blue invoice issued for a record whose answer was lost, and the record still waits: it was
// issued only if the invoice service holds its request. Without one it may be issued again.
QCoro::Task<> settleUnlessRequested(backend::ApiClientPtr client, QString key, QString serialNo, quint64 begunAt)
{
    // The arguments of this coroutine are taken by value because settleInvoiceIssues() starts it
    // without awaiting it. The caller's locals and references may be gone by the time the read
    // returns.
    bool requested = true;
    try {
        requested = (co_await readInvoiceRequest(client, serialNo)).has_value();
    } catch (...) {
        co_return;  // unread: it stays held until a later read
    }
    if (!requested)
        client->changes()->settle(key, begunAt);
}

// Blue invoices issued from the records listed (held under "invoice-source:"): a record showing
// its invoice result settles its issue as made.
void settleInvoiceIssues(const backend::ApiClientPtr &client, const QList<Json> &records, quint64 begunAt)
{
    const std::shared_ptr<backend::ChangeLedger> changes = client->changes();
    for (const Json &record : records) {
        // A record that yields no key, or whose key has no ledger entry, has nothing to settle and
        // is passed over.
        const std::optional<QString> key = invoiceIssueSourceKey(invoicePrefillFromRecord(record));
        const backend::ChangeEntry *entry = key ? changes->entryFor(*key) : nullptr;
        if (!entry)
            continue;
        // A result on the record settles the entry whatever its status. Without one, the invoice
        // service is asked only if the answer was lost before this read began: lost at 7 with the
        // read begun at 9 qualifies, lost at 10 does not, since these records may have been read
        // before that write took effect.
        if (hasInvoiceResult(record))
            changes->settle(*key, begunAt);
        else if (entry->status == backend::ChangeStatus::outcomeUnknown && entry->lostAt < begunAt && entry->sent)
            settleUnlessRequested(client, *key, backend::textOrFallback(backend::jsonAt(*entry->sent, "invoiceReqSerialNo")),
                                  begunAt);
    }
}

// The changes the listed records' actions lead to: the ones whose state the list shows. A
// registered receipt's action only opens its journal, which shows its registration made.
QSet<QString> changeKeysListed(CollabKind kind, const QList<Json> &records)
{
    QSet<QString> keys;
    for (const Json &record : records)
        for (const CollaborationRowAction &action : recordActionsOf(kind, record)) {
            if (!action.changeKey.isEmpty())
                keys.insert(action.changeKey);
            else if (action.target == CollaborationActionTarget::receiptFlow)
                keys.insert(collaborationChangeKey(u"receipt", record));
        }
    return keys;
}

// A receipt, invoice or sales-outbound task whose answer was lost is decided by comparing what was
// sent with its source's list, read for it; the other changes under "collaboration-" show in the
// list just read where one of its records leads to them (a record the page leaves out, further
// down or filtered, shows nothing), and so do the blue invoices issued from an invoice record.
void settleCollaborationChanges(const backend::ApiClientPtr &client, CollabKind kind, const QList<Json> &records, quint64 begunAt)
{
    // These issues are held under a prefix of their own, so the loop over "collaboration-" entries
    // below would not reach them.
    if (kind == CollabKind::invoice)
        settleInvoiceIssues(client, records, begunAt);
    const QSet<QString> listed = changeKeysListed(kind, records);
    const QString prefix = QStringLiteral("collaboration-");
    for (const backend::ChangeEntry &entry : client->changes()->entriesWithPrefix(prefix))
        for (const QString &key : entry.keys) {
            // An entry can hold several keys, and just those under the prefix are decided here.
            if (!key.startsWith(prefix))
                continue;
            // A key with reads of its own skips the listed check even when its outcome is not
            // unknown. Being in the list is no evidence for such a change.
            if (const std::optional<StoredDocumentReads> reads = heldCollaborationReads(key, entry.sent)) {
                if (entry.status == backend::ChangeStatus::outcomeUnknown)
                    checkHeldWrite(client, key, *reads);  // settles the entry when its read ends
                continue;
            }
            if (listed.contains(key))
                client->changes()->settle(key, begunAt);
        }
}

}  // namespace

QCoro::Task<> CollaborationListState::loadPage(bool reset)
{
    // Taking a new serial makes an earlier load still in flight stale, whether it was a refresh or
    // a next page.
    const int serial = ++m_pageSerial;
    QPointer<CollaborationListState> self = this;
    // m_pageNumber moves forward only after a successful reply. If page 2 fails, it stays at 1 and
    // the next attempt asks for page 2 again.
    const int page = reset ? 0 : m_pageNumber + 1;
    (reset ? m_loading : m_loadingMore) = true;
    m_errorText.reset();
    Q_EMIT changed();
    const backend::ApiClientPtr client = m_config.apiClient;
    // The page may be gone when the reply arrives: what reading it needs is copied first.
    const auto kind = m_config.kind;
    const auto scope = m_config.scope;
    const auto user = m_config.user;
    // The handlers only note the failure in a local, because the object may be gone by then.
    // Members are written after the check of self below.
    std::optional<QString> failure;
    QList<Json> kept;
    qint64 serverTotal = 0;
    // The mark is taken before the request goes out, so the ledger can tell changes made before
    // this read from those made during it.
    const quint64 begunAt = client ? client->changes()->readBegins() : 0;
    try {
        // A missing client goes through the same handler as an unexpected error, so the page shows
        // the general message and its loading flag is cleared.
        if (!client)
            throw std::runtime_error("no client");
        // requestQuery() and selectedFilter() read members, which is fine here because the
        // arguments are built before the coroutine suspends. From the reply until the check of
        // self, only the copies above are used.
        const Json reply = co_await backend::getJson(*client, collaborationKindInfo(kind).endpoint,
                                                     toRequestQuery(requestQuery(page, kCollaborationListPageSize, selectedFilter().query)));
        const CollaborationKindPage read = readCollaborationKindPage(kind, scope, reply, user);
        kept = read.items;
        serverTotal = read.total;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("协同列表加载失败，请稍后重试。");
    }
    if (!self || self->m_pageSerial != serial)
        co_return;
    // Both flags are cleared, not just the one set above. A refresh can overtake a next-page load,
    // which then returns early and leaves m_loadingMore set.
    m_loading = false;
    m_loadingMore = false;
    if (failure) {
        // Records, total and page number are untouched, so the list stays usable below the
        // message.
        m_errorText = failure;
        Q_EMIT changed();
        co_return;
    }
    m_pageNumber = page;
    if (reset) {
        // The list shows what a task sent from a record did, whether its answer came or not.
        settleCollaborationChanges(client, kind, kept, begunAt);
        m_records = std::move(kept);
        ++m_recordsGeneration;
    } else {
        m_records.append(std::move(kept));
    }
    // These scopes are filtered on this side, so the server's total would count records that were
    // dropped. If 4 of the first 20 records match, the total becomes 4 whatever the server
    // reports, and hasMore() is then false.
    const bool clientScope = m_config.scope == CollabScope::initiated || m_config.scope == CollabScope::related;
    m_total = clientScope ? m_records.size() : serverTotal;
    Q_EMIT changed();
}

QCoro::Task<> CollaborationListState::loadCounts()
{
    // Counts have a serial of their own, so loading a next page does not discard counts still on
    // their way.
    const int serial = ++m_countSerial;
    QPointer<CollaborationListState> self = this;
    m_countsLoading = true;
    Q_EMIT changed();
    const backend::ApiClientPtr client = m_config.apiClient;
    // The list is kept across the await because the replies are matched to these same filters by
    // position.
    const QList<CollaborationStatusFilter> all = filters();
    std::optional<std::vector<Json>> replies;
    try {
        if (client) {
            // The requests are all created before the first await, so they run side by side. Each
            // asks for a page of one record, as just the total is used.
            std::vector<QCoro::Task<Json>> requests;
            for (const CollaborationStatusFilter &filter : all)
                requests.push_back(backend::getJson(*client, collaborationKindInfo(m_config.kind).endpoint,
                                                    toRequestQuery(requestQuery(0, 1, filter.query))));
            replies = co_await backend::whenAll(std::move(requests));
        }
    } catch (...) {
        replies.reset();  // counts fail silently and keep their old values
    }
    if (!self || self->m_countSerial != serial)
        co_return;
    m_countsLoading = false;
    // No replies means that there was no client or that a request failed. The old counts then stay
    // while the loading flag is cleared all the same.
    if (replies) {
        m_filterCounts.clear();
        // This relies on whenAll() returning the replies in the order of the requests. A total
        // that cannot be read counts as 0.
        for (qsizetype i = 0; i < all.size(); ++i)
            m_filterCounts.insert(all[i].key, toIntOrZero(backend::jsonAt((*replies)[size_t(i)], "total")));
    }
    Q_EMIT changed();
}

QCoro::Task<> CollaborationListState::refresh()
{
    // QCoro tasks start running when they are called, so both loads are under way before the loop
    // waits for them one after the other. No member is touched after the first await, since the
    // object may be gone by then.
    std::vector<QCoro::Task<>> both;
    both.push_back(loadPage(true));
    both.push_back(loadCounts());
    for (auto &task : both)
        co_await std::move(task);
}

QCoro::Task<> CollaborationListState::loadMore()
{
    // A second call during a load would take a new serial, drop the reply on its way and ask for
    // the same page again.
    if (m_loading || m_loadingMore || m_records.size() >= m_total)
        co_return;
    co_await loadPage(false);
}

QCoro::Task<> CollaborationListState::selectFilter(QString key)
{
    if (key == m_selectedFilterKey)
        co_return;
    // The key is set before refresh(), which reads it through selectedFilter() when building the
    // request. The old filter's records stay in place until the new first page arrives. The key
    // itself is not checked against filters().
    m_selectedFilterKey = key;
    Q_EMIT changed();
    co_await refresh();
}

}  // namespace kestrin::business
