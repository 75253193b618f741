// The picture of an image message: from the preview bytes a message being sent carries (more than
// 16 of them), else loaded from its address through the message media cache (at most
// kPictureDownloadCap bytes), decoded off the UI thread at the size it is shown. MediaThumbLoads keeps
// what each picture's state is; widgets and list delegates ask it and repaint on changed().
#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace kestrin::messaging {

// Preview bytes are a picture only when there are more than this many.
inline constexpr int kPreviewBytesThreshold = 16;

bool hasUsablePreviewBytes(const std::optional<QByteArray> &bytes);

struct MediaThumbState {
    enum class Kind { placeholder, picture, failure, downloading };
    Kind kind = Kind::placeholder;
    QPixmap picture;
    std::optional<qreal> progress;  // downloaded share when the size is known
};

class MediaThumbLoads : public QObject {
    Q_OBJECT
public:
    // Pictures are decoded to fit pictureBox (logical pixels) at the screens' pixel ratio; the
    // image bubble's 340 × 220 when empty.
    explicit MediaThumbLoads(QObject *parent = nullptr, QSizeF pictureBox = QSizeF());

    // The state to draw now; starts the download of an address not loaded yet.
    MediaThumbState state(const QString &cacheFileName, const QString &address, const std::optional<QByteArray> &previewBytes);

Q_SIGNALS:
    void changed();

private:
    struct Download {
        qint64 received = 0;
        std::optional<qint64> total;
    };
    QCoro::Task<QImage> downloadAndDecode(QString key, QString address, QSize box);
    // Awaits decode off the UI thread and caches its picture under pictureKey; key is failed when it gives none.
    void startDecode(QString key, QString pictureKey, QCoro::Task<QImage> decode, qreal ratio);

    QSizeF m_pictureBox;
    QHash<QString, Download> m_downloads;
    QSet<QString> m_decoding;
    QSet<QString> m_failed;
};

// A widget showing a thumbnail on its own (the full-size image preview uses it with a white
// failure colour); its loads are its own unless shared ones are given.
class MediaThumbView : public QWidget {
    Q_OBJECT
public:
    MediaThumbView(const QString &cacheFileName, const QString &address, const std::optional<QByteArray> &previewBytes,
                   const QColor &failureColour = QColor::fromRgb(0x777777), MediaThumbLoads *loads = nullptr,
                   QWidget *parent = nullptr);
    MediaThumbState currentState() const;
    // The area behind the failure text; light grey unless set (a dark preview sets its own).
    void setFailureFill(const QColor &fill) { m_failureFill = fill; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QString m_cacheFileName;
    QString m_address;
    std::optional<QByteArray> m_previewBytes;
    QColor m_failureColour;
    QColor m_failureFill;
    MediaThumbLoads *m_loads;
    int m_spinnerTimer = 0;
};

// Draws the state inside frame: the picture fitted with its aspect ratio, the placeholder, the
// failure view ("图片加载失败" in failureColour on failureFill, light grey when invalid) or the
// download's green progress ring (turning while the size is unknown).
void paintMediaThumb(QPainter &painter, const QRectF &frame, const MediaThumbState &state,
                     const QColor &failureColour, int spinnerAngle, const QColor &failureFill = QColor());

}  // namespace kestrin::messaging
