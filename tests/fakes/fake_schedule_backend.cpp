#include "fakes/fake_schedule_backend.h"

#include <QRegularExpression>

namespace kestrin::fakes {

FakeScheduleBackend::FakeScheduleBackend(FakeBackend &backend) : m_backend(backend)
{
    m_backend.handle("GET", QStringLiteral("/app/schedule/*"), [this](const FakeRequest &request) { return get(request); });
    m_backend.handle("GET", QStringLiteral("/app/workbench/schedule-summary"), [this](const FakeRequest &request) {
        return answer(QStringLiteral("summary"), request, [this] { return FakeResponse::envelope(m_summary); });
    });
    m_backend.handle("GET", QStringLiteral("/userOrg"), [this](const FakeRequest &request) {
        return answer(QStringLiteral("members"), request, [this] { return FakeResponse::envelope(m_members); });
    });
    const FakeHandler change = [this](const FakeRequest &request) {
        return answer(QStringLiteral("change"), request, [this] {
            FakeResponse response = m_changeFailure ? failure(*m_changeFailure) : FakeResponse::envelope(nullptr);
            response.delayMs = m_changeDelayMs;
            return response;
        });
    };
    for (const QByteArray method : {"POST", "PUT", "DELETE"}) {
        m_backend.handle(method, QStringLiteral("/app/schedule"), change);
        m_backend.handle(method, QStringLiteral("/app/schedule/*"), change);
    }
}

QList<FakeRequest> FakeScheduleBackend::changes() const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_backend.requests())
        if (request.method != "GET" && request.path.contains(QLatin1String("/app/schedule")))
            found.append(request);
    return found;
}

FakeResponse FakeScheduleBackend::answer(const QString &route, const FakeRequest &request,
                                         const std::function<FakeResponse()> &fallback) const
{
    if (const auto responder = m_responders.constFind(route); responder != m_responders.cend())
        return (*responder)(request);
    return fallback();
}

FakeResponse FakeScheduleBackend::get(const FakeRequest &request) const
{
    const QString tail = request.path.section(QLatin1Char('/'), -1);
    if (tail == QLatin1String("week") || tail == QLatin1String("month"))
        return answer(tail, request, [this] { return FakeResponse::envelope(Json{{"days", m_rangeDays}}); });
    if (tail == QLatin1String("day"))
        return answer(tail, request, [this, &request] {
            const QString date = request.query.queryItemValue(QStringLiteral("date"));
            return FakeResponse::envelope(Json{{"items", m_dayItems.value(date, Json::array())}});
        });
    return answer(QStringLiteral("detail"), request, [this, &tail] {
        bool ok = false;
        const qint64 id = tail.toLongLong(&ok);
        if (!ok || !m_events.contains(id))
            return failure(QStringLiteral("日程不存在"));
        return FakeResponse::envelope(m_events.value(id));
    });
}

}  // namespace kestrin::fakes
