#include "app/desktop/desktop_integration.h"

#include "app/desktop/capture/screen_capture.h"

#include "channel/engine.h"
#include "channel/method_channel.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kestrin::desktop {

using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodResponse;

DesktopHostError::DesktopHostError(const QString &code_, const QString &message_)
    : std::runtime_error((code_ + QStringLiteral(": ") + message_).toStdString()), code(code_), message(message_)
{
}

QString compactNotificationText(const QString &text, int limit)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString compact = QString(text).replace(whiteSpace, QStringLiteral(" ")).trimmed();
    if (limit <= 0 || compact.size() <= limit)
        return compact;
    // With room for one character only, that is the text's first rather than a lone "…".
    if (limit == 1)
        return compact.left(1);
    return compact.left(limit - 1) + QChar(0x2026);
}

namespace {

QString textForm(const EncodableValue *value)
{
    if (!value)
        return {};
    if (const auto *text = value->getIf<std::string>())
        return QString::fromStdString(*text);
    int64_t integer = 0;
    if (value->toInt64(integer))
        return QString::number(integer);
    if (const auto *real = value->getIf<double>())
        return QString::number(*real, 'g', 17);
    if (const auto *flag = value->getIf<bool>())
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

ClipboardAttachment clipboardAttachmentFromMap(const EncodableValue &map)
{
    ClipboardAttachment attachment;
    const EncodableValue *bytesValue = channel::findKey(map, "bytes");
    if (bytesValue && (bytesValue->is<std::vector<uint8_t>>() || bytesValue->is<std::vector<int32_t>>() ||
                       bytesValue->is<std::vector<int64_t>>() || bytesValue->is<channel::EncodableList>())) {
        // A list holding something other than integers gives no bytes.
        const QByteArray bytes = bytesFromChannelValue(bytesValue);
        const auto *list = bytesValue->getIf<channel::EncodableList>();
        if (!bytes.isEmpty() || !list || list->empty())
            attachment.bytes = bytes;
    }
    attachment.name = textForm(channel::findKey(map, "name")).trimmed();
    const EncodableValue *sizeValue = channel::findKey(map, "size");
    int64_t size = 0;
    if (sizeValue && sizeValue->toInt64(size))
        attachment.size = size;
    else if (attachment.bytes)
        attachment.size = attachment.bytes->size();
    else
        attachment.size = decimalIntegerFromText(textForm(sizeValue)).value_or(0);
    const QString path = textForm(channel::findKey(map, "path")).trimmed();
    if (!path.isEmpty())
        attachment.path = path;
    return attachment;
}

bool isUsableClipboardAttachment(const ClipboardAttachment &attachment)
{
    const bool hasPath = attachment.path && !attachment.path->trimmed().isEmpty();
    const bool hasBytes = attachment.bytes && !attachment.bytes->isEmpty();
    return !attachment.name.isEmpty() && attachment.size > 0 && (hasPath || hasBytes);
}

// The channel lives as a child of the engine, so the engine releases it while its messengers
// still exist; the singleton only keeps a guarded pointer.
class DesktopIntegration::Binding : public QObject {
public:
    Binding(channel::Engine *engine, DesktopIntegration *owner)
        : QObject(engine), channel(engine->appMessenger(), kDesktopChannelName)
    {
        QPointer<DesktopIntegration> target = owner;
        channel.setMethodCallHandler(
            [target](const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result) {
                if (target)
                    target->onHostCall(call.method);
                // Every call from the host is acknowledged, also one we do not know.
                result->success();
            });
    }

    channel::MethodChannel channel;
};

// What came back from one host call.
struct DesktopIntegration::HostAnswer {
    enum class Kind { Success, HostError, Missing };
    Kind kind = Kind::Missing;
    EncodableValue value;
    QString code;
    QString message;

    bool ok() const { return kind == Kind::Success; }
    bool missing() const { return kind == Kind::Missing; }
    bool hostError() const { return kind == Kind::HostError; }
};

namespace {

bool answerIsTrue(const EncodableValue &value)
{
    const bool *flag = value.getIf<bool>();
    return flag && *flag;
}

} // namespace

DesktopIntegration &DesktopIntegration::instance()
{
    // Created on first use, never released: the last engine may outlive no one else.
    static DesktopIntegration *integration = new DesktopIntegration;
    return *integration;
}

DesktopIntegration::DesktopIntegration() = default;
DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::bindEngine(channel::Engine *engine)
{
    if (m_binding && m_binding->parent() == engine)
        return;
    delete m_binding.data();
    // A new engine is a new host: nothing it said or showed before holds.
    m_initialized = false;
    m_lastNotification.reset();
    m_pendingTap.reset();
    ++m_lastNotificationGeneration;
    if (engine)
        m_binding = new Binding(engine, this);
}

bool DesktopIntegration::isBound() const
{
    return !m_binding.isNull();
}

QCoro::Task<DesktopIntegration::HostAnswer> DesktopIntegration::callHost(std::string method, EncodableValue arguments)
{
    HostAnswer answer;
    if (!m_binding)
        co_return answer; // no host: same as a channel without handler
    const MethodResponse response = co_await m_binding->channel.call(std::move(method), std::move(arguments));
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        answer.kind = HostAnswer::Kind::Success;
        answer.value = response.result;
        break;
    case MethodResponse::Kind::Error:
        answer.kind = HostAnswer::Kind::HostError;
        answer.code = QString::fromStdString(response.error.code);
        answer.message = QString::fromStdString(response.error.message);
        break;
    case MethodResponse::Kind::NotImplemented:
        answer.kind = HostAnswer::Kind::Missing;
        break;
    }
    co_return answer;
}

QCoro::Task<std::optional<bool>> DesktopIntegration::askHostToInitialize()
{
    if (m_initialized)
        co_return true;
    EncodableMap arguments{{EncodableValue("closeToTray"), EncodableValue(true)}};
    const HostAnswer answer = co_await callHost("initialize", EncodableValue(arguments));
    if (!answer.ok())
        co_return std::nullopt; // tried again by the next operation that needs the channel
    m_initialized = answerIsTrue(answer.value);
    co_return m_initialized;
}

QCoro::Task<bool> DesktopIntegration::initializeDesktopChannel()
{
    const std::optional<bool> canNotify = co_await askHostToInitialize();
    co_return canNotify.value_or(false);
}

// The unread count and notifications go to every host that serves the channel: one that cannot
// notify (no tray, no notification service) still marks its window and answers each notification
// with false. A host without either method is ignored, as callers do not wait for these calls.
QCoro::Task<void> DesktopIntegration::setUnreadCount(int count)
{
    const std::optional<bool> hostServesChannel = co_await askHostToInitialize();
    if (!hostServesChannel)
        co_return;
    EncodableMap arguments{{EncodableValue("count"), EncodableValue(int32_t(std::max(count, 0)))}};
    co_await callHost("setUnreadCount", EncodableValue(arguments));
}

QCoro::Task<void> DesktopIntegration::showNotification(QString body, QString channelId, int channelType,
                                                       qint64 messageSeq)
{
    const std::optional<bool> hostServesChannel = co_await askHostToInitialize();
    if (!hostServesChannel)
        co_return;
    // Remembered before the call: a click may arrive while the answer is still on its way.
    m_lastNotification = NotificationTarget{channelId.trimmed(), channelType, messageSeq};
    const qint64 generation = ++m_lastNotificationGeneration;
    EncodableMap arguments{
        {EncodableValue("title"),
         EncodableValue(compactNotificationText(QStringLiteral("Kestrin新消息"), 48).toStdString())},
        {EncodableValue("body"), EncodableValue(compactNotificationText(body, 80).toStdString())},
    };
    const HostAnswer answer = co_await callHost("showNotification", EncodableValue(arguments));
    if (answer.hostError())
        co_return; // the target stays remembered
    // A notification the host did not show (or cannot show at all) cannot be clicked.
    if (!answerIsTrue(answer.value) && generation == m_lastNotificationGeneration)
        m_lastNotification.reset();
}

QCoro::Task<std::optional<QString>> DesktopIntegration::configureScreenCaptureHotkey()
{
    const HostAnswer answer = co_await callHost("configureScreenCaptureHotkey");
    if (!answer.ok())
        co_return std::nullopt;
    const std::string *text = answer.value.getIf<std::string>();
    const QString label = text ? QString::fromStdString(*text).trimmed() : QString();
    if (label.isEmpty())
        co_return std::nullopt; // the host could register none of its key combinations
    if (label != m_hotkeyLabel) {
        m_hotkeyLabel = label;
        Q_EMIT captureHotkeyLabelChanged(label);
    }
    co_return label;
}

QCoro::Task<void> DesktopIntegration::disableScreenCaptureHotkey()
{
    co_await callHost("disableScreenCaptureHotkey");
}

QCoro::Task<QList<ClipboardAttachment>> DesktopIntegration::readClipboardAttachments()
{
    QList<ClipboardAttachment> attachments;
    const HostAnswer answer = co_await callHost("readClipboardAttachments");
    if (!answer.ok())
        co_return attachments;
    const auto *list = answer.value.getIf<channel::EncodableList>();
    if (!list)
        co_return attachments;
    for (const EncodableValue &element : *list) {
        ClipboardAttachment attachment = clipboardAttachmentFromMap(element);
        if (isUsableClipboardAttachment(attachment))
            attachments.append(std::move(attachment));
    }
    co_return attachments;
}

QCoro::Task<std::optional<QByteArray>> DesktopIntegration::beginScreenCapture()
{
    const HostAnswer answer = co_await callHost("beginScreenCapture");
    if (answer.hostError())
        throw DesktopHostError(answer.code, answer.message);
    if (!answer.ok())
        co_return std::nullopt;
    const auto *bytes = answer.value.getIf<std::vector<uint8_t>>();
    if (!bytes || bytes->empty())
        co_return std::nullopt; // cancelled in the overlay, or nothing captured
    co_return QByteArray(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()));
}

QCoro::Task<bool> DesktopIntegration::writeClipboardPng(QByteArray bytes)
{
    if (bytes.isEmpty())
        co_return false;
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    EncodableMap arguments{{EncodableValue("bytes"), EncodableValue(std::move(data))}};
    const HostAnswer answer = co_await callHost("writeClipboardPng", EncodableValue(arguments));
    co_return answer.ok() && answerIsTrue(answer.value);
}

QCoro::Task<void> DesktopIntegration::requestHostQuit()
{
    co_await callHost("quit");
}

void DesktopIntegration::onHostCall(const std::string &method)
{
    if (method == "screenCaptureHotkeyPressed") {
        m_capturePresses = ++m_capturePressCount;
        Q_EMIT capturePressesChanged(m_capturePresses);
    } else if (method == "notificationClicked") {
        if (!m_lastNotification || m_lastNotification->channelId.isEmpty() || m_lastNotification->channelType <= 0)
            return;
        const NotificationTarget target = *m_lastNotification;
        m_lastNotification.reset();
        m_pendingTap =
            NotificationTapRequest{++m_notificationTapSerial, target.channelId, target.channelType, target.messageSeq};
        Q_EMIT pendingNotificationTapChanged();
    }
}

void DesktopIntegration::forgetNotificationTap()
{
    m_lastNotification.reset();
    ++m_lastNotificationGeneration;
    if (!m_pendingTap)
        return;
    m_pendingTap.reset();
    Q_EMIT pendingNotificationTapChanged();
}

void DesktopIntegration::registerCaptureHandler(QObject *owner, CaptureHandler handler)
{
    m_captureOwner = owner;
    m_captureHandler = std::move(handler);
}

void DesktopIntegration::unregisterCaptureHandler(QObject *owner)
{
    if (!owner || m_captureOwner != owner)
        return;
    m_captureOwner.clear();
    m_captureHandler = nullptr;
}

bool DesktopIntegration::hasCaptureHandler() const
{
    return m_captureOwner && m_captureHandler;
}

QCoro::Task<std::optional<QByteArray>> DesktopIntegration::captureToClipboard()
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await beginScreenCapture();
    } catch (const DesktopHostError &) {
        throw CaptureStartError();
    }
    if (bytes && !bytes->isEmpty())
        co_await writeClipboardPng(*bytes);
    co_return bytes;
}

QString screenshotFileName(qint64 millisecondsSinceEpoch)
{
    return QStringLiteral("screenshot-%1.png").arg(millisecondsSinceEpoch);
}

QCoro::Task<bool> DesktopIntegration::captureIntoConversation(ConversationCaptureTarget target)
{
    if (!target.page || !target.canCapture || !target.canCapture())
        co_return false;
    const QPointer<QObject> page = target.page;
    if (target.setCapturing)
        target.setCapturing(true);
    try {
        const std::optional<QByteArray> bytes = co_await captureToClipboard();
        if (page && bytes && !bytes->isEmpty() && target.addImage)
            target.addImage(CaptureAttachment{screenshotFileName(QDateTime::currentMSecsSinceEpoch()), *bytes});
    } catch (const CaptureStartError &) {
        if (page && target.showToast)
            target.showToast(QStringLiteral("无法启动截图，请稍后重试"));
    } catch (...) {
        if (page && target.showToast)
            target.showToast(QStringLiteral("截图失败，请稍后重试"));
    }
    if (page && target.setCapturing)
        target.setCapturing(false);
    co_return true;
}

QCoro::Task<bool> DesktopIntegration::offerCaptureToConversation()
{
    if (!hasCaptureHandler())
        co_return false;
    CaptureHandler handler = m_captureHandler;
    co_return co_await handler();
}

QCoro::Task<void> DesktopIntegration::handleCaptureHotkey(QPointer<QObject> frame, std::shared_ptr<bool> busy,
                                                          std::function<void(const QString &)> notify)
{
    if (!busy || *busy)
        co_return; // a press during a running capture is dropped
    *busy = true;
    try {
        const bool handled = co_await offerCaptureToConversation();
        if (!handled && frame) {
            const std::optional<QByteArray> bytes = co_await captureToClipboard();
            if (frame && bytes && !bytes->isEmpty() && notify)
                notify(QStringLiteral("截图已复制到剪贴板，打开会话后可直接粘贴"));
        }
    } catch (const CaptureStartError &) {
        if (frame && notify)
            notify(QStringLiteral("无法启动截图，请稍后重试"));
    } catch (...) {
        if (frame && notify)
            notify(QStringLiteral("截图失败，请稍后重试"));
    }
    *busy = false;
}

} // namespace kestrin::desktop
