#include "host/desktop_channel.h"

#include "host/argument_readers.h"
#include "host/main_window.h"
#include "host/platform/tray_icon.h"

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
    if (method == "initialize")
        initialize(call.arguments, *result);
    else if (method == "quit")
        quit(*result);
    else
        result->notImplemented();
}

void DesktopChannel::initialize(const EncodableValue &arguments, MethodResult &result)
{
    m_window.setCloseToTray(getBoolArgument(arguments, "closeToTray", m_window.closeToTray()));
    result.success(m_window.trayIcon().hasTrayIcon());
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
