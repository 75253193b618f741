#include "app/approval/start/lost_start_check.h"

#include "app/approval/approval_change_keys.h"
#include "app/approval/approval_value_readers.h"
#include "app/backend/change_ledger.h"

namespace kestrin::approval {

using kestrin::backend::Json;
using kestrin::backend::jsonAt;

kestrin::backend::CreatedList initiatedInstanceList()
{
    kestrin::backend::CreatedList list;
    list.path = QStringLiteral("/workflow/instance/my-initiated");
    list.pageName = QStringLiteral("pageNumber");
    list.sizeName = QStringLiteral("pageSize");
    list.firstPage = 0;
    list.pageSize = 20;
    list.newestFirst = true;
    list.madeAtOf = [](const Json &row) -> std::optional<qint64> {
        const std::optional<QDateTime> at = parseTaskTime(jsonAt(row, "createTime"));
        return at ? std::optional<qint64>(at->toMSecsSinceEpoch()) : std::nullopt;
    };
    return list;
}

bool initiatedRowShowsStart(const Json &sent, const Json &row)
{
    const auto trimmed = [](const Json &value) {
        return kestrin::backend::jsonTextForm(value).value_or(QString()).trimmed();
    };
    if (trimmed(jsonAt(row, "title")) != trimmed(jsonAt(sent, "title")))
        return false;
    const Json &process = jsonAt(row, "flowDefId");
    if (!process.is_null() && !kestrin::backend::recordShows(jsonAt(sent, "flowDefId"), process))
        return false;
    const Json &form = jsonAt(sent, "formData");
    return !form.is_object() || form.empty() || kestrin::backend::recordShows(form, kestrin::backend::asJsonMap(jsonAt(row, "formData")));
}

QCoro::Task<> checkLostStarts(kestrin::backend::ApiClientPtr client, bool decidesNotMade)
{
    const std::shared_ptr<kestrin::backend::ChangeLedger> ledger = client->changes();
    for (const kestrin::backend::ChangeEntry &entry : ledger->entriesWithPrefix(approvalStartKeyPrefix())) {
        if (entry.status != kestrin::backend::ChangeStatus::outcomeUnknown || !entry.sent)
            continue;
        const Json sent = *entry.sent;
        const quint64 begunAt = ledger->readBegins();
        const kestrin::backend::CreateReadOutcome outcome = co_await kestrin::backend::readWhetherCreated(
            client, initiatedInstanceList(),
            kestrin::backend::rowShowsNow([sent](const Json &row) { return initiatedRowShowsStart(sent, row); }),
            entry.listedBefore, entry.enteredAtMs);
        if (outcome.finding == kestrin::backend::CreateFinding::written
            || (decidesNotMade && outcome.finding == kestrin::backend::CreateFinding::notWritten))
            ledger->settle(entry.keys.first(), begunAt);
    }
}

}  // namespace kestrin::approval
