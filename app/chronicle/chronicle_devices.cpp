/*
 * Supplies the chronicle pages with the device's position and with pictures chosen in a file
 * dialog. A position request goes through the loaded module, whose callback answer is turned into
 * a signal that a coroutine awaits and then maps to a position or an exception. Picked paths are
 * cut to the limit and read in a background job. Pages get both sources from
 * currentChronicleDevices(), which prefers the devices held in one process-wide override slot.
 * Overrides nest by saving the slot's earlier content and putting it back.
 */
#include "app/chronicle/chronicle_devices.h"

#include "app/backend/background_task.h"
#include "app/backend/data_module.h"
#include "app/backend/reply_size_cap.h"
#include "modules/positioning/interface/position_module_api.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace kestrin::chronicle {

namespace {

// The one slot that all overrides share; empty means the device's own sources. It has no lock, so
// reads and overrides belong on one thread.
std::optional<ChronicleDevices> &overriddenDevices()
{
    static std::optional<ChronicleDevices> devices;
    return devices;
}

// The position module's entry point, looked up once per process; none when it cannot be loaded.
PositionModuleFactory positionModule()
{
    // A failed lookup is kept as well: once this is null, later requests fail without trying to
    // load the module again.
    static const auto factory = reinterpret_cast<PositionModuleFactory>(backend::loadDataModuleEntry(kPositionModuleFile, kPositionModuleEntry));
    return factory;
}

// Where the module's one answer lands for the coroutine that waits on it.
class PositionWait : public QObject
{
    Q_OBJECT
public:
    // The answer is stored before the signal, because the resumed coroutine reads result() without
    // checking it.
    void answer(PositionModuleAnswer answer)
    {
        m_answer = answer;
        Q_EMIT answered();
    }
    const std::optional<PositionModuleAnswer> &result() const { return m_answer; }

Q_SIGNALS:
    void answered();

private:
    std::optional<PositionModuleAnswer> m_answer;
};

class QtPositionSource final : public ChroniclePositionSource
{
public:
    QCoro::Task<DevicePosition> currentPosition() override
    {
        const PositionModuleFactory factory = positionModule();
        // Without the module the position is simply not available here.
        if (!factory)
            throw std::runtime_error("no position module");
        // Made before the request and so gone after it: no answer reaches a deleted wait.
        auto wait = std::make_unique<PositionWait>();
        // The callback holds a QPointer and not the wait itself, so an answer that comes after the
        // wait is gone is dropped.
        const std::unique_ptr<PositionModuleRequest> request(
            factory([target = QPointer<PositionWait>(wait.get())](PositionModuleAnswer answer) {
                if (target)
                    target->answer(answer);
            }));
        if (!request)
            throw ChronicleLocationError(QString::fromUtf8(kLocationServicesOff));
        request->start(kPositionTimeLimitMs);
        co_await qCoro(wait.get(), &PositionWait::answered);
        const PositionModuleAnswer answer = *wait->result();
        switch (answer.outcome) {
        case PositionModuleOutcome::Fix:
            co_return DevicePosition{answer.latitude, answer.longitude, answer.accuracy};
        case PositionModuleOutcome::Denied:
            throw ChronicleLocationError(QString::fromUtf8(kLocationDenied));
        case PositionModuleOutcome::ServicesOff:
            throw ChronicleLocationError(QString::fromUtf8(kLocationServicesOff));
        case PositionModuleOutcome::Unavailable:
            break;
        }
        // Only a refusal or switched-off services name their cause; any other failure is the
        // page's own "位置暂不可用".
        throw std::runtime_error("no position fix");
    }
};

PickedImage readPickedImage(const QString &path)
{
    PickedImage image{QFileInfo(path).fileName(), std::nullopt};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return image;
    // Checked before the read, so that a huge file is not loaded just to be refused.
    image.overCap = file.size() > backend::kPictureDownloadCap;
    if (image.overCap)
        return image;
    // One byte more than the cap is enough to tell: a result of cap + 1 bytes means too large,
    // exactly cap bytes still passes.
    QByteArray bytes = file.read(backend::kPictureDownloadCap + 1);  // a file that grew meanwhile
    image.overCap = bytes.size() > backend::kPictureDownloadCap;
    if (!image.overCap && file.error() == QFileDevice::NoError)
        image.bytes = std::move(bytes);
    return image;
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
    // A negative length would make mid() return the whole rest of the list, so a limit of -1 is
    // raised to 0 and reads nothing.
    const QStringList kept = paths.mid(0, qMax(0, limit));
    if (kept.isEmpty())
        co_return {};
    // The list is captured by value, since the job runs on another thread.
    co_return co_await backend::runInBackground([kept] {
        QList<PickedImage> images;
        for (const QString &path : kept)
            images.append(readPickedImage(path));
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

// The earlier content is saved before the body replaces it. Overrides must therefore end in the
// reverse order of their creation.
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
