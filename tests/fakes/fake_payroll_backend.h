#pragma once
// The payroll endpoints of the company backend ("/financial/payroll") over a data set that starts
// as the demonstration data: items (roots included), employees, each month's sheet summary,
// records and tax adjustments, the personal history. Saves, item writes and the submission are
// answered and logged; the batch saves are kept only when keepSaves is set. Any route can be made
// to fail or to answer late.

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QSet>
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
    // The batch saves write their rows into the month's records and adjustments (matched by
    // employee), so later reads show them.
    bool keepSaves = false;
    // Requests to "<method> <path under /financial/payroll>" (e.g. "POST /records/batch-save") fail with
    // the message (code 500) or answer after the delay.
    void fail(const QString &route, QString message) { m_failures[route] = std::move(message); }
    // As fail, once the next `passing` requests to the route have been answered as usual.
    void failAfter(const QString &route, int passing, QString message)
    {
        m_passing[route] = passing;
        fail(route, std::move(message));
    }
    // Requests to the route are taken (logged) but never answered: the connection closes, nothing is kept.
    void dropAnswers(const QString &route) { m_drops.insert(route); }
    // Ends the failures and the dropped answers.
    void clearFailures()
    {
        m_failures.clear();
        m_passing.clear();
        m_drops.clear();
    }
    void delay(const QString &route, int ms) { m_delays[route] = ms; }
    // Requests to the route arriving from now on wait unanswered until releaseHeld() gives each its
    // answer (what is kept with keepSaves is kept when the request arrives).
    void hold(const QString &route) { m_holds.insert(route); }
    // Whether a held request has arrived.
    bool heldArrived() const;
    // Answers the held requests as they would have been answered, and stops holding.
    void releaseHeld();
    // Requests whose query "month" is month answer after the delay.
    void delayMonth(const QString &month, int ms) { m_monthDelays[month] = ms; }
    // The requests of the fake, as "<method> <path under /financial/payroll>[?query]", in order.
    QStringList log() const;
    QList<FakeRequest> requestsTo(const QString &path) const;

    static constexpr const char *kRoot = "/financial/payroll";

private:
    FakeResponse answer(const FakeRequest &request);
    FakeResponse data(const FakeRequest &request);
    void keep(const FakeRequest &request, QMap<QString, Json> &months);

    FakeBackend &m_backend;
    PayrollDataSet m_data;
    QMap<QString, QString> m_failures;
    QMap<QString, int> m_passing;
    QSet<QString> m_drops;
    QMap<QString, int> m_delays;
    QMap<QString, int> m_monthDelays;
    QSet<QString> m_holds;
    struct HeldAnswer
    {
        std::shared_ptr<HeldResponse> reply;
        FakeResponse answer;
    };
    QList<HeldAnswer> m_held;
};

} // namespace kestrin::fakes
