#include "app/finance/cashier/http_cashier_repository.h"

#include "app/backend/change_ledger.h"

#include <algorithm>

namespace kestrin::finance {

using kestrin::backend::ApiClientPtr;
using kestrin::backend::QueryMap;

namespace {

const QString kCashierRoot = QStringLiteral("/financial/cashier");

QString queryNumber(qint64 value) { return QString::number(value); }

// The flag goes out only when set (the screens always ask for enabled accounts).
std::optional<QString> enabledFlag(bool enabledOnly)
{
    return enabledOnly ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
}

// The journals a created one joins, newest business date first, of any status: read page after
// page down to the first journal of a day before the entry's, below which it cannot be listed.
kestrin::backend::CreatedList journalsDownTo(const FundJournalDraft &draft)
{
    kestrin::backend::CreatedList list;
    list.path = kCashierRoot + QStringLiteral("/fund-journals/page");
    list.pageName = QStringLiteral("pageNumber");
    list.sizeName = QStringLiteral("pageSize");
    list.firstPage = 0;
    const std::optional<QDateTime> sentAt = parseFlexibleDate(draft.businessDate);
    if (sentAt) {
        // By day: a time read back in another zone or format is never taken for an earlier one.
        const auto dayStartMs = [](const QDateTime &at) { return at.date().startOfDay().toMSecsSinceEpoch(); };
        list.newestFirst = true;
        list.candidatesFromMs = dayStartMs(*sentAt);
        list.madeAtOf = [dayStartMs](const Json &row) -> std::optional<qint64> {
            const std::optional<QDateTime> at = parseFlexibleDate(fundJournalEntryFromJson(row).businessDate);
            return at ? std::optional<qint64>(dayStartMs(*at)) : std::nullopt;
        };
    }
    return list;
}

// An entry whose answer was lost is settled by a read that shows it, every field it was sent with,
// in a journal its list did not show before the send (an identical earlier one proves nothing).
void settleShownJournals(kestrin::backend::ChangeLedger &changes, quint64 begunAt, const QList<FundJournalEntry> &read)
{
    for (const kestrin::backend::ChangeEntry &entry : changes.entriesWithPrefix(u"fund-journal:")) {
        if (!entry.sent || !entry.listedBefore)
            continue;
        const Json &sent = *entry.sent;
        const QSet<QString> &before = *entry.listedBefore;
        const bool shown = std::any_of(read.cbegin(), read.cend(), [&sent, &before](const FundJournalEntry &journal) {
            return !before.contains(QString::number(journal.id)) && journalShowsSentEntry(sent, journal);
        });
        if (shown)
            for (const QString &key : entry.keys)
                changes.settle(key, begunAt);
    }
}

}  // namespace

HttpCashierRepository::HttpCashierRepository(ApiClientPtr client) : m_client(std::move(client)) {}

QCoro::Task<> HttpCashierRepository::createFundJournal(FundJournalDraft draft, QPointer<const QObject> owner)
{
    const ApiClientPtr client = m_client;
    kestrin::backend::ChangeRequest change{{fundJournalChangeKey(draft)}, QStringLiteral("记录资金流水"), owner};
    change.listedIn = journalsDownTo(draft);
    co_await kestrin::backend::postChange(*client, std::move(change), kCashierRoot + QStringLiteral("/fund-journals"), {}, draft.toJson());
}

QCoro::Task<kestrin::backend::CreateReadOutcome> HttpCashierRepository::readLostJournal(FundJournalDraft draft)
{
    const ApiClientPtr client = m_client;
    const QString key = fundJournalChangeKey(draft);
    if (const kestrin::backend::ChangeEntry *entry = client->changes()->entryFor(key); entry && entry->listedBefore)
        m_journalsListedBefore.insert(key, *entry->listedBefore);
    std::optional<QSet<QString>> listedBefore;
    if (const auto kept = m_journalsListedBefore.constFind(key); kept != m_journalsListedBefore.cend())
        listedBefore = *kept;
    const Json sent = draft.toJson();
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = client->changes();
    const quint64 begunAt = changes->readBegins();
    const kestrin::backend::CreateReadOutcome outcome = co_await kestrin::backend::readWhetherCreated(
        client, journalsDownTo(draft),
        kestrin::backend::rowShowsNow([sent](const Json &row) { return journalShowsSentEntry(sent, fundJournalEntryFromJson(row)); }),
        std::move(listedBefore));
    // Read down past the entry's day, a list that does not show it says it was not recorded.
    if (outcome.finding != kestrin::backend::CreateFinding::undecided && changes->settle(key, begunAt))
        m_journalsListedBefore.remove(key);
    co_return outcome;
}

QCoro::Task<FundJournalPage> HttpCashierRepository::fetchFundJournalPage(JournalQuery query)
{
    const ApiClientPtr client = m_client;
    // Blank values are left out by the client.
    const QueryMap parameters{{QStringLiteral("pageNumber"), queryNumber(query.pageNumber)},
                              {QStringLiteral("pageSize"), queryNumber(query.pageSize)},
                              {QStringLiteral("startDate"), query.startDate},
                              {QStringLiteral("endDate"), query.endDate},
                              {QStringLiteral("status"), query.status},
                              {QStringLiteral("keyword"), query.keyword}};
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = client->changes();
    const quint64 begunAt = changes->readBegins();
    const Json reply = co_await kestrin::backend::getJson(*client, kCashierRoot + QStringLiteral("/fund-journals/page"), parameters);
    FundJournalPage page = fundJournalPageFromJson(reply);
    settleShownJournals(*changes, begunAt, page.data);
    co_return page;
}

QCoro::Task<QList<FundJournalEntry>> HttpCashierRepository::fetchRecentFundJournals(int limit)
{
    const ApiClientPtr client = m_client;
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = client->changes();
    const quint64 begunAt = changes->readBegins();
    const Json reply = co_await kestrin::backend::getJson(
        *client, kCashierRoot + QStringLiteral("/fund-journals/page"),
        {{QStringLiteral("pageNumber"), QStringLiteral("0")}, {QStringLiteral("pageSize"), queryNumber(limit)}});
    // An entry whose answer was lost is settled only when the newest journals show it, every field
    // it was sent with: one not among them may be older than they are.
    QList<FundJournalEntry> entries = fundJournalEntriesFromReply(reply);
    settleShownJournals(*changes, begunAt, entries);
    co_return entries;
}

QCoro::Task<QList<FundBalanceRow>> HttpCashierRepository::fetchFundBalances(bool enabledOnly, QString endDate, int pageSize)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::getJson(*client, kCashierRoot + QStringLiteral("/balance/page"),
                                                          {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                           {QStringLiteral("pageSize"), queryNumber(pageSize)},
                                                           {QStringLiteral("enable"), enabledFlag(enabledOnly)},
                                                           {QStringLiteral("endDate"), endDate}});
    co_return fundBalanceRowsFromReply(reply);
}

QCoro::Task<QList<FundAccount>> HttpCashierRepository::fetchFundAccounts(bool enabledOnly, int pageSize)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::getJson(*client, kCashierRoot + QStringLiteral("/accounts/page"),
                                                          {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                           {QStringLiteral("pageSize"), queryNumber(pageSize)},
                                                           {QStringLiteral("enable"), enabledFlag(enabledOnly)}});
    co_return fundAccountsFromReply(reply);
}

QCoro::Task<AccountLedgerPage> HttpCashierRepository::fetchAccountLedger(qint64 cashAccountId, JournalQuery query)
{
    const ApiClientPtr client = m_client;
    const QueryMap parameters{{QStringLiteral("cashAccountId"), queryNumber(cashAccountId)},
                              {QStringLiteral("startDate"), query.startDate},
                              {QStringLiteral("endDate"), query.endDate},
                              {QStringLiteral("pageNumber"), queryNumber(query.pageNumber)},
                              {QStringLiteral("pageSize"), queryNumber(query.pageSize)},
                              {QStringLiteral("keyword"), query.keyword}};
    const Json reply = co_await kestrin::backend::getJson(*client, kCashierRoot + QStringLiteral("/fund-journals/ledger"), parameters);
    co_return accountLedgerPageFromJson(kestrin::backend::jsonAt(reply, "data"));
}

}  // namespace kestrin::finance
