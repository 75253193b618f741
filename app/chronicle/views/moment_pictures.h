// Photo thumbnails of the chronicle: a photo is downloaded as a picture (camera sizes up to the
// picture cap), decoded off the UI thread to cover the largest thumbnail shown and kept in the
// pixmap cache. A picture is asked for only when a view paints it, each address once at a time;
// views repaint on loaded(). A failed picture is tried again when it is painted after a pause.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kestrin::chronicle {

class MomentPictures : public QObject
{
    Q_OBJECT
public:
    static MomentPictures &instance();

    // A failed picture is asked for again no sooner than this.
    static constexpr qint64 kRetryAfterMs = 20000;

    // The cached picture of a resolved address, or none (its load is started unless it failed
    // less than kRetryAfterMs ago, or the address is blank or not http(s)).
    std::optional<QPixmap> picture(const QString &url);
    // Whether any picture is still on its way.
    bool loading() const { return !m_loading.isEmpty(); }
    // The monotonic clock in milliseconds that times the pause after a failure (tests move it).
    void setClock(std::function<qint64()> now);

Q_SIGNALS:
    void loaded(const QString &url);

private:
    MomentPictures();

    std::function<qint64()> m_now;
    QSet<QString> m_loading;
    QHash<QString, qint64> m_failedAt;
};

// Paints the photo of url cropped to fill rect with rounded corners, or the placeholder (an image
// icon of iconSize on a light fill) while it loads, when it fails and for a blank address.
void paintMomentPicture(QPainter &painter, const QRect &rect, const QString &url, int radius, int iconSize);

}  // namespace kestrin::chronicle
