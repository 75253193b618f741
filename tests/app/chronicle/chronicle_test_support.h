#pragma once
// What the chronicle tests share: a client on the fake backend with the loopback limits, a position source
// and an image picker that the test feeds, and a state over them.
#include "app/chronicle/chronicle_page_state.h"
#include "fakes/fake_chronicle_backend.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

#include <QCoroTimer>
#include <QTimer>

namespace chronicle_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeChronicleBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::waitForTask;

inline Json json(const char *text) { return Json::parse(text); }

// The title labels of the state's moments, in order.
inline QStringList titlesOf(const kestrin::chronicle::ChroniclePageState &state)
{
    QStringList titles;
    for (const Json &moment : state.moments()->moments())
        titles.append(kestrin::chronicle::momentTitleLabel(moment));
    return titles;
}

inline kestrin::backend::ApiClientPtr shortClient(FakeBackend &server)
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());
    return client;
}

// Answers the position it holds, or fails as told, after delayMs.
class FakePositionSource : public kestrin::chronicle::ChroniclePositionSource
{
public:
    std::optional<kestrin::chronicle::DevicePosition> position =
        kestrin::chronicle::DevicePosition{30.25, 120.125, 12.6};
    std::optional<QString> locationError;  // a ChronicleLocationError with this text
    bool timesOut = false;                  // any other failure
    int delayMs = 0;
    int requests = 0;

    QCoro::Task<kestrin::chronicle::DevicePosition> currentPosition() override
    {
        ++requests;
        if (delayMs > 0) {
            QTimer timer;
            timer.start(delayMs);
            co_await timer;
        }
        if (locationError)
            throw kestrin::chronicle::ChronicleLocationError(*locationError);
        if (timesOut || !position)
            throw std::runtime_error("time-out");
        co_return *position;
    }
};

class FakePhotoPicker : public kestrin::chronicle::ChroniclePhotoPicker
{
public:
    QList<kestrin::chronicle::PickedImage> next;
    int opened = 0;
    QList<int> limits;  // how many files each pick was allowed to read
    int delayMs = 0;    // the user takes this long to pick

    QCoro::Task<QList<kestrin::chronicle::PickedImage>> pickImages(QWidget *, int limit) override
    {
        ++opened;
        limits.append(limit);
        if (delayMs > 0) {
            QTimer timer;
            timer.start(delayMs);
            co_await timer;
        }
        co_return next.mid(0, limit);
    }

    static QList<kestrin::chronicle::PickedImage> images(int count)
    {
        QList<kestrin::chronicle::PickedImage> images;
        for (int i = 1; i <= count; ++i)
            images.append({QStringLiteral("p%1.PNG").arg(i), QByteArray("bytes-") + QByteArray::number(i)});
        return images;
    }
};

struct ChronicleRig
{
    FakeBackend server;
    FakeChronicleBackend backend{server};
    std::shared_ptr<FakePositionSource> position = std::make_shared<FakePositionSource>();
    std::shared_ptr<FakePhotoPicker> picker = std::make_shared<FakePhotoPicker>();

    kestrin::chronicle::ChronicleDevices devices() { return {position, picker}; }
    std::unique_ptr<kestrin::chronicle::ChroniclePageState> state()
    {
        return std::make_unique<kestrin::chronicle::ChroniclePageState>(shortClient(server), devices());
    }
    // Method and target as sent of every request whose target starts with the prefix (under the
    // context path).
    QStringList targets(const QString &prefix) const
    {
        QStringList sent;
        for (const FakeRequest &request : server.requests()) {
            const QString target = QString::fromUtf8(request.rawTarget);
            if (target.startsWith(QLatin1String(FakeBackend::kContextPath) + prefix))
                sent.append(QString::fromUtf8(request.method) + ' ' + target);
        }
        return sent;
    }
};

}  // namespace chronicle_testing
