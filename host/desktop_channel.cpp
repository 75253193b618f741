#include "host/desktop_channel.h"

#include "host/argument_readers.h"
#include "host/main_window.h"
#include "host/platform/clipboard.h"
#include "host/platform/tray_icon.h"
#include "host/text_conversion.h"

#include <QPointer>

namespace kestrin::host {

using channel::EncodableValue;
using channel::MethodCall;
using channel::MethodResult;

DesktopChannel::DesktopChannel(MainWindow &window, channel::BinaryMessenger &messenger)
    : m_window(window), m_channel(messenger, kName)
{
    m_channel.setMethodCallHandler([this](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        handleDesktopMethodCall(call, std::move(result));
    });
}

DesktopChannel::~DesktopChannel() = default;

void DesktopChannel::notifyApplication(const std::string &method)
{
    m_channel.invokeMethod(method, EncodableValue());
}

void DesktopChannel::handleDesktopMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result)
{
    const std::string &method = call.method;
    if (method == "beginScreenCapture") {
        m_window.beginScreenCapture(std::move(result));
    } else if (method == "writeClipboardPng") {
        writeClipboardPng(call.arguments, *result);
    } else if (method == "configureScreenCaptureHotkey") {
        result->success(m_window.registerCaptureHotkey().toStdString());
    } else if (method == "disableScreenCaptureHotkey") {
        m_window.unregisterCaptureHotkey();
        result->success();
    } else if (method == "readClipboardAttachments") {
        result->success(platform::readClipboardAttachments());
    } else if (method == "initialize") {
        initialize(call.arguments, *result);
    } else if (method == "showNotification") {
        showNotification(call.arguments, std::move(result));
    } else if (method == "setUnreadCount") {
        setUnreadCount(call.arguments, *result);
    } else if (method == "quit") {
        quit(*result);
    } else {
        result->notImplemented();
    }
}

void DesktopChannel::writeClipboardPng(const EncodableValue &arguments, MethodResult &result)
{
    const std::vector<uint8_t> *bytes = getBytesArgument(arguments, "bytes");
    if (!bytes || bytes->empty()) {
        result.success(false);
        return;
    }
    const QByteArray png(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()));
    result.success(platform::writeClipboardPng(png));
}

void DesktopChannel::initialize(const EncodableValue &arguments, MethodResult &result)
{
    m_window.setCloseToTray(getBoolArgument(arguments, "closeToTray", m_window.closeToTray()));
    // Closing hides the window only with a tray icon (see closeEvent); the answer is whether
    // notifications can reach the user, which desktop notifications do without a tray.
    result.success(m_window.tray().prepareNotifications());
}

void DesktopChannel::showNotification(const EncodableValue &arguments, std::unique_ptr<MethodResult> result)
{
    const std::u16string title = utf8ToWide(getStringArgument(arguments, "title"));
    const std::u16string body = utf8ToWide(getStringArgument(arguments, "body"));
    // Answered once the desktop has taken the notification or refused it.
    std::shared_ptr<MethodResult> answer(std::move(result));
    m_window.tray().showNativeNotification(QString::fromStdU16String(title), QString::fromStdU16String(body),
                                           [answer](bool shown) { answer->success(shown); });
}

void DesktopChannel::setUnreadCount(const EncodableValue &arguments, MethodResult &result)
{
    m_window.tray().setUnreadCount(getIntArgument(arguments, "count", 0));
    result.success();
}

void DesktopChannel::quit(MethodResult &result)
{
    result.success();
    // The answer is queued ahead of the quit, so the application receives it before the engine ends.
    QPointer<MainWindow> window = &m_window;
    QMetaObject::invokeMethod(
        &m_window,
        [window] {
            if (window)
                window->quitHost();
        },
        Qt::QueuedConnection);
}

} // namespace kestrin::host
