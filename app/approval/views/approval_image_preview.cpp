/*
 * Builds the dark image preview and shows it in a dialog. The builder returns at once with a
 * header and an empty body, while a coroutine it has started decodes the file and later adds
 * either the zoomable picture or a failure text to that body. The dialog function wraps this
 * content, connects the close button, which it finds by object name, and waits for the dialog's
 * end. Both derive their size from the screen's available area through the same function, so the
 * picture is decoded for the body the dialog will show.
 */
#include "app/approval/views/approval_image_preview.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/business_value_texts.h"
#include "app/backend/views/scaled_image_decoder.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/icons/material_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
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
constexpr int kHeaderHeight = 50;

class PreviewHeader : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The border is painted inside the header, over its bottom pixel row, so it takes nothing
        // from the body's height.
        QPainter painter(this);
        painter.fillRect(rect(), QColor(style::kPreviewHeader));
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(style::kPreviewHeaderBorder));
    }
};

// The coroutine outlives the call that started it, so its parameters must not depend on the
// caller: the path is held by value, and the body by a QPointer that turns null if the preview is
// destroyed during the decode. Nothing may touch the body between the co_await and that check.
QCoro::Task<> showDecodedPreview(QPointer<QWidget> body, QString path, QSize area)
{
    // Used twice: for the box given to the decoder and as the pixmap's own ratio. A picture 1600
    // pixels wide at ratio 2 is thus drawn 800 logical pixels wide, with its full detail kept.
    const qreal ratio = kestrin::backend::highestDevicePixelRatio();
    QCoro::Task<QImage> decode =
        kestrin::backend::decodeScaledImageFile(std::move(path), kestrin::backend::devicePixelBox(area, ratio));
    const QImage image = co_await std::move(decode);
    if (!body)
        co_return;  // closed while decoding
    // A null image is the sign of a failed decode; the text then takes the place of the view in
    // the body's layout.
    if (image.isNull()) {
        QLabel *failed = approvalLabel(QStringLiteral("图片预览失败"), 13, 400, 0xFFFFFFFF, body);
        failed->setObjectName(QStringLiteral("desktop-approval-image-preview-failed"));
        setLabelStyle(failed, 13, 400, style::withAlpha(0xFFFFFFFF, 0.7));
        failed->setAlignment(Qt::AlignCenter);
        body->layout()->addWidget(failed);
        failed->show();
        co_return;
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    auto *view = new ZoomableImageView(kMinZoom, kMaxZoom, body);
    view->setObjectName(QStringLiteral("desktop-approval-image-preview-image"));
    view->setBackground(QColor(style::kPreviewBackground));
    view->setImage(picture);
    body->layout()->addWidget(view);
    view->show();
}

}  // namespace

QWidget *buildApprovalImagePreview(const QString &path, QWidget *parent)
{
    auto *preview = new QWidget(parent);
    preview->setObjectName(QStringLiteral("desktop-approval-image-preview"));
    // A plain child QWidget does not paint its palette's window colour unless this is set; without
    // it the dark background would be missing.
    preview->setAutoFillBackground(true);
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, QColor(style::kPreviewBackground));
    preview->setPalette(palette);
    auto *column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new PreviewHeader(preview);
    header->setObjectName(QStringLiteral("desktop-approval-image-preview-header"));
    header->setFixedHeight(kHeaderHeight);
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

    // The picture area stays dark while the file decodes on a worker, at the size the area shows.
    auto *body = new QWidget(preview);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body, 1);
    // Falls back step by step: the screen of the parent's window, the primary screen, then a fixed
    // 1280 x 800 when there is no screen at all.
    const QScreen *screen = parent && parent->window()->screen() ? parent->window()->screen()
                                                                   : QGuiApplication::primaryScreen();
    // The header's height is taken off to leave the body: a preview of 1000 x 700 gives an area of
    // 1000 x 650.
    const QSize area = imagePreviewSize(screen ? screen->availableSize() : QSize(1280, 800)) - QSize(0, kHeaderHeight);
    // Started last because the coroutine adds its result through body->layout(), which must exist
    // by then. The task is not awaited: it runs on by itself while the preview is returned.
    showDecodedPreview(body, path, area);
    return preview;
}

// Completes at once when there is no context. Otherwise the dialog deletes itself on closing, so
// nothing here uses it after the final co_await.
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
    // The size is set before the mask, which is a fixed region computed from the same size and
    // does not follow a later resize.
    dialog->resize(size);
    // The dark contents are clipped to the dialog's rounded corners.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
    dialog->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *preview = buildApprovalImagePreview(path, dialog);
    column->addWidget(preview);
    // The preview itself knows nothing of the dialog, so its button closes nothing until it is
    // connected here. The object name must stay the same as the one the builder sets.
    if (auto *close = preview->findChild<QPushButton *>(QStringLiteral("desktop-approval-image-preview-close")))
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    // open() returns immediately, unlike exec(), so no nested event loop runs; the coroutine
    // suspends on the next line until the dialog has ended.
    dialog->open();
    co_await kestrin::ui::dialogEnd(dialog);
}

}  // namespace kestrin::approval
