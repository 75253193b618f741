/*
 * Opens a bottom sheet with one moment in full: date, title, text, up to three thumbnails and the
 * chips. showMomentDetail builds the widgets once from the given record and wraps them in a
 * DraggableSheetBody, whose height is a share of the window. Dragging the handle changes that
 * share, and the layout then asks for a new size hint. A click on a thumbnail opens the photo
 * viewer with the complete photo list.
 */
#include "app/chronicle/views/moment_detail_sheet.h"

#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/chronicle/views/moment_card_layout.h"
#include "app/chronicle/views/moment_photo_viewer.h"
#include "app/chronicle/views/moment_pictures.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::chronicle {

using backend::jsonAt;
using backend::textOrFallback;

// Keeps all photos although at most three are drawn, because the "+N" label and the viewer need
// the rest. The row repaints whenever MomentPictures signals a change.
MomentThumbnailRow::MomentThumbnailRow(QList<backend::Json> photos, QWidget *parent)
    : QWidget(parent), m_photos(std::move(photos))
{
    setObjectName(QStringLiteral("desktop-chronicle-thumbnails"));
    setFixedHeight(style::kThumbnailEdge);
    setCursor(Qt::PointingHandCursor);
    connect(&MomentPictures::instance(), &MomentPictures::changed, this, [this] { update(); });
}

// Counts drawn thumbnails only: five photos ask for three edges and two gaps, and an empty list
// for a width of 0.
QSize MomentThumbnailRow::sizeHint() const
{
    const int shown = int(qMin<qsizetype>(3, m_photos.size()));
    return {shown * style::kThumbnailEdge + qMax(0, shown - 1) * style::kThumbnailGap, style::kThumbnailEdge};
}

// Used for both painting and hit testing, so a click matches what is on screen.
QRect MomentThumbnailRow::thumbnailRect(int index) const
{
    return QRect(index * (style::kThumbnailEdge + style::kThumbnailGap), 0, style::kThumbnailEdge, style::kThumbnailEdge);
}

void MomentThumbnailRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < qMin<qsizetype>(3, m_photos.size()); ++i) {
        const QRect rect = thumbnailRect(i);
        paintMomentPicture(painter, rect, momentPhotoUrl(m_photos[i]), 8, 20);
        // The third thumbnail stands for the remaining photos as well. Five photos put "+2" over
        // it, on a black veil of 87/255, about a third opaque.
        if (i == 2 && m_photos.size() > 3) {
            QPainterPath veil;
            veil.addRoundedRect(QRectF(rect), 8, 8);
            painter.fillPath(veil, QColor(0, 0, 0, 87));
            QFont font = painter.font();
            font.setPixelSize(16);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(rect, Qt::AlignCenter, QStringLiteral("+%1").arg(m_photos.size() - 3));
        }
    }
}

void MomentThumbnailRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The index within the row equals the index in the full list, so the viewer can take both
    // unchanged. A release in a gap between thumbnails does nothing.
    for (int i = 0; i < qMin<qsizetype>(3, m_photos.size()); ++i) {
        if (thumbnailRect(i).contains(event->position().toPoint())) {
            openPhotoViewer(this, m_photos, i);
            return;
        }
    }
}

namespace {

// The sheet's body: a drag handle above the scrolling content; its height is its share of the
// window, which the handle changes within 42–92 %.
class DraggableSheetBody : public QWidget
{
public:
    // The scroll area takes ownership of content. It also resizes it to the visible width, which
    // makes long text wrap, so no horizontal scrolling is needed.
    explicit DraggableSheetBody(QWidget *content)
    {
        setObjectName(QStringLiteral("desktop-chronicle-detail-body"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_handle = new QWidget;
        m_handle->setObjectName(QStringLiteral("desktop-chronicle-detail-handle"));
        m_handle->setFixedHeight(18);
        m_handle->setCursor(Qt::SizeVerCursor);
        // The handle is a plain widget; its painting and dragging both happen in eventFilter.
        m_handle->installEventFilter(this);
        column->addWidget(m_handle);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
    }

    double share() const { return m_share; }
    void setShare(double share)
    {
        // Clamping here covers each change of share, and updateGeometry makes the surrounding
        // layout read sizeHint again, which is what resizes the sheet.
        m_share = std::clamp(share, kDetailMinShare, kDetailMaxShare);
        updateGeometry();
    }

    // The height follows from the host's height: a share of 0.5 in a host 800 high gives 400 - 30
    // = 370. Until the body sits inside a panel and a sheet, its own window serves as the host.
    QSize sizeHint() const override
    {
        const QWidget *host = window();
        if (parentWidget() && parentWidget()->parentWidget())
            host = parentWidget()->parentWidget();  // the sheet covering the window
        return {QWidget::sizeHint().width(), int(m_share * host->height()) - 30};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_handle) {
            if (event->type() == QEvent::Paint) {
                QPainter painter(m_handle);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(style::kCardBorder));
                painter.drawRoundedRect(QRectF(m_handle->width() / 2.0 - 20, 4, 40, 5), 2.5, 2.5);
                // Stops here, since the handle has nothing of its own to draw after the grip.
                return true;
            }
            if (event->type() == QEvent::MouseButtonPress) {
                // Global coordinates are needed because the handle moves along with the sheet
                // during the drag, which would shift positions measured inside it.
                m_dragFrom = static_cast<QMouseEvent *>(event)->globalPosition().y();
                m_shareFrom = m_share;
            }
            if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
                // Measured from the press and not from the previous move, so rounding does not add
                // up, and after passing a limit the sheet follows again once the pointer comes
                // back to it.
                const double dy = static_cast<QMouseEvent *>(event)->globalPosition().y() - m_dragFrom;
                // Guards the division below against a window of height 0.
                const int hostHeight = qMax(1, window()->height());
                // Upward movement gives a negative dy and a taller sheet: 80 pixels up in a window
                // 800 high adds 0.1 to the share.
                setShare(m_shareFrom - dy / hostHeight);
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_handle;
    double m_share = kDetailOpenShare;
    double m_dragFrom = 0;
    double m_shareFrom = kDetailOpenShare;
};

// Takes the same chips as the card from momentChips but ignores their rects, since the wrapping
// layout places the labels here.
QWidget *chipsRow(const backend::Json &moment)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("desktop-chronicle-detail-chips"));
    auto *flow = new ui::WrappingRowLayout(8, row);
    for (const MomentChip &chip : momentChips(moment)) {
        auto *label = new QWidget;
        label->setObjectName(QStringLiteral("desktop-chronicle-chip"));
        label->setAttribute(Qt::WA_StyledBackground);
        label->setStyleSheet(QStringLiteral("#desktop-chronicle-chip{background:#F6F0E6;border-radius:13px;}"));
        auto *inner = new QHBoxLayout(label);
        inner->setContentsMargins(10, 4, 10, 4);
        inner->setSpacing(4);
        // Tags come without an icon name, so their chip holds only the text.
        if (!chip.icon.isEmpty()) {
            auto *icon = new QLabel;
            icon->setPixmap(ui::materialPixmap(chip.icon, ui::IconStyle::outlined, QColor(style::kAccent), 14));
            inner->addWidget(icon);
        }
        auto *text = ui::plainTextLabel(chip.text);
        text->setStyleSheet(QStringLiteral("color:#5A5247;font-size:12px;"));
        inner->addWidget(text);
        flow->addWidget(label);
    }
    return row;
}

}  // namespace

// Returns the sheet, or null when there is no anchor to show it over. The record is read only
// while building, so later changes to the moment do not reach an open sheet.
QWidget *showMomentDetail(QWidget *anchor, const backend::Json &moment)
{
    if (!anchor)
        return nullptr;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-chronicle-detail-content-area"));
    content->setStyleSheet(QStringLiteral("#desktop-chronicle-detail-content-area{background:white;}"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    auto *date = ui::plainTextLabel(momentDateLabel(moment));
    date->setObjectName(QStringLiteral("desktop-chronicle-detail-date"));
    date->setStyleSheet(QStringLiteral("color:#807565;font-size:13px;"));
    top->addWidget(date, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("desktop-chronicle-detail-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(style::kInk), 22));
    ui::setButtonKind(close, ui::ButtonKind::icon);
    top->addWidget(close);
    column->addLayout(top);

    auto *title = ui::plainTextLabel(momentTitleLabel(moment));
    title->setObjectName(QStringLiteral("desktop-chronicle-detail-title"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color:#342F28;font-size:20px;font-weight:700;"));
    column->addWidget(title);

    auto *text = ui::plainTextLabel(textOrFallback(jsonAt(moment, "content")));
    text->setObjectName(QStringLiteral("desktop-chronicle-detail-content"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("color:#4A443B;font-size:15px;line-height:150%;"));
    column->addWidget(text);

    const QList<backend::Json> photos = readMapList(jsonAt(moment, "photos"));
    // Left alignment keeps the row at its hinted width instead of stretching it across the sheet.
    // Without photos no row is added, which also avoids a doubled gap.
    if (!photos.isEmpty())
        column->addWidget(new MomentThumbnailRow(photos), 0, Qt::AlignLeft);
    column->addWidget(chipsRow(moment));
    // Takes up the spare height when the content is shorter than the sheet, so the parts stay
    // together at the top.
    column->addStretch(1);

    auto *body = new DraggableSheetBody(content);
    // The panel receives the same maximum share that setShare clamps to; keep the two equal so the
    // handle's range and the panel's limit agree.
    auto *panel = new ui::SheetPanel(body, std::nullopt, nullptr, kDetailMaxShare, QMargins(18, 4, 18, 0));
    ui::BottomSheet *sheet = ui::BottomSheet::show(anchor, panel);
    sheet->setObjectName(QStringLiteral("desktop-chronicle-detail"));
    // With the sheet as receiver, the connection ends when the sheet is destroyed.
    QObject::connect(close, &QPushButton::clicked, sheet, &ui::BottomSheet::dismiss);
    return sheet;
}

}  // namespace kestrin::chronicle
