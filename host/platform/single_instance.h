#pragma once
// One running host per user session. The first start holds a lock on a file in the user's runtime
// folder and listens on a local socket beside it; a later start finds the lock, asks the first
// one to bring its window forward and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace kestrin::host::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process is the one instance
        Secondary, // another instance runs
        Unguarded, // the lock could not be created; run as the first instance
    };

    static constexpr const char *kDefaultName = "KestrinClientSingleInstance";

    // folder: where the lock and socket live; empty means the user's runtime folder.
    explicit SingleInstance(QString name = QString::fromLatin1(kDefaultName), QString folder = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; needs no application object, so a later start can end before it makes one.
    Role acquire();
    Role role() const { return m_role; }
    // In the primary, once the application object exists: hears later starts.
    bool startListening();

    // In a secondary: asks the primary to show its window. Tries up to attempts times, interval
    // milliseconds apart (the primary may still be starting). True when the request was delivered.
    bool signalPrimary(int attempts = 20, int intervalMs = 50);

    QString lockFilePath() const;
    QString serverName() const;

Q_SIGNALS:
    // In the primary: a later start asked for the window.
    void activationRequested();

private:

    QString m_name;
    QString m_folder;
    Role m_role = Role::Unguarded;
    int m_lockFile = -1;  // open while this process is the primary: closing it releases the lock
    QLocalServer *m_server = nullptr;
};

} // namespace kestrin::host::platform
