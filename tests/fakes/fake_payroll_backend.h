#pragma once
// The payroll endpoints of the company backend ("/financial/payroll") over a data set that starts
// as the demonstration data: items (roots included), employees, each month's sheet summary,
// records and tax adjustments, the personal history. Saves, item writes and the submission are
// answered and logged, never kept. Any route can be made to fail or to answer late.

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

namespace kestrin::fakes {

struct PayrollDataSet
{
    using Json = nlohmann::ordered_json;

    Json items;  // GET /items
    Json employees;
    Json history;
    QMap<QString, Json> summaries;    // by month; a month without one answers a draft summary
    QMap<QString, Json> records;      // by month
    QMap<QString, Json> adjustments;  // by month
    Json submitted;                   // data of the submission
    qint64 nextItemId = 3000;
};

class FakePayrollBackend
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakePayrollBackend(FakeBackend &backend);

    PayrollDataSet &data() { return m_data; }
    // Requests to "<method> <path under /financial/payroll>" (e.g. "POST /records/batch-save") fail with
    // the message (code 500) or answer after the delay.
    void fail(const QString &route, QString message) { m_failures[route] = std::move(message); }
    void clearFailures() { m_failures.clear(); }
    void delay(const QString &route, int ms) { m_delays[route] = ms; }
    // Requests whose query "month" is month answer after the delay.
    void delayMonth(const QString &month, int ms) { m_monthDelays[month] = ms; }
    // The requests of the fake, as "<method> <path under /financial/payroll>[?query]", in order.
    QStringList log() const;
    QList<FakeRequest> requestsTo(const QString &path) const;

    static constexpr const char *kRoot = "/financial/payroll";

private:
    FakeResponse answer(const FakeRequest &request);
    FakeResponse data(const FakeRequest &request);

    FakeBackend &m_backend;
    PayrollDataSet m_data;
    QMap<QString, QString> m_failures;
    QMap<QString, int> m_delays;
    QMap<QString, int> m_monthDelays;
};

} // namespace kestrin::fakes
