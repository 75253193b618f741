// What the chronicle asks of the device: the current position and a pick of images. Small
// interfaces of our own, so that tests feed them; the default ones use Qt Positioning (through the
// position module, loaded by the first request) and the file dialog. A ChronicleDeviceOverride replaces the defaults for the pages opened meanwhile.
#pragma once

#include "app/chronicle/chronicle_api.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace kestrin::chronicle {

// A failure of the position with the text the place chip shows.
class ChronicleLocationError : public std::runtime_error
{
public:
    explicit ChronicleLocationError(QString text) : std::runtime_error("location"), m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

inline constexpr const char *kLocationServicesOff = "定位服务未开启";
inline constexpr const char *kLocationDenied = "未获得位置权限";
inline constexpr const char *kLocationDeniedForever = "位置权限已关闭";
inline constexpr const char *kLocationUnavailable = "位置暂不可用";
inline constexpr int kPositionTimeLimitMs = 8000;

class ChroniclePositionSource
{
public:
    virtual ~ChroniclePositionSource() = default;
    // The current position within 8 s; ChronicleLocationError when services are off or access is
    // refused, any other error when no fix arrives.
    virtual QCoro::Task<DevicePosition> currentPosition() = 0;
};

// A picked image: its name and its bytes, none when they could not be read or pass the picture
// cap (kPictureDownloadCap, the largest picture that can be shown; overCap then).
struct PickedImage
{
    QString name;
    std::optional<QByteArray> bytes;
    bool overCap = false;
};

class ChroniclePhotoPicker
{
public:
    virtual ~ChroniclePhotoPicker() = default;
    // Lets the user choose several images and reads the first `limit` of them (in the order
    // picked) off the UI thread; the others are neither read nor returned. Empty when none.
    virtual QCoro::Task<QList<PickedImage>> pickImages(QWidget *parent, int limit) = 0;
};

// Reads the first `limit` files off the UI thread: each file's size is checked before it is read,
// and a file that cannot be read or holds more than kPictureDownloadCap bytes has no bytes.
QCoro::Task<QList<PickedImage>> readPickedImages(QStringList paths, int limit);

std::shared_ptr<ChroniclePositionSource> createDevicePositionSource();
std::shared_ptr<ChroniclePhotoPicker> createDevicePhotoPicker();

struct ChronicleDevices
{
    std::shared_ptr<ChroniclePositionSource> position;
    std::shared_ptr<ChroniclePhotoPicker> photos;
};
// The devices a newly opened page uses: the innermost override's, else the device's own.
ChronicleDevices currentChronicleDevices();

class ChronicleDeviceOverride
{
public:
    explicit ChronicleDeviceOverride(ChronicleDevices devices);
    ~ChronicleDeviceOverride();
    ChronicleDeviceOverride(const ChronicleDeviceOverride &) = delete;
    ChronicleDeviceOverride &operator=(const ChronicleDeviceOverride &) = delete;

private:
    std::optional<ChronicleDevices> m_previous;
};

}  // namespace kestrin::chronicle
