// Round user avatar: a network image, or the name's initial on a tinted disc while there is none,
// while it loads and when it fails.
#pragma once

#include <QPointer>
#include <QWidget>

class QNetworkReply;

namespace kestrin::backend {

class UserAvatar : public QWidget {
    Q_OBJECT
public:
    UserAvatar(const QString &name, const QString &imageUrl, int size, QWidget *parent = nullptr);
    ~UserAvatar() override;

    void setName(const QString &name);
    void setImageUrl(const QString &imageUrl);

    QString name() const { return m_name; }
    // The image address made fetchable (relative ones go under the current server), trimmed;
    // empty when there is no image.
    QString resolvedImageUrl() const { return m_resolvedUrl; }
    bool showsImage() const;

    // "用" for a blank name, otherwise the first code point of the trimmed name (kept whole outside the BMP).
    static QString initialFor(const QString &name);

Q_SIGNALS:
    void imageStateChanged();

private:
    void startLoad();
    void onReplyFinished(QNetworkReply *reply);
    void showPlaceholder();

    QString m_name;
    QString m_resolvedUrl;
    int m_size;
    QWidget *m_fallback;
    QWidget *m_image;
    QPointer<QNetworkReply> m_reply;
    bool m_decoding = false;  // the picture of m_resolvedUrl is being decoded
};

}  // namespace kestrin::backend
