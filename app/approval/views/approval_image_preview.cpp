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
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>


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
        auto *view = new ZoomableImageView(kMinZoom, kMaxZoom, preview);
        view->setObjectName(QStringLiteral("desktop-approval-image-preview-image"));
        view->setBackground(QColor(style::kPreviewBackground));
        view->setImage(QPixmap::fromImage(image));
        column->addWidget(view, 1);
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
