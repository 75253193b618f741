#include "host/platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin::host::platform {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");

QString defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kestrin-") + qEnvironmentVariable("USER");
    return folder;
}

// No one but this user can enter the folder: the user's runtime folder always is such a one.
bool isPrivateFolder(const QString &folder)
{
    struct stat status {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

SingleInstance::SingleInstance(QString name, QString folder, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString SingleInstance::lockFilePath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::serverName() const
{
    // A full path keeps the socket inside the user's own folder.
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

SingleInstance::Role SingleInstance::acquire()
{
    if (m_role == Role::Primary)
        return m_role;
    QDir().mkpath(m_folder);
    // The system's advisory lock on an open file: it goes with the process however that ends, so
    // no lock outlives a crashed instance and nothing has to judge whether one is stale.
    const int file = ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0) {
        m_lockFile = file;
        m_role = Role::Primary;
        return m_role;
    }
    const bool heldElsewhere = file >= 0 && errno == EWOULDBLOCK;
    if (file >= 0)
        ::close(file);
    if (heldElsewhere) {
        m_role = Role::Secondary;
    } else {
        qWarning() << "single instance lock unavailable:" << lockFilePath();
        m_role = Role::Unguarded;
    }
    return m_role;
}

bool SingleInstance::startListening()
{
    if (m_role != Role::Primary || m_server)
        return m_server && m_server->isListening();
    m_server = new QLocalServer(this);
    // Only this user may reach the socket. In a private folder the folder sees to that; elsewhere
    // the socket itself is made user-only, for which the toolkit makes and removes a temporary
    // folder beside it, a wait on the disk at every start.
    if (!isPrivateFolder(m_folder))
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind is from a dead instance.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qWarning() << "single instance server failed:" << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kShowRequest.size() * 4) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine(kShowRequest.size() + 1);
                socket->disconnectFromServer();
                if (line == kShowRequest)
                    Q_EMIT activationRequested();
            });
        }
    });
    return true;
}

bool SingleInstance::signalPrimary(int attempts, int intervalMs)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(static_cast<unsigned long>(intervalMs));
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (!socket.waitForConnected(intervalMs))
            continue;
        socket.write(kShowRequest);
        if (socket.waitForBytesWritten(1000)) {
            socket.disconnectFromServer();
            return true;
        }
    }
    return false;
}

} // namespace kestrin::host::platform
