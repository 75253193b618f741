#include "modules/positioning/interface/position_module_api.h"

#include <QGeoPositionInfoSource>
#include <QObject>
#include <QTimer>

#include <cmath>
#include <limits>

namespace kestrin::chronicle {

namespace {

// One request on the default source: answers once with the fix, the failure or a time-out.
class Request final : public PositionModuleRequest
{
public:
    Request(QGeoPositionInfoSource *source, std::function<void(PositionModuleAnswer)> answered)
        : m_source(source), m_answered(std::move(answered))
    {
        QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, &m_context, [this](const QGeoPositionInfo &info) {
            if (!info.isValid())
                return;
            PositionModuleAnswer answer;
            answer.outcome = PositionModuleOutcome::Fix;
            answer.latitude = info.coordinate().latitude();
            answer.longitude = info.coordinate().longitude();
            answer.accuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                                  ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
                                  : std::numeric_limits<double>::quiet_NaN();
            finish(answer);
        });
        QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, &m_context, [this](QGeoPositionInfoSource::Error error) {
            switch (error) {
            case QGeoPositionInfoSource::AccessError:
                finish({PositionModuleOutcome::Denied});
                break;
            case QGeoPositionInfoSource::ClosedError:
                finish({PositionModuleOutcome::ServicesOff});
                break;
            default:
                finish({PositionModuleOutcome::Unavailable});
                break;
            }
        });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { finish({PositionModuleOutcome::Unavailable}); });
    }

    ~Request() override
    {
        m_done = true;
        delete m_source;
    }

    void start(int timeLimitMs) override
    {
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        m_source->setUpdateInterval(0);
        m_timer.start(timeLimitMs);
        m_source->requestUpdate(timeLimitMs);
    }

private:
    void finish(PositionModuleAnswer answer)
    {
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        // Answered from the event loop, never from inside start(): the caller may delete this request
        // in its answer.
        QTimer::singleShot(0, &m_context, [answered = m_answered, answer] { answered(answer); });
    }

    QObject m_context;  // ends every connection and pending answer when the request goes
    QGeoPositionInfoSource *m_source;
    std::function<void(PositionModuleAnswer)> m_answered;
    QTimer m_timer;
    bool m_done = false;
};

}  // namespace

}  // namespace kestrin::chronicle

extern "C" __attribute__((visibility("default"))) kestrin::chronicle::PositionModuleRequest *
kestrinCreatePositionRequest(std::function<void(kestrin::chronicle::PositionModuleAnswer)> answered)
{
    using namespace kestrin::chronicle;
    QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (source && source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
        delete source;
        source = nullptr;
    }
    return source ? new Request(source, std::move(answered)) : nullptr;
}
