#include "app/chronicle/chronicle_devices.h"

#include "app/backend/background_task.h"
#include "app/backend/reply_size_cap.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace kestrin::chronicle {

namespace {

std::optional<ChronicleDevices> &overriddenDevices()
{
    static std::optional<ChronicleDevices> devices;
    return devices;
}

// One position request: answers once with the fix, the error text or a time-out.
class PositionRequest : public QObject
{
    Q_OBJECT
public:
    explicit PositionRequest(QGeoPositionInfoSource *source) : m_source(source)
    {
        source->setParent(this);
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (!info.isValid())
                return;
            DevicePosition position;
            position.latitude = info.coordinate().latitude();
            position.longitude = info.coordinate().longitude();
            if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                position.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
            finish(position, {});
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
            switch (error) {
            case QGeoPositionInfoSource::AccessError:
                finish({}, QString::fromUtf8(kLocationDenied));
                break;
            case QGeoPositionInfoSource::ClosedError:
                finish({}, QString::fromUtf8(kLocationServicesOff));
                break;
            default:
                finish({}, QString::fromUtf8(kLocationUnavailable));
                break;
            }
        });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish({}, QString::fromUtf8(kLocationUnavailable)); });
    }

    void start()
    {
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        m_source->setUpdateInterval(0);
        m_timer.start(kPositionTimeLimitMs);
        m_source->requestUpdate(kPositionTimeLimitMs);
    }

    bool done() const { return m_done; }
    const std::optional<DevicePosition> &position() const { return m_position; }
    const QString &errorText() const { return m_errorText; }

Q_SIGNALS:
    void finished();

private:
    void finish(std::optional<DevicePosition> position, QString errorText)
    {
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        m_position = position;
        m_errorText = std::move(errorText);
        Q_EMIT finished();
    }

    QGeoPositionInfoSource *m_source;
    QTimer m_timer;
    bool m_done = false;
    std::optional<DevicePosition> m_position;
    QString m_errorText;
};

class QtPositionSource final : public ChroniclePositionSource
{
public:
    QCoro::Task<DevicePosition> currentPosition() override
    {
        QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(nullptr);
        if (source && source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
            delete source;
            source = nullptr;
        }
        if (!source)
            throw ChronicleLocationError(QString::fromUtf8(kLocationServicesOff));
        auto request = std::make_unique<PositionRequest>(source);
        request->start();
        if (!request->done())
            co_await qCoro(request.get(), &PositionRequest::finished);
        if (!request->position()) {
            const QString text = request->errorText();
            // Only a refusal or switched-off services name their cause; any other failure is the
            // page's own "位置暂不可用".
            if (text == QString::fromUtf8(kLocationUnavailable))
                throw std::runtime_error("no position fix");
            throw ChronicleLocationError(text);
        }
        co_return *request->position();
    }
};

std::optional<QByteArray> readCappedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > backend::kPictureDownloadCap)
        return std::nullopt;
    QByteArray bytes = file.read(backend::kPictureDownloadCap + 1);  // a file that grew meanwhile
    if (bytes.size() > backend::kPictureDownloadCap || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

class FileDialogPhotoPicker final : public ChroniclePhotoPicker
{
public:
    QCoro::Task<QList<PickedImage>> pickImages(QWidget *parent, int limit) override
    {
        const QStringList paths = QFileDialog::getOpenFileNames(parent, QStringLiteral("选择图片"), QString(),
                                                                QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
        co_return co_await readPickedImages(paths, limit);
    }
};

}  // namespace

QCoro::Task<QList<PickedImage>> readPickedImages(QStringList paths, int limit)
{
    const QStringList kept = paths.mid(0, qMax(0, limit));
    if (kept.isEmpty())
        co_return {};
    co_return co_await backend::runInBackground([kept] {
        QList<PickedImage> images;
        for (const QString &path : kept)
            images.append({QFileInfo(path).fileName(), readCappedFile(path)});
        return images;
    });
}

std::shared_ptr<ChroniclePositionSource> createDevicePositionSource()
{
    return std::make_shared<QtPositionSource>();
}

std::shared_ptr<ChroniclePhotoPicker> createDevicePhotoPicker()
{
    return std::make_shared<FileDialogPhotoPicker>();
}

ChronicleDevices currentChronicleDevices()
{
    if (overriddenDevices())
        return *overriddenDevices();
    return {createDevicePositionSource(), createDevicePhotoPicker()};
}

ChronicleDeviceOverride::ChronicleDeviceOverride(ChronicleDevices devices) : m_previous(overriddenDevices())
{
    overriddenDevices() = std::move(devices);
}

ChronicleDeviceOverride::~ChronicleDeviceOverride()
{
    overriddenDevices() = std::move(m_previous);
}

}  // namespace kestrin::chronicle

#include "chronicle_devices.moc"
