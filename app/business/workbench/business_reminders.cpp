#include "app/business/workbench/business_reminders.h"

#include "app/backend/when_all.h"

namespace kestrin::business {

namespace {

struct ReminderRead
{
    const char *path;
    std::vector<std::pair<const char *, const char *>> query;
};

const std::array<ReminderRead, 9> &reminderReads()
{
    static const std::array<ReminderRead, 9> reads = {{
        {"/biz/sales-order/page", {{"approvalStatus", "APPROVING"}}},
        {"/biz/project/page", {{"approvalStatus", "APPROVING"}}},
        {"/biz/sales-order/page", {}},
        {"/biz/project/page", {}},
        {"/biz/project-acceptance/page", {}},
        {"/biz/collaboration/invoice-apply/page", {{"sourceType", "2"}, {"businessStatus", "todo"}}},
        {"/biz/collaboration/invoice-apply/page", {{"sourceType", "3"}, {"businessStatus", "todo"}}},
        {"/biz/receivable-plan/page", {{"sourceType", "2"}}},
        {"/biz/receivable-plan/page", {{"sourceType", "3"}}},
    }};
    return reads;
}

template <typename Test, typename Build>
void collect(QList<ReminderItem> &out, const QList<Json> &records, Test test, Build build)
{
    for (const Json &record : records)
        if (test(record))
            out.append(build(record));
}

}  // namespace

QCoro::Task<PagedRows> fetchAllPages(backend::ApiClientPtr client, QString path, backend::QueryMap query)
{
    PagedRows rows;
    for (int page = 0; page < kReminderMaxPages; ++page) {
        backend::QueryMap pageQuery = query;
        pageQuery.emplace_back(QStringLiteral("pageNumber"), QString::number(page));
        pageQuery.emplace_back(QStringLiteral("pageSize"), QString::number(kReminderPageSize));
        const Json reply = co_await backend::getJson(*client, path, pageQuery);
        rows.total = toIntOrZero(backend::jsonAt(reply, "total"));
        const Json &data = backend::jsonAt(reply, "data");
        if (!data.is_array() || data.empty())
            break;
        for (const Json &record : data)
            rows.data.append(backend::asStringKeyedMap(record));
        if (rows.data.size() >= rows.total)
            break;
    }
    co_return rows;
}

QCoro::Task<PagedRows> fetchAllPagesOrEmpty(backend::ApiClientPtr client, QString path, backend::QueryMap query)
{
    try {
        co_return co_await fetchAllPages(std::move(client), std::move(path), std::move(query));
    } catch (...) {
        co_return PagedRows{};
    }
}

QList<ReminderGroup> aggregateBusinessReminders(const ReminderSources &sources)
{
    QList<ReminderItem> approval;
    collect(approval, sources[0], isApprovalInProgress, approvalReminderItem);
    collect(approval, sources[1], isApprovalInProgress, approvalReminderItem);
    approval = dedupeReminderItems(approval);

    QList<ReminderItem> inProgress;
    collect(inProgress, sources[2], isSalesOrderInProgress, salesOrderInProgressReminderItem);
    collect(inProgress, sources[3], isProjectInProgress, projectInProgressReminderItem);
    inProgress = dedupeReminderItems(inProgress);

    QList<ReminderItem> acceptance;
    collect(acceptance, sources[2], isSalesOrderPendingAcceptance, salesOrderAcceptanceReminderItem);
    collect(acceptance, sources[4], isMilestonePendingAcceptance, projectAcceptanceReminderItem);
    acceptance = dedupeReminderItems(acceptance);

    QList<ReminderItem> invoice;
    collect(invoice, sources[5], isInvoiceApplyOpen, invoiceReminderItem);
    collect(invoice, sources[6], isInvoiceApplyOpen, invoiceReminderItem);
    invoice = dedupeReminderItems(invoice);

    QList<ReminderItem> overdue;
    collect(overdue, sources[7], isReceivableOverdue, overdueReceivableReminderItem);
    collect(overdue, sources[8], isReceivableOverdue, overdueReceivableReminderItem);

    ReminderGroup group;
    group.items = approval + inProgress + acceptance + invoice + overdue;
    if (group.items.isEmpty())
        return {};
    group.title = QStringLiteral("当前待办统计");
    group.count = int(group.items.size());
    group.highlights = reminderHighlightGroups(int(approval.size()), int(inProgress.size()), int(acceptance.size()),
                                               int(invoice.size()), int(overdue.size()));
    return {group};
}

QCoro::Task<QList<ReminderGroup>> buildBusinessReminders(backend::ApiClientPtr client)
{
    try {
        std::vector<QCoro::Task<PagedRows>> reads;
        for (const ReminderRead &read : reminderReads()) {
            backend::QueryMap query;
            for (const auto &[key, value] : read.query)
                query.emplace_back(QString::fromLatin1(key), QString::fromLatin1(value));
            reads.push_back(fetchAllPagesOrEmpty(client, QString::fromLatin1(read.path), std::move(query)));
        }
        const std::vector<PagedRows> results = co_await backend::whenAll(std::move(reads));
        ReminderSources sources;
        for (std::size_t i = 0; i < sources.size(); ++i)
            sources[i] = results[i].data;
        co_return aggregateBusinessReminders(sources);
    } catch (...) {
        co_return QList<ReminderGroup>{};
    }
}

int reminderHighlightCount(const ReminderGroup *group, ReminderHighlightTag tag)
{
    if (!group)
        return 0;
    for (const ReminderHighlight &highlight : group->highlights)
        if (highlight.covers(tag))
            return highlight.count;
    return 0;
}

ReminderGroup placeholderReminderGroup()
{
    ReminderGroup group;
    group.title = QStringLiteral("当前待办统计");
    group.highlights = reminderHighlightGroups(0, 0, 0, 0, 0);
    group.placeholder = true;
    return group;
}

ReminderGroup singleCategoryGroup(const ReminderGroup &group, const ReminderHighlight &highlight)
{
    ReminderGroup single;
    single.title = highlight.label;
    for (const ReminderItem &item : group.items)
        if (highlight.covers(item.tag))
            single.items.append(item);
    single.count = int(single.items.size());
    return single;
}

}  // namespace kestrin::business
