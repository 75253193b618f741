#pragma once
// Pop-up notifications of the desktop (the freedesktop notification service on D-Bus). One
// notification is shown at a time: a new one replaces the last. Works without a tray.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::host::platform {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool shown)>;

    using QObject::QObject;
    ~DesktopNotifier() override = default;

    // Whether notifications can be sent at all (a session bus to the notification service); each
    // one may still be refused.
    virtual bool canNotify() const = 0;
    // Shows title and body; done runs later with whether the desktop accepted the notification.
    virtual void show(const QString &title, const QString &body, Done done) = 0;
    // Closes the notification still shown and forgets it, so a late click on it does nothing.
    virtual void withdraw() = 0;

Q_SIGNALS:
    // The user clicked the notification that is shown now.
    void clicked();
};

class FreedesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5000;

    // The bus is connected on first use, not here: connecting to it is a blocking round trip that
    // the program's first window does not wait for.
    using BusConnector = std::function<QDBusConnection()>;
    explicit FreedesktopNotifier(BusConnector connectToBus, QObject *parent = nullptr);
    ~FreedesktopNotifier() override;

    bool canNotify() const override;
    void show(const QString &title, const QString &body, Done done) override;
    void withdraw() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void notify(const QString &title, const QString &body, quint64 generation, Done done);
    void close(uint id);
    // The bus connection, made (and the service's signals subscribed) on the first call.
    QDBusConnection &connection() const;

    BusConnector m_connectToBus;
    mutable std::optional<QDBusConnection> m_connection;
    bool m_capabilitiesKnown = false;
    bool m_bodyMarkup = false;
    uint m_shownId = 0;
    // Raised by withdraw: an answer to an older request is closed as soon as it arrives.
    quint64 m_generation = 0;
};

std::unique_ptr<DesktopNotifier> createDesktopNotifier();

} // namespace kestrin::host::platform
