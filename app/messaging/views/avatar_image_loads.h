// Loads the pictures avatars need into the shared network image cache, each address once: a
// widget or a list delegate asks for what it is about to draw and repaints when a picture arrives.
// A failed picture is not asked for again until its pause ends; then the owner repaints, and so
// asks again for what it still shows.
#pragma once

#include "app/backend/views/picture_retry_pause.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QNetworkReply;
class QWidget;

namespace kestrin::messaging {

struct ImAvatarLook;

class AvatarImageLoads : public QObject {
    Q_OBJECT
public:
    explicit AvatarImageLoads(QObject *parent = nullptr);
    ~AvatarImageLoads() override;

    // Starts loading the look's pictures that are not cached, not loading and not pausing after a
    // failure.
    void request(const ImAvatarLook &look);
    void requestUrl(const QString &resolvedUrl);
    // For a list's delegate, which asks while it paints: the viewport repaints whenever a picture
    // settles or may be asked for again.
    void repaintOnChange(QWidget *viewport);
    // For a widget showing one look, asked for when the look is set: the widget repaints when a
    // picture settles, and asks for the look again when a failed picture may be retried while it is
    // shown.
    void followLook(QWidget *owner, std::function<ImAvatarLook()> look);

    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    // A picture is in the cache (loaded true) or could not be loaded; either way it is settled.
    void pictureSettled(const QString &url, bool loaded);
    // The pause after a failed picture ended: the next request asks for it again.
    void retryDue(const QString &url);

private:
    void onFinished(const QString &url, QNetworkReply *reply);

    QHash<QString, QPointer<QNetworkReply>> m_pending;  // a null reply: downloaded, decoding
    backend::PictureRetryPause *m_failed;  // the initial tile shows meanwhile
    QSet<QString> m_neverFetched;  // not an http(s) address
};

}  // namespace kestrin::messaging
