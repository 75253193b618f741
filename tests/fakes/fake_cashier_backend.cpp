/*
 * Answers the cashier routes on a shared FakeBackend from rows held in memory. Each handler passes
 * its endpoint name to answer(), which looks for a set failure, then picks the data, then sets the
 * delay; the journal page and the ledger are cut by pageOf(). Data, failures and delays are read
 * when a request arrives, so a test may change them between requests. The handlers capture this,
 * so the object must outlive their use.
 */
#include "fakes/fake_cashier_backend.h"

namespace kestrin::fakes {

namespace {

const QString kFakeCashierRoot = QStringLiteral("/financial/cashier/");

}  // namespace

FakeCashierBackend::FakeCashierBackend(FakeBackend &backend) : m_backend(backend)
{
    for (const char *endpoint : {kBalances, kAccounts, kJournals, kLedger})
        m_backend.handle("GET", kFakeCashierRoot + QLatin1String(endpoint),
                         [this, endpoint](const FakeRequest &request) { return answer(QString::fromLatin1(endpoint), request); });
    m_backend.handle("POST", kFakeCashierRoot + QLatin1String(kCreate),
                     [this](const FakeRequest &request) { return answer(QString::fromLatin1(kCreate), request); });
}

void FakeCashierBackend::setLedger(Json rows, Json periodIncome, Json periodExpense)
{
    m_ledgerRows = std::move(rows);
    m_periodIncome = std::move(periodIncome);
    m_periodExpense = std::move(periodExpense);
}

QList<FakeRequest> FakeCashierBackend::requestsTo(const QString &endpoint) const
{
    return m_backend.requestsTo(kFakeCashierRoot + endpoint);
}

FakeResponse FakeCashierBackend::pageOf(const Json &rows, const FakeRequest &request, bool underData)
{
    const qint64 pageNumber = request.query.queryItemValue(QStringLiteral("pageNumber")).toLongLong();
    // The lower bound of 1 makes a missing or unreadable pageSize give one row instead of an empty
    // page.
    const qint64 pageSize = qMax<qint64>(1, request.query.queryItemValue(QStringLiteral("pageSize")).toLongLong());
    Json slice = Json::array();
    // With 5 rows and pageSize 2, pageNumber 1 gives indexes 2 and 3, pageNumber 2 only index 4,
    // and pageNumber 3 an empty page.
    for (qint64 index = pageNumber * pageSize; index < qint64(rows.size()) && index < (pageNumber + 1) * pageSize; ++index)
        slice.push_back(rows[size_t(index)]);
    // The overrides change only the reported numbers; the slice still follows the request.
    const qint64 total = m_reportedTotal.value_or(qint64(rows.size()));
    const qint64 page = m_reportedPage.value_or(pageNumber);
    if (!underData)
        return FakeResponse::json(Json{{"code", 0}, {"msg", "ok"}, {"data", slice}, {"total", total}, {"pageNumber", page}});
    return FakeResponse::envelope(Json{{"periodIncome", m_periodIncome},
                                       {"periodExpense", m_periodExpense},
                                       {"page", {{"total", total}, {"pageNumber", page}, {"data", slice}}}});
}

FakeResponse FakeCashierBackend::answer(const QString &endpoint, const FakeRequest &request)
{
    FakeResponse response;
    if (const std::optional<QString> failure = m_failures.value(endpoint))
        response = FakeResponse::envelope(nullptr, 500, *failure);
    else if (endpoint == QLatin1String(kBalances))
        response = FakeResponse::json(Json{{"code", 0}, {"msg", "ok"}, {"data", m_balances}, {"total", m_balances.size()}});
    else if (endpoint == QLatin1String(kAccounts))
        response = FakeResponse::json(Json{{"code", 0}, {"msg", "ok"}, {"data", m_accounts}, {"total", m_accounts.size()}});
    else if (endpoint == QLatin1String(kJournals))
        response = pageOf(m_journals, request, false);
    else if (endpoint == QLatin1String(kLedger))
        response = pageOf(m_ledgerRows, request, true);
    else
        response = FakeResponse::envelope(nullptr);
    // A failed answer uses up a queued delay too. After queueing 300 and 0, the first request
    // waits 300 ms, the second none, and the third the endpoint's fixed delay, or 0 if unset.
    QList<int> &queued = m_queuedDelays[endpoint];
    response.delayMs = queued.isEmpty() ? m_delays.value(endpoint) : queued.takeFirst();
    return response;
}

}  // namespace kestrin::fakes
