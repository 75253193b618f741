/*
 * Builds the widget for one item of a business document section: newBusinessEntryView picks either
 * a text row or an attachment tile. A row decides once, in its constructor, whether it is
 * pressable, and its cursor, link icon, hint, hover fill and click handling follow that flag. A
 * tile keeps an opening flag instead: a click on its button starts the download, the download
 * reports back through setOpening, and updateButton sets the button from the flag and the item's
 * link. Both widgets copy the item, so later clicks don't depend on the caller's object.
 */
#include "app/approval/views/business_entry_view.h"

#include "app/approval/views/approval_image_preview.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/business_value_texts.h"
#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/file_kinds.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::approval {

using kestrin::ui::IconStyle;

namespace {

class EntryDot : public QWidget
{
public:
    explicit EntryDot(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(6, 13); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(style::kEntryDot));
        // The dot fills the lower 6 px of a 13 px high widget, from y 7 to 13, which drops it from
        // the top edge of the row towards the title's first line.
        painter.drawEllipse(QRectF(0, 7, 6, 6));
    }
};

// The pixmap is rendered for the parent's device pixel ratio, so parent must not be null even
// though QLabel itself would accept that.
QLabel *iconLabel(const QString &name, QRgb colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(kestrin::ui::materialPixmap(name, IconStyle::outlined, QColor(colour), size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A text of blanks counts as none here.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

}  // namespace

QWidget *newBusinessEntryView(const BusinessCardItem &item, bool attachmentSection, QWidget *parent)
{
    if (attachmentSection)
        return new ApprovalAttachmentTile(item, parent);
    return new BusinessEntryRow(item, parent);
}

// The row is stacked top down: title line, subtitle, then tags and amount, then the link hint.
// Parts without content add neither a widget nor their spacing.
BusinessEntryRow::BusinessEntryRow(const BusinessCardItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_pressable(item.url && !item.url->isEmpty())
{
    setObjectName(QStringLiteral("desktop-approval-business-entry"));
    if (m_pressable)
        setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(new EntryDot(this), 0, Qt::AlignTop);
    top->addSpacing(9);
    QLabel *title = approvalLabel(item.title, 13, 800, style::kTextTitle, this);
    title->setWordWrap(true);
    top->addWidget(title, 1);
    if (m_pressable) {
        top->addSpacing(8);
        top->addWidget(iconLabel(QStringLiteral("open_in_new"), style::kTextQuiet, 16, this), 0, Qt::AlignTop);
    }
    column->addLayout(top);
    // Lines up what follows with the title text: the margin of 15 is the 6 px dot plus the 9 px
    // gap after it, so a change to either needs a change here.
    const auto indented = [&](QWidget *widget) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(15, 0, 0, 0);
        line->addWidget(widget, 1);
        column->addLayout(line);
    };
    if (!item.subtitle.isEmpty()) {
        column->addSpacing(4);
        QLabel *subtitle = approvalLabel(item.subtitle, 12, 400, style::kTextMuted, this);
        subtitle->setWordWrap(true);
        indented(subtitle);
    }
    const bool hasValue = item.value && !item.value->isEmpty();
    // Reads item.value without a check, so it may be called only where hasValue holds.
    const auto amountLabel = [&] { return approvalLabel(QStringLiteral("金额 ") + *item.value, 13, 600, style::kTextTitle, this); };
    if (item.tags.isEmpty()) {
        if (hasValue) {
            column->addSpacing(8);
            indented(amountLabel());
        }
    } else {
        column->addSpacing(8);
        auto *tags = new QWidget(this);
        auto *wrap = new kestrin::ui::WrappingRowLayout(4, tags);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString &tag : item.tags)
            wrap->addWidget(approvalLabel(tag, 13, 400, style::kTextMuted, tags));
        // With tags the amount joins the same wrapping flow as its last entry; without tags it has
        // a line of its own.
        if (hasValue)
            wrap->addWidget(amountLabel());
        indented(tags);
    }
    if (m_pressable) {
        column->addSpacing(8);
        column->addWidget(approvalLabel(QStringLiteral("点击查看附件"), 11, 700, style::kLinkText, this));
    }
}

void BusinessEntryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Opens on release, and only while the pointer is still inside the row, so dragging off before
    // letting go cancels. m_pressable also guards the dereference of m_item.url.
    if (m_pressable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        kestrin::backend::launchAttachmentUrl(this, *m_item.url, m_item.title);
    QWidget::mouseReleaseEvent(event);
}

void BusinessEntryRow::enterEvent(QEnterEvent *event)
{
    // A row without a link stays unhovered, so paintEvent leaves it plain.
    m_hovered = m_pressable;
    update();
    QWidget::enterEvent(event);
}

void BusinessEntryRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void BusinessEntryRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(style::kRowHover));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

ApprovalAttachmentTile::ApprovalAttachmentTile(const BusinessCardItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("desktop-approval-attachment-") + item.title);
    const QString extension = kestrin::backend::fileExtensionOf(item.title);
    const QColor typeColour = attachmentTypeColor(extension);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);

    auto *box = new QLabel(this);
    box->setFixedSize(48, 44);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("background:%1;border-radius:9px;").arg(kestrin::ui::rgbaText(typeColour, 0.10)));
    box->setPixmap(kestrin::ui::materialPixmap(attachmentTypeIcon(extension), IconStyle::outlined, typeColour, 24,
                                               devicePixelRatioF()));
    row->addWidget(box);
    row->addSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = new kestrin::ui::ElidedLabel(item.title, this);
    title->setObjectName(QStringLiteral("desktop-approval-attachment-title"));
    setLabelStyle(title, 13.5, 600, QColor(style::kTextStrong));
    texts->addWidget(title);
    auto *info = new kestrin::ui::ElidedLabel(attachmentInfoLine(item), this);
    info->setObjectName(QStringLiteral("desktop-approval-attachment-info"));
    info->setMaximumLines(2);
    setLabelStyle(info, 11.5, 400, QColor(style::kTextFaint));
    texts->addWidget(info);
    row->addLayout(texts, 1);
    row->addSpacing(16);

    m_open = new QPushButton(this);
    m_open->setObjectName(QStringLiteral("desktop-approval-attachment-open-") + item.title);
    kestrin::ui::setButtonKind(m_open, kestrin::ui::ButtonKind::outlined);
    m_open->setMinimumSize(92, 36);
    m_ring = new kestrin::ui::ProgressRing(14, m_open);
    // The ring is a child of the button and outside any layout, so it is placed by hand: (36 - 14)
    // / 2 = 11 centres it vertically at the button's minimum height.
    m_ring->move(13, 11);
    row->addWidget(m_open, 0, Qt::AlignVCenter);
    connect(m_open, &QPushButton::clicked, this, [this] {
        // The download can report after the tile is gone, so the callback goes through a guarded
        // pointer and does nothing then.
        QPointer<ApprovalAttachmentTile> self = this;
        kestrin::backend::downloadAndOpenApprovalAttachment(
            this, {m_item.title, m_item.url.value_or(QString()), m_item.fileId}, m_opening,
            [self](bool opening) {
                if (self)
                    self->setOpening(opening);
            },
            showApprovalImagePreview);
    });
    // Runs last because it needs both m_open and m_ring.
    updateButton();
}

void ApprovalAttachmentTile::setOpening(bool opening)
{
    m_opening = opening;
    updateButton();
}

void ApprovalAttachmentTile::updateButton()
{
    const bool hasUrl = hasText(m_item.url);
    const QIcon openIcon = kestrin::ui::materialIcon(QStringLiteral("open_in_new"), IconStyle::outlined,
                                                     QColor(style::kAccent), 16);
    // Opening wins over the link check: the button is disabled meanwhile, which keeps a second
    // click from starting another download. Afterwards it is enabled again only with a link.
    if (m_opening) {
        m_open->setText(QStringLiteral("正在打开"));
        m_open->setIcon(QIcon());
        m_open->setEnabled(false);
        m_ring->show();
    } else {
        m_open->setText(hasUrl ? QStringLiteral("打开") : QStringLiteral("不可用"));
        m_open->setIcon(openIcon);
        m_open->setEnabled(hasUrl);
        m_ring->hide();
    }
}

void ApprovalAttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(style::kCardBorder), 1));
    painter.setBrush(QColor(style::kSoftFill));
    // A 1 px pen is centred on its path, so the rectangle is moved in by half a pixel: on a 200 px
    // wide tile it runs from 0.5 to 199.5 and the border fills whole pixels inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace kestrin::approval
