// Loads the pictures avatars need into the shared network image cache, each address once: a
// widget or a list delegate asks for what it is about to draw and repaints when a picture arrives.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QNetworkReply;

namespace kestrin::messaging {

struct ImAvatarLook;

class AvatarImageLoads : public QObject {
    Q_OBJECT
public:
    explicit AvatarImageLoads(QObject *parent = nullptr);
    ~AvatarImageLoads() override;

    // Starts loading the look's pictures that are not cached, not loading and not failed before.
    void request(const ImAvatarLook &look);
    void requestUrl(const QString &resolvedUrl);

    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    // A picture is in the cache (loaded true) or could not be loaded; either way it is settled.
    void pictureSettled(const QString &url, bool loaded);

private:
    void onFinished(const QString &url, QNetworkReply *reply);

    QHash<QString, QPointer<QNetworkReply>> m_pending;  // a null reply: downloaded, decoding
    QSet<QString> m_failed;  // not asked again by this owner: a failed picture stays the initial tile
};

}  // namespace kestrin::messaging
