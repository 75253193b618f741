/*
 * Draws the category strip as a row of custom-painted chips. The strip's setState is the single
 * entry for data: it creates the chips when needed, then hands each its selection, badge and
 * attention flag, from which the chip derives its colours when painting. A click only emits the
 * index; the highlight moves when the owner calls setState again.
 */
#include "app/message_centre/views/contacts_sub_tab_strip.h"

#include "app/message_centre/views/row_painting.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kestrin::message_centre {

ContactsSubTabChip::ContactsSubTabChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(34);
    // Expanding lets the chips share the strip's width between them, while the height stays that
    // of the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ContactsSubTabChip::setState(bool selected, const QString &badge, bool attention)
{
    m_selected = selected;
    m_badge = badge;
    m_attention = attention;
    update();
}

QColor ContactsSubTabChip::backgroundColour() const
{
    if (m_selected)
        return m_attention ? QColor(0xFF, 0xF6, 0xF5) : QColor(Qt::white);
    return m_attention ? QColor(0xFF, 0xFB, 0xFA) : QColor(Qt::transparent);
}

QColor ContactsSubTabChip::borderColour() const
{
    // A waiting but unselected chip is tinted without an outline; paintEvent turns the invalid
    // colour into no pen.
    return m_selected && m_attention ? QColor(0xFF, 0xD9, 0xD4) : QColor();
}

QColor ContactsSubTabChip::textColour() const
{
    if (m_selected)
        return m_attention ? QColor(0xC0, 0x39, 0x2B) : QColor(0x1F, 0x4B, 0x8F);
    return m_attention ? QColor(0x9E, 0x5B, 0x52) : QColor(0x66, 0x70, 0x85);
}

void ContactsSubTabChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The larger cut at the bottom leaves room for the shadow, which lies 2 px lower. In a 34 px
    // chip the box spans 1 to 31 and the shadow 3 to 33.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    if (m_selected) {
        // A soft shadow under the selected chip.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x10, 0x18, 0x28, 18));
        painter.drawRoundedRect(box.translated(0, 2), 10, 10);
    }
    painter.setPen(borderColour().isValid() ? QPen(borderColour(), 1) : Qt::NoPen);
    painter.setBrush(backgroundColour());
    painter.drawRoundedRect(box, 10, 10);
    const QFont labelFont = rowFont(font(), 13, m_selected ? QFont::Bold : QFont::Medium);
    const QFont badgeFont = rowFont(font(), 10, QFont::Bold);
    // The pill is 18 px high and at least as wide, so a single digit sits in a circle: 7 px of
    // text gives 18, 14 px gives 24.
    const qreal badgeWidth = m_badge.isEmpty() ? 0 : std::max<qreal>(18, QFontMetricsF(badgeFont).horizontalAdvance(m_badge) + 10);
    const qreal labelRoom = box.width() - 16 - (badgeWidth > 0 ? badgeWidth + 6 : 0);
    const qreal labelWidth = std::min(labelRoom, QFontMetricsF(labelFont).horizontalAdvance(text()));
    // Label, 6 px gap and badge are centred as one group. In a 120 px chip the box is 118 wide; an
    // 18 px badge leaves 78 for the label, and a 52 px label starts at 1 + (118 - 52 - 24) / 2 =
    // 22, with the pill at 80.
    const qreal start = box.left() + (box.width() - labelWidth - (badgeWidth > 0 ? badgeWidth + 6 : 0)) / 2;
    drawElidedText(painter, QRectF(start, box.top(), labelWidth + 1, box.height()), text(), labelFont, textColour());
    if (badgeWidth > 0) {
        const QRectF pill(start + labelWidth + 6, box.center().y() - 9, badgeWidth, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE5, 0x39, 0x35));
        painter.drawRoundedRect(pill, 9, 9);
        drawElidedText(painter, pill, m_badge, badgeFont, Qt::white, Qt::AlignCenter);
    }
}

ContactsSubTabStrip::ContactsSubTabStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contacts-sub-tab-strip"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#contacts-sub-tab-strip { background: #EEF2F7; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(4);
}

void ContactsSubTabStrip::setState(int selectedIndex, int pendingCount, bool personalSpace)
{
    // m_personal starts as false, so without m_built a first call for an enterprise space would
    // create no chips. Later calls rebuild only when the kind of space changes.
    if (!m_built || personalSpace != m_personal) {
        qDeleteAll(m_chips);
        // The pointers dangle after the deletion, so the list is emptied before new chips are
        // added.
        m_chips.clear();
        m_personal = personalSpace;
        m_built = true;
        const QStringList labels = personalSpace ? QStringList{QStringLiteral("我的好友"), QStringLiteral("好友申请")}
                                                 : QStringList{QStringLiteral("企业通讯录"), QStringLiteral("我的好友"),
                                                               QStringLiteral("好友申请")};
        for (int i = 0; i < labels.size(); ++i) {
            auto *chip = new ContactsSubTabChip(labels[i], this);
            chip->setObjectName(QStringLiteral("contacts-sub-tab-") + QString::number(i));
            connect(chip, &QAbstractButton::clicked, this, [this, i] { Q_EMIT selected(i); });
            layout()->addWidget(chip);
            m_chips.append(chip);
        }
    }
    for (int i = 0; i < m_chips.size(); ++i) {
        // Requests are last in both label lists. A pending count of 3 gives that chip the badge
        // "3" and the attention colours; 0 gives neither.
        const bool requests = i == m_chips.size() - 1;
        const bool attention = requests && pendingCount >= 1;
        m_chips[i]->setState(i == selectedIndex, attention ? QString::number(pendingCount) : QString(), attention);
    }
}

}  // namespace kestrin::message_centre
