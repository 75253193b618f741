#pragma once
// The cashier endpoints of the company backend on a FakeBackend: balances, accounts, the journal
// page (also the recent journals), one account's ledger and the manual create. Tests set the rows,
// the totals and page numbers to report, delays (one per request in turn, for answers in another
// order) and failures per endpoint, and read the request log. Endpoints are named by their path
// under "/financial/cashier/": "balance/page", "accounts/page", "fund-journals/page",
// "fund-journals/ledger" and "fund-journals" (the create).

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

#include <optional>

namespace kestrin::fakes {

class FakeCashierBackend
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kBalances = "balance/page";
    static constexpr const char *kAccounts = "accounts/page";
    static constexpr const char *kJournals = "fund-journals/page";
    static constexpr const char *kLedger = "fund-journals/ledger";
    static constexpr const char *kCreate = "fund-journals";

    explicit FakeCashierBackend(FakeBackend &backend);

    void setBalances(Json rows) { m_balances = std::move(rows); }
    void setAccounts(Json rows) { m_accounts = std::move(rows); }
    // Answered a page at a time by the request's pageNumber and pageSize.
    void setJournals(Json rows) { m_journals = std::move(rows); }
    // The ledger lines (paged like the journals) and the period totals.
    void setLedger(Json rows, Json periodIncome = 0, Json periodExpense = 0);
    // Report this total instead of the number of rows (journal page and ledger).
    void setReportedTotal(std::optional<qint64> total) { m_reportedTotal = total; }
    // Report this page number instead of the one asked for (journal page and ledger).
    void setReportedPageNumber(std::optional<qint64> page) { m_reportedPage = page; }
    // Every answer of the endpoint waits this long.
    void setDelayMs(const QString &endpoint, int ms) { m_delays[endpoint] = ms; }
    // The next requests of the endpoint wait these times in turn (then setDelayMs's).
    void queueDelaysMs(const QString &endpoint, QList<int> ms) { m_queuedDelays[endpoint] = std::move(ms); }
    // The endpoint answers code 500 with the message (none: answers again).
    void fail(const QString &endpoint, std::optional<QString> message) { m_failures[endpoint] = std::move(message); }

    // The requests of the endpoint, in order (GET or POST by endpoint).
    QList<FakeRequest> requestsTo(const QString &endpoint) const;
    QList<FakeRequest> creates() const { return requestsTo(QString::fromLatin1(kCreate)); }
    QList<FakeRequest> requests() const { return m_backend.requests(); }

private:
    FakeResponse answer(const QString &endpoint, const FakeRequest &request);
    FakeResponse pageOf(const Json &rows, const FakeRequest &request, bool underData);

    FakeBackend &m_backend;
    Json m_balances = Json::array();
    Json m_accounts = Json::array();
    Json m_journals = Json::array();
    Json m_ledgerRows = Json::array();
    Json m_periodIncome = 0;
    Json m_periodExpense = 0;
    std::optional<qint64> m_reportedTotal;
    std::optional<qint64> m_reportedPage;
    QMap<QString, int> m_delays;
    QMap<QString, QList<int>> m_queuedDelays;
    QMap<QString, std::optional<QString>> m_failures;
};

}  // namespace kestrin::fakes
