#pragma once
// The one way network and attachment pictures become images: decoded on a worker thread, with the
// reader scaling while it decodes (JPEG decodes straight to a fraction of its size), so a
// 12,000 × 9,000 photo never exists at full size and the UI thread never waits for it. The
// awaiting coroutine resumes on its own thread; a picture that does not decode is a null image.

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

namespace kestrin::backend {

// How a picture meets the box it is shown in: fitted inside it (previews, thumbnails), or
// covering it and cropped when painted (avatars).
enum class PictureFit { inside, cover };

// The size to decode a picture of natural size at: scaled to the box as fit says, keeping its
// aspect ratio, never larger than natural. Natural size for an empty box.
QSize scaledDecodeSize(QSize natural, QSize box, PictureFit fit);

// The box of a logical size in device pixels at the given device pixel ratio (rounded up).
QSize devicePixelBox(QSizeF logical, qreal devicePixelRatio);
// The highest device pixel ratio of the screens, for pictures cached for any window.
qreal highestDevicePixelRatio();

// Decodes bytes or a file (turned as its EXIF orientation says) at scaledDecodeSize.
QCoro::Task<QImage> decodeScaledImage(QByteArray bytes, QSize box, PictureFit fit = PictureFit::inside);
QCoro::Task<QImage> decodeScaledImageFile(QString path, QSize box, PictureFit fit = PictureFit::inside);

}  // namespace kestrin::backend
