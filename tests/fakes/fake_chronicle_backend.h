#pragma once
// The chronicle backend on a FakeBackend: the overview, pages of moments (with the day filter),
// the random look-back, the calendar month, create, update, delete, reverse geocoding, the
// current weather and the photo upload. Every request stays in the server's log; each call can
// be delayed or made to fail.
#include "fakes/fake_http_server.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin::fakes {

class FakeChronicleBackend
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakeChronicleBackend(FakeBackend &server);

    // `count` moments "片刻 1".."片刻 count", ids from firstId, on day (yyyy-MM-dd).
    static QList<Json> numberedMoments(int count, int firstId = 1, const QString &day = QStringLiteral("2026-05-08"));

    // The moments as the backend keeps them, newest first; the overview counts them.
    void setMoments(QList<Json> moments) { m_moments = std::move(moments); }
    const QList<Json> &moments() const { return m_moments; }
    void setSuggestedTags(QStringList tags) { m_suggestedTags = std::move(tags); }
    void setRandomMoment(std::optional<Json> moment) { m_random = std::move(moment); }
    // The page answer leaves out "total" or "pageNumber".
    void setPageOmits(bool total, bool pageNumber) { m_omitTotal = total; m_omitPageNumber = pageNumber; }
    void setCalendarCounts(Json counts) { m_calendar = std::move(counts); }
    void setAddress(std::optional<QString> address) { m_address = std::move(address); }
    void setWeather(std::optional<Json> data) { m_weather = std::move(data); }

    // Calls named "overview", "moments", "random", "calendar", "save", "delete", "resolve",
    // "weather", "upload": wait this long, or fail with {"code":500,"msg":message}.
    void setDelay(const QString &call, int ms) { m_delays[call] = ms; }
    void failCall(const QString &call, QString message) { m_failures[call] = std::move(message); }
    void clearFailure(const QString &call) { m_failures.remove(call); }
    // The upload with this 1-based number fails.
    void failUpload(int number, QString message) { m_failingUpload = number; m_uploadFailure = std::move(message); }
    // The page answer's delay as a function of the request (e.g. slower for one day).
    void setPageDelay(std::function<int(const FakeRequest &)> delay) { m_pageDelay = std::move(delay); }

    int uploadCount() const { return m_uploads; }
    QList<Json> savedBodies() const;

private:
    FakeResponse answer(const QString &call, const Json &data, int extraDelayMs = 0) const;
    FakeResponse page(const FakeRequest &request) const;
    Json overview() const;

    FakeBackend &m_server;
    QList<Json> m_moments;
    QStringList m_suggestedTags;
    std::optional<Json> m_random;
    bool m_omitTotal = false;
    bool m_omitPageNumber = false;
    Json m_calendar = Json::object();
    std::optional<QString> m_address = QStringLiteral("杭州市西湖区");
    std::optional<Json> m_weather;
    QHash<QString, int> m_delays;
    QHash<QString, QString> m_failures;
    int m_failingUpload = 0;
    QString m_uploadFailure;
    int m_uploads = 0;
    std::function<int(const FakeRequest &)> m_pageDelay;
};

}  // namespace kestrin::fakes
