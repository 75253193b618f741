/*
 * Shows one attachment as a row and opens its address on a left click. The constructor fixes icon,
 * texts and trailing symbol from the item, which does not change afterwards. A click passes
 * through pressable to the AttachmentLinkOpener, whose changed signal comes back to showOpening
 * and swaps the trailing icon for the progress ring while the opener is busy. Messages from the
 * opener appear as snack texts on the tile.
 */
#include "app/approval/views/compact/compact_attachment_tile.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/compact/compact_text_rules.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace cs = compact_style;
namespace ui = kestrin::ui;

CompactAttachmentTile::CompactAttachmentTile(const BusinessCardItem &item, ui::ApprovalBusinessScene scene,
                                             AttachmentLinkOpener::Launcher launcher, QWidget *parent)
    : QWidget(parent), m_item(item)
{
    setObjectName(QStringLiteral("mobile-approval-attachment-") + item.title);
    // The callback holds a guarded pointer, so a message that arrives after the tile is destroyed
    // is dropped instead of reaching a dead widget.
    QPointer<QWidget> self(this);
    m_opener = new AttachmentLinkOpener(launcher ? std::move(launcher) : AttachmentLinkOpener::desktopLauncher(),
                                        [self](const QString &text) {
                                            if (self)
                                                ui::showSnackText(self, text);
                                        },
                                        this);
    // The type comes from the extension in the title, not from the address, so the icon follows
    // the displayed name.
    const AttachmentType type = attachmentTypeOf(tileExtensionOf(item.title));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(0);
    auto *icon = new QLabel;
    icon->setFixedSize(46, 42);
    icon->setAlignment(Qt::AlignCenter);
    QColor fill = type.color;
    fill.setAlphaF(0.10);
    // HexArgb writes the alpha into the style sheet; the default colour name leaves it out and
    // would give a solid fill instead of a 10% tint.
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(fill.name(QColor::HexArgb)));
    icon->setPixmap(ui::materialPixmap(type.iconName, ui::IconStyle::outlined, type.color, 23, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(11);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    // Title and facts each on at most two lines, cut with "…".
    auto *title = new ui::ElidedLabel(ui::valueOrEmDash(item.title));
    setLabelStyle(title, 13, 600, QColor(cs::kSectionTitle));
    title->setMaximumLines(2);
    title->setObjectName(QStringLiteral("mobile-approval-attachment-title"));
    texts->addWidget(title);
    auto *subtitle = new ui::ElidedLabel(tileSubtitleLine(item, scene));
    setLabelStyle(subtitle, 11, 400, QColor(cs::kItemSubtitle));
    subtitle->setMaximumLines(2);
    subtitle->setObjectName(QStringLiteral("mobile-approval-attachment-subtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_trailing = new QLabel;
    m_trailing->setObjectName(QStringLiteral("mobile-approval-attachment-trailing"));
    // pressable reads m_opener, which has no default value, so this must come after the opener is
    // created. The result is used once for the icon and the cursor; neither is chosen again later.
    const bool linked = pressable();
    m_trailing->setPixmap(ui::materialPixmap(linked ? QStringLiteral("chevron_right") : QStringLiteral("link_off"),
                                             ui::IconStyle::outlined, QColor(cs::kAttachmentChevron), 21, devicePixelRatioF()));
    m_trailing->setProperty("iconName", linked ? QStringLiteral("chevron_right") : QStringLiteral("link_off"));
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    m_ring = new ui::ProgressRing(18);
    m_ring->hide();
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    if (linked)
        setCursor(Qt::PointingHandCursor);
    connect(m_opener, &AttachmentLinkOpener::changed, this, &CompactAttachmentTile::showOpening);
}

// A missing address and one of only spaces both count as no link. It is also false while an
// opening is in progress, so a second click during that time is ignored.
bool CompactAttachmentTile::pressable() const
{
    return !m_item.url.value_or(QString()).trimmed().isEmpty() && !(m_opener && m_opener->opening());
}

// Both widgets follow the same flag, so the ring and the trailing icon are not shown together.
void CompactAttachmentTile::showOpening()
{
    m_ring->setVisible(m_opener->opening());
    m_trailing->setVisible(!m_opener->opening());
}

void CompactAttachmentTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Acting on release lets the user cancel by dragging off the tile first. The pressable check
    // must stay ahead of the call below, because it ensures that url holds a value before it is
    // dereferenced.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !pressable())
        return;
    m_opener->openAttachmentLink(m_item.title, m_item.url->trimmed());
}

void CompactAttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(cs::kInfoBoxBorder));
    painter.setBrush(QColor(cs::kInfoBoxBackground));
    // The half pixel inset keeps the whole outline inside the tile.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace kestrin::approval
