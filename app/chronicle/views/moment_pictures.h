// Photo thumbnails of the chronicle: a photo is downloaded as a picture (camera sizes up to the
// picture cap), decoded off the UI thread to cover the largest thumbnail shown and kept in the
// pixmap cache. A picture is asked for only when a view paints it, each address once at a time;
// views repaint on changed(). A failed picture waits out a pause; when it ends, changed() makes the
// views that show it paint, and so ask again, even when nothing else moves.
#pragma once

#include "app/backend/views/picture_retry_pause.h"

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>

#include <optional>

class QPainter;

namespace kestrin::chronicle {

class MomentPictures : public QObject
{
    Q_OBJECT
public:
    static MomentPictures &instance();

    // The cached picture of a resolved address, or none (its load is started unless its pause
    // after a failure still runs, or the address is blank or not http(s)).
    std::optional<QPixmap> picture(const QString &url);
    // Whether any picture is still on its way.
    bool loading() const { return !m_loading.isEmpty(); }

Q_SIGNALS:
    // A picture arrived or failed, or its pause after a failure ended: views showing it repaint.
    void changed(const QString &url);

private:
    MomentPictures();

    QSet<QString> m_loading;
    backend::PictureRetryPause *m_failed;
};

// Paints the photo of url cropped to fill rect with rounded corners, or the placeholder (an image
// icon of iconSize on a light fill) while it loads, when it fails and for a blank address.
void paintMomentPicture(QPainter &painter, const QRect &rect, const QString &url, int radius, int iconSize);

}  // namespace kestrin::chronicle
