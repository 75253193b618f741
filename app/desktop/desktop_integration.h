#pragma once
// The application's one bridge to the host's desktop channel "com.corvane.oa/windows_desktop":
// tray behaviour, unread count, new-message notifications, the global capture hotkey, screen
// capture and the calls the host makes into the application (hotkey pressed, notification clicked).

#include "channel/encodable_value.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrin::channel {
class Engine;
} // namespace kestrin::channel

namespace kestrin::desktop {

inline constexpr const char *kDesktopChannelName = "com.corvane.oa/windows_desktop";

// The conversation a shown notification announces.
struct NotificationTarget {
    QString channelId;
    int channelType = 0;
    qint64 messageSeq = 0;  // the announced message; 0 when unknown
};

// A clicked notification. Each request is new (serial 1 for the first of the process); it stays
// pending until the next one replaces it, and consumers tell new from handled by the serial.
struct NotificationTapRequest {
    qint64 serial = 0;
    QString channelId;
    int channelType = 0;
    qint64 messageSeq = 0;
};

// A file the host found on the clipboard: a path on disk or the bytes themselves.
struct ClipboardAttachment {
    QString name;
    qint64 size = 0;
    std::optional<QString> path;
    std::optional<QByteArray> bytes;
};

// Reads one element of the host's "readClipboardAttachments" answer.
ClipboardAttachment clipboardAttachmentFromMap(const channel::EncodableValue &map);
// A name, a size above 0, and a non-blank path or non-empty bytes.
bool isUsableClipboardAttachment(const ClipboardAttachment &attachment);

// The host answered a call with an error code.
class DesktopHostError : public std::runtime_error {
public:
    DesktopHostError(const QString &code, const QString &message);
    QString code;
    QString message;
};

// The host refused or failed to start a screen capture.
class CaptureStartError : public std::runtime_error {
public:
    CaptureStartError() : std::runtime_error("无法启动截图，请稍后重试") {}
};

// Runs of white space become one blank, the text is trimmed and cut to limit characters with "…"
// as the last one (a limit of 1 keeps the first character).
QString compactNotificationText(const QString &text, int limit);

// The screenshot a conversation page adds to its composer: an image file record without a path.
struct CaptureAttachment {
    QString name;  // "screenshot-" + milliseconds since the epoch + ".png"
    QByteArray bytes;
    qint64 size() const { return bytes.size(); }
};
QString screenshotFileName(qint64 millisecondsSinceEpoch);

// What a conversation page lends to its capture handler. page guards everything after the capture:
// once it is gone nothing is touched.
struct ConversationCaptureTarget {
    QPointer<QObject> page;
    std::function<bool()> canCapture;           // desktop layout, not sending, not capturing
    std::function<void(bool)> setCapturing;     // disables or enables the screenshot button
    std::function<void(const CaptureAttachment &)> addImage;  // composer, kind "image", then focus
    std::function<void(const QString &)> showToast;
};

class DesktopIntegration : public QObject {
    Q_OBJECT
public:
    using CaptureHandler = std::function<QCoro::Task<bool>()>;

    static DesktopIntegration &instance();

    // Binds the singleton to an engine's application messenger and installs the handler for the
    // host's incoming calls. Binding to another engine starts over with the host-side state.
    void bindEngine(channel::Engine *engine);
    bool isBound() const;

    // Host calls; the failure rules of each are in the .cpp.
    QCoro::Task<bool> initializeDesktopChannel();
    QCoro::Task<void> setUnreadCount(int count);
    QCoro::Task<void> showNotification(QString body, QString channelId, int channelType, qint64 messageSeq = 0);
    QCoro::Task<std::optional<QString>> configureScreenCaptureHotkey();
    QCoro::Task<void> disableScreenCaptureHotkey();
    QCoro::Task<QList<ClipboardAttachment>> readClipboardAttachments();
    QCoro::Task<std::optional<QByteArray>> beginScreenCapture();
    QCoro::Task<bool> writeClipboardPng(QByteArray bytes);
    QCoro::Task<void> requestHostQuit();

    bool isInitialized() const { return m_initialized; }
    std::optional<NotificationTarget> lastNotification() const { return m_lastNotification; }

    // Observable values.
    std::optional<NotificationTapRequest> pendingNotificationTap() const { return m_pendingTap; }
    // On sign-out: the pending request and the last shown notification are dropped, so a click
    // never opens a conversation in the next user's session. Serials keep counting.
    void forgetNotificationTap();
    int capturePresses() const { return m_capturePresses; }
    QString captureHotkeyLabel() const { return m_hotkeyLabel; }

    // The open conversation page that takes hotkey captures; the last registration wins.
    void registerCaptureHandler(QObject *owner, CaptureHandler handler);
    void unregisterCaptureHandler(QObject *owner);
    bool hasCaptureHandler() const;

    // The shared capture step: asks the host to capture and puts the PNG onto the clipboard.
    // Throws CaptureStartError when the host answers with an error.
    QCoro::Task<std::optional<QByteArray>> captureToClipboard();
    // The capture handler of a conversation page: false when the page cannot take a capture now (the
    // frame then handles the press), else true whatever the capture's outcome.
    QCoro::Task<bool> captureIntoConversation(ConversationCaptureTarget target);
    // Offers a capture to the registered conversation page; false when none takes it.
    QCoro::Task<bool> offerCaptureToConversation();

    // One hotkey press of a frame. busy is the frame's capture-busy flag (a press while it is set is
    // dropped); notify shows a text to the user and is called only while frame still exists.
    QCoro::Task<void> handleCaptureHotkey(QPointer<QObject> frame, std::shared_ptr<bool> busy,
                                          std::function<void(const QString &)> notify);

Q_SIGNALS:
    void pendingNotificationTapChanged();
    void capturePressesChanged(int presses);
    void captureHotkeyLabelChanged(const QString &label);

private:
    DesktopIntegration();
    ~DesktopIntegration() override;

    class Binding;
    struct HostAnswer;
    QCoro::Task<HostAnswer> callHost(std::string method, channel::EncodableValue arguments = {});
    // The host's answer to "initialize" (whether it can notify), or none when it does not serve the
    // channel or answered with an error.
    QCoro::Task<std::optional<bool>> askHostToInitialize();
    void onHostCall(const std::string &method);

    QPointer<Binding> m_binding;
    bool m_initialized = false;
    qint64 m_notificationTapSerial = 0;
    int m_capturePressCount = 0;
    std::optional<NotificationTarget> m_lastNotification;
    qint64 m_lastNotificationGeneration = 0;
    QPointer<QObject> m_captureOwner;
    CaptureHandler m_captureHandler;
    std::optional<NotificationTapRequest> m_pendingTap;
    int m_capturePresses = 0;
    QString m_hotkeyLabel = QStringLiteral("Alt+A");
};

} // namespace kestrin::desktop
