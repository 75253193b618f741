#pragma once
// What the cashier tests share: a live repository over the fake backend with the loopback limits, JSON
// rows of the fake, and the session helpers of the spend tests.

#include "../spending/spend_test_support.h"
#include "app/finance/cashier/http_cashier_repository.h"
#include "app/backend/user_error_text.h"
#include "fakes/fake_cashier_backend.h"
#include "support/loopback_timeouts.h"

namespace cashier_testing {

using namespace spend_testing;
using kestrin::fakes::FakeCashierBackend;

inline std::shared_ptr<kestrin::finance::HttpCashierRepository> liveCashierRepository(FakeBackend &server)
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());
    return std::make_shared<kestrin::finance::HttpCashierRepository>(std::move(client));
}

inline Json accountRow(qint64 id, const char *type, const char *name)
{
    return Json{{"id", id}, {"accountCode", "AC-" + std::to_string(id)}, {"accountName", name}, {"accountType", type}, {"enable", true}};
}

inline Json balanceRow(qint64 id, const char *type, const char *name, double ending, double in = 0, double out = 0)
{
    Json row = accountRow(id, type, name);
    row["periodOpeningBalance"] = ending - in + out;
    row["periodEndingBalance"] = ending;
    row["periodInAmount"] = in;
    row["periodOutAmount"] = out;
    return row;
}

inline Json journalRow(qint64 id, const char *direction, double amount, const char *counterparty = "甲公司",
                       const char *businessDate = "2026-05-10 09:30:00")
{
    return Json{{"id", id}, {"cashAccountId", 1}, {"journalNo", "FJ-" + std::to_string(id)}, {"accountCode", "AC-1"},
                {"direction", direction}, {"amount", amount}, {"businessDate", businessDate},
                {"counterparty", counterparty}, {"remark", "备注"}, {"status", "APPROVED"}};
}

// The user's text of the failure of a task, "" when it succeeds.
template <typename T>
QString userFailureText(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::finishTask(std::move(task));
    } catch (...) {
        return kestrin::backend::userErrorText(std::current_exception());
    }
    return QString();
}

// The request's method and target as sent: "GET /harbor/financial/cashier/...?...".
inline QString targetOf(const kestrin::fakes::FakeRequest &request)
{
    return QString::fromUtf8(request.method + ' ' + request.rawTarget);
}

}  // namespace cashier_testing

namespace cashier_testing {

// Runs a test body in a time zone of its own (TZ), restoring the previous setting after.
class CashierTimeZone
{
public:
    explicit CashierTimeZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~CashierTimeZone()
    {
        m_had ? qputenv("TZ", m_previous) : qunsetenv("TZ");
        tzset();
    }
    CashierTimeZone(const CashierTimeZone &) = delete;
    CashierTimeZone &operator=(const CashierTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

}  // namespace cashier_testing
