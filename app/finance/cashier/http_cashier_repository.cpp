#include "app/finance/cashier/http_cashier_repository.h"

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

}  // namespace

HttpCashierRepository::HttpCashierRepository(ApiClientPtr client) : m_client(std::move(client)) {}

QCoro::Task<> HttpCashierRepository::createFundJournal(FundJournalDraft draft)
{
    const ApiClientPtr client = m_client;
    co_await kestrin::backend::postJson(*client, kCashierRoot + QStringLiteral("/fund-journals"), {}, draft.toJson());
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
    const Json reply = co_await kestrin::backend::getJson(*client, kCashierRoot + QStringLiteral("/fund-journals/page"), parameters);
    co_return fundJournalPageFromJson(reply);
}

QCoro::Task<QList<FundJournalEntry>> HttpCashierRepository::fetchRecentFundJournals(int limit)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::getJson(
        *client, kCashierRoot + QStringLiteral("/fund-journals/page"),
        {{QStringLiteral("pageNumber"), QStringLiteral("0")}, {QStringLiteral("pageSize"), queryNumber(limit)}});
    co_return fundJournalEntriesFromReply(reply);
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
