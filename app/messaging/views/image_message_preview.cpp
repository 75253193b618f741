/*
 * Builds the dialog that shows one image message large, and the body that swaps a loading view for
 * a zoomable one. showImageMessagePreview works out the dialog's size first, since the body needs
 * its picture area to choose the decode size, then places body and close button in a desktop or a
 * compact arrangement. The body and its thumb view share one MediaThumbLoads, so both follow the
 * same download; its changed signal makes the body hand the picture to the zoomable view. The
 * coroutine opens the dialog without blocking and finishes when the dialog ends.
 */
#include "app/messaging/views/image_message_preview.h"

#include "app/messaging/views/image_message_canvas.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/zoomable_image_view.h"
#include "app/ui/icons/material_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

constexpr int kImagePreviewInset = 32;
constexpr int kImagePreviewMaxWidth = 1000;
constexpr int kImagePreviewMaxHeight = 760;
// The height limit less this header is the 710 of kImagePreviewLargestPicture; changing either
// number means changing that constant too.
constexpr int kImagePreviewHeaderHeight = 50;
constexpr int kImagePreviewCorner = 12;
constexpr int kImagePreviewCloseTop = 8;
constexpr int kImagePreviewCloseRight = 12;
constexpr QRgb kImagePreviewDark = 0xFF111418;
constexpr QRgb kImagePreviewHeader = 0xFF1C222B;
constexpr QRgb kImagePreviewHeaderBorder = 0xFF303844;
constexpr QRgb kImagePreviewTitle = 0xFFDDE3EA;
constexpr QRgb kImagePreviewBlack = 0xFF000000;

// The compact dialog: the picture filling it and the close icon over its top right corner.
class CompactImagePreviewFrame : public QWidget {
public:
    // Takes both widgets as children, so they are deleted with the frame. raise() keeps the button
    // above the body, which covers the whole frame.
    CompactImagePreviewFrame(QWidget *body, QToolButton *close, QWidget *parent)
        : QWidget(parent), m_body(body), m_close(close)
    {
        body->setParent(this);
        close->setParent(this);
        close->raise();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_body->setGeometry(rect());
        const QSize button = m_close->sizeHint();
        // A desktop screen has no top safe-area inset.
        m_close->setGeometry(width() - kImagePreviewCloseRight - button.width(), kImagePreviewCloseTop, button.width(),
                             button.height());
    }

private:
    QWidget *m_body;
    QToolButton *m_close;
};

QWidget *desktopImagePreviewHeader(QWidget *parent, QPushButton *close)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("desktop-message-image-preview-header"));
    header->setFixedHeight(kImagePreviewHeaderHeight);
    header->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and border off the label and button inside. Masking drops the
    // alpha byte, so 0xFF1C222B is written as the six digits 1c222b.
    header->setStyleSheet(QStringLiteral("#desktop-message-image-preview-header { background: #%1; border-bottom: 1px solid #%2; }")
                              .arg(kImagePreviewHeader & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                              .arg(kImagePreviewHeaderBorder & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 0, 10, 0);
    auto *title = new QLabel(QStringLiteral("图片预览"), header);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #%1; font-size: 13px; font-weight: 600; background: transparent;")
                             .arg(kImagePreviewTitle & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    close->setParent(header);
    // An empty box as wide as the button keeps the title in the middle of the bar.
    auto *balance = new QWidget(header);
    // The width is read once, so the button must already have its text and style sheet when it is
    // passed in; its padding counts towards the hint.
    balance->setFixedWidth(close->sizeHint().width());
    row->addWidget(balance);
    row->addWidget(title, 1);
    row->addWidget(close);
    return header;
}

}  // namespace

// A 1920 × 1080 screen gives the full 1000 × 760; on 800 × 600 the 32 px margin on each side
// leaves 736 × 536.
QSize desktopImagePreviewSize(QSize screen)
{
    return QSize(qMin(kImagePreviewMaxWidth, screen.width() - 2 * kImagePreviewInset),
                 qMin(kImagePreviewMaxHeight, screen.height() - 2 * kImagePreviewInset));
}

ImageMessagePreviewBody::ImageMessagePreviewBody(const ChatMessage &message, const QString &mediaScopeKey,
                                                 QSize pictureBox, QWidget *parent)
    : QWidget(parent),
      m_loads(new MediaThumbLoads(this, pictureBox.isEmpty() ? kImagePreviewLargestPicture : QSizeF(pictureBox))),
      m_cacheFileName(imageCanvasCacheFileName(mediaScopeKey, message)),
      m_address(message.url.value_or(QString()).trimmed()),
      m_previewBytes(message.localPreview)
{
    setObjectName(QStringLiteral("message-image-preview-body"));
    auto *stack = new QStackedLayout(this);
    m_thumb = new MediaThumbView(m_cacheFileName, m_address, m_previewBytes, Qt::white, m_loads, this);
    // Transparent is a valid colour, so it replaces the default failure fill and lets the dialog's
    // background show behind the text.
    m_thumb->setFailureFill(Qt::transparent);
    m_image = new ui::ZoomableImageView(kImagePreviewMinZoom, kImagePreviewMaxZoom, this);
    m_image->setObjectName(QStringLiteral("message-image-preview-image"));
    // The first widget added is the current one, so the loading view shows until a picture
    // arrives.
    stack->addWidget(m_thumb);
    stack->addWidget(m_image);
    connect(m_loads, &MediaThumbLoads::changed, this, &ImageMessagePreviewBody::onLoadsChanged);
    // A picture already in the pixmap cache brings no changed signal, so the state is checked once
    // here; both views must exist by now.
    onLoadsChanged();
}

MediaThumbState ImageMessagePreviewBody::currentState() const
{
    return m_loads->state(m_cacheFileName, m_address, m_previewBytes);
}

void ImageMessagePreviewBody::onLoadsChanged()
{
    const MediaThumbState state = currentState();
    if (state.kind != MediaThumbState::Kind::picture)
        return;
    // Later signals leave the first picture in place, so the view isn't given a new one while the
    // user zooms or pans.
    if (!m_image->hasImage())
        m_image->setImage(state.picture);
    static_cast<QStackedLayout *>(layout())->setCurrentWidget(m_image);
}

// The message and scope are taken by value because the coroutine outlives its caller's arguments.
// context is used only before the co_await, so the bubble may be destroyed while the preview is
// open.
QCoro::Task<> showImageMessagePreview(QWidget *context, ChatMessage message, QString mediaScopeKey, bool desktop)
{
    if (!context)
        co_return;
    QWidget *window = context->window();
    const QColor background = QColor::fromRgba(desktop ? kImagePreviewDark : kImagePreviewBlack);
    auto *dialog = new ui::BarrierDialog(window, desktop ? kImagePreviewCorner : 0, background,
                                         desktop ? ui::OutsideClick::dismisses : ui::OutsideClick::ignored);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QSize size = window->size();
    if (desktop) {
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        // Without any screen the assumed 1280 × 800 gives 1000 × 736.
        size = desktopImagePreviewSize(screen ? screen->availableSize() : QSize(1280, 800));
    }
    // The picture is decoded for the area below the header, where it is shown fitted at zoom 1.
    const QSize pictureBox = desktop ? size - QSize(0, kImagePreviewHeaderHeight) : size;
    auto *body = new ImageMessagePreviewBody(message, mediaScopeKey, pictureBox, dialog);
    body->imageView()->setBackground(background);
    if (desktop) {
        dialog->setObjectName(QStringLiteral("desktop-message-image-preview"));
        dialog->resize(size);
        // The dark contents are clipped to the rounded corners.
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kImagePreviewCorner, kImagePreviewCorner);
        // The mask is made once for this size, so resizing the dialog afterwards would need a new
        // one.
        dialog->setMask(QRegion(outline.toFillPolygon().toPolygon()));
        // Made without a parent; the header takes it over.
        auto *close = new QPushButton(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, Qt::white, 16),
                                      QStringLiteral("关闭预览"));
        close->setObjectName(QStringLiteral("desktop-message-image-preview-close"));
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: transparent; border: none; padding: 8px 12px; font-size: 13px;"
            " font-weight: 600; }"
            "QPushButton:hover { background: rgba(255,255,255,0.08); border-radius: 8px; }"));
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
        column->addWidget(desktopImagePreviewHeader(dialog, close));
        column->addWidget(body, 1);
    } else {
        dialog->setObjectName(QStringLiteral("mobile-message-image-preview"));
        dialog->resize(size);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("mobile-message-image-preview-close"));
        close->setAccessibleName(QStringLiteral("关闭预览"));
        close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, Qt::white, 24));
        close->setIconSize(QSize(24, 24));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px; }"));
        QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
        column->addWidget(new CompactImagePreviewFrame(body, close, dialog), 1);
    }
    dialog->open();
    // The dialog deletes itself on close, so nothing may use it after this point.
    co_await ui::dialogEnd(dialog);
}

}  // namespace kestrin::messaging
