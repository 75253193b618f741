#include "app/approval/views/approval_image_preview.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/business_value_texts.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/icons/material_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace kestrin::approval {

namespace {

constexpr qreal kMinZoom = 0.5;
constexpr qreal kMaxZoom = 6.0;

class PreviewHeader : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(style::kPreviewHeader));
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(style::kPreviewHeaderBorder));
    }
};

}  // namespace

ZoomableImageView::ZoomableImageView(QImage image, QWidget *parent)
    : QWidget(parent)
    , m_image(std::move(image))
{
    setObjectName(QStringLiteral("desktop-approval-image-preview-image"));
    setCursor(Qt::OpenHandCursor);
}

QRectF ZoomableImageView::imageRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const qreal scale = std::min<qreal>(1.0, fitted.width() / m_image.width());
    const QSizeF shown = QSizeF(m_image.size()) * scale * m_zoom;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_pan;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void ZoomableImageView::setZoom(qreal zoom, QPointF anchor)
{
    const qreal next = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (qFuzzyCompare(next, m_zoom))
        return;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_pan;
    const qreal factor = next / m_zoom;
    m_pan += (anchor - centre) * (1 - factor);
    m_zoom = next;
    update();
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(style::kPreviewBackground));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    const qreal steps = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(1.2, steps), event->position());
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    m_pan += event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    update();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

QWidget *buildApprovalImagePreview(const QString &path, QWidget *parent)
{
    auto *preview = new QWidget(parent);
    preview->setObjectName(QStringLiteral("desktop-approval-image-preview"));
    preview->setAutoFillBackground(true);
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, QColor(style::kPreviewBackground));
    preview->setPalette(palette);
    auto *column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new PreviewHeader(preview);
    header->setObjectName(QStringLiteral("desktop-approval-image-preview-header"));
    header->setFixedHeight(50);
    auto *headerGrid = new QHBoxLayout(header);
    headerGrid->setContentsMargins(10, 0, 10, 0);
    auto *close = new QPushButton(kestrin::ui::materialIcon(QStringLiteral("close"), kestrin::ui::IconStyle::outlined,
                                                            Qt::white, 16),
                                  QStringLiteral("关闭预览"), header);
    close->setObjectName(QStringLiteral("desktop-approval-image-preview-close"));
    close->setFont(approvalFont(13, 600));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton{color:white;background:transparent;border:none;padding:8px 12px;}"
                                        "QPushButton:hover{background:rgba(255,255,255,0.08);border-radius:8px;}"));
    QLabel *title = approvalLabel(QStringLiteral("图片预览"), 13, 600, style::kPreviewTitle, header);
    title->setAlignment(Qt::AlignCenter);
    // The title is centred on the header: an empty box as wide as the button balances it.
    auto *balance = new QWidget(header);
    balance->setFixedWidth(close->sizeHint().width());
    headerGrid->addWidget(balance);
    headerGrid->addWidget(title, 1);
    headerGrid->addWidget(close);
    column->addWidget(header);

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        QLabel *failed = approvalLabel(QStringLiteral("图片预览失败"), 13, 400, 0xFFFFFFFF, preview);
        failed->setObjectName(QStringLiteral("desktop-approval-image-preview-failed"));
        setLabelStyle(failed, 13, 400, style::withAlpha(0xFFFFFFFF, 0.7));
        failed->setAlignment(Qt::AlignCenter);
        column->addWidget(failed, 1);
    } else {
        column->addWidget(new ZoomableImageView(image, preview), 1);
    }
    return preview;
}

QCoro::Task<> showApprovalImagePreview(QWidget *context, QString path)
{
    if (!context)
        co_return;
    QWidget *window = context->window();
    auto *dialog = new kestrin::ui::BarrierDialog(window, 12, QColor(style::kPreviewBackground),
                                                  kestrin::ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-approval-image-preview-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize size = imagePreviewSize(screen ? screen->availableSize() : QSize(1280, 800));
    dialog->resize(size);
    // The dark contents are clipped to the dialog's rounded corners.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
    dialog->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *preview = buildApprovalImagePreview(path, dialog);
    column->addWidget(preview);
    if (auto *close = preview->findChild<QPushButton *>(QStringLiteral("desktop-approval-image-preview-close")))
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    co_await kestrin::ui::dialogEnd(dialog);
}

}  // namespace kestrin::approval
