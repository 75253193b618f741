// The image preview of an approval attachment: a dark dialog with the header "图片预览" and a
// close button, the image centred, zoomable (0.5× to 6×) and pannable.
#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace kestrin::approval {

// The image, fitted into the widget at zoom 1; the wheel zooms about the cursor, a drag pans.
class ZoomableImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ZoomableImageView(QImage image, QWidget *parent = nullptr);
    qreal zoom() const { return m_zoom; }
    // Sets the zoom, limited to 0.5…6, keeping the point under anchor where it is.
    void setZoom(qreal zoom, QPointF anchor);
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF imageRect() const;

    QImage m_image;
    qreal m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_dragFrom;
};

// The preview's content (header and body) for a local image file; "图片预览失败" when it does
// not decode. closeRequested on the returned widget's close button is wired by the caller.
QWidget *buildApprovalImagePreview(const QString &path, QWidget *parent = nullptr);

// Shows the preview over the context's window; completes when it closes.
QCoro::Task<> showApprovalImagePreview(QWidget *context, QString path);

}  // namespace kestrin::approval
