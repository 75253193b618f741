// Photo thumbnails of the chronicle through the shared network image cache: a picture is asked for
// only when a view paints it, each address once at a time; views repaint on loaded().
#pragma once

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

    // The cached picture of a resolved address, or none (its load is started unless it failed or
    // the address is blank or not http(s)).
    std::optional<QPixmap> picture(const QString &url);
    // Whether any picture is still on its way.
    bool loading() const { return !m_loading.isEmpty(); }

Q_SIGNALS:
    void loaded(const QString &url);

private:
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};

// Paints the photo of url cropped to fill rect with rounded corners, or the placeholder (an image
// icon of iconSize on a light fill) while it loads, when it fails and for a blank address.
void paintMomentPicture(QPainter &painter, const QRect &rect, const QString &url, int radius, int iconSize);

}  // namespace kestrin::chronicle
