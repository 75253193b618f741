#pragma once
// Host side of "com.corvane.oa/windows_desktop": what the application asks of the desktop, and the
// notices the host sends back. Each method is one row of the table in handleDesktopMethodCall;
// a method without a row is answered as not implemented.

#include "channel/method_channel.h"

#include <memory>
#include <string>

namespace kestrin::host {

class MainWindow;

class DesktopChannel {
public:
    static constexpr const char *kName = "com.corvane.oa/windows_desktop";

    DesktopChannel(MainWindow &window, channel::BinaryMessenger &messenger);
    ~DesktopChannel();

    // A notice to the application with a null argument, without waiting for an answer
    // ("screenCaptureHotkeyPressed", "notificationClicked").
    void notifyApplication(const std::string &method);

private:
    void handleDesktopMethodCall(const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result);

    void writeClipboardPng(const channel::EncodableValue &arguments, channel::MethodResult &result);
    void initialize(const channel::EncodableValue &arguments, channel::MethodResult &result);
    void showNotification(const channel::EncodableValue &arguments, std::unique_ptr<channel::MethodResult> result);
    void setUnreadCount(const channel::EncodableValue &arguments, channel::MethodResult &result);
    void quit(channel::MethodResult &result);

    MainWindow &m_window;
    channel::MethodChannel m_channel;
};

} // namespace kestrin::host
