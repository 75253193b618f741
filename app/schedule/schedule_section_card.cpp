/*
 * Builds a titled card once in its constructor and paints its frame by hand. The heading line
 * holds the title and the add button, and the caller's widgets follow below it in one column. A
 * click on the button runs the callback given at construction, and paintEvent draws the white
 * rounded background beneath the child widgets.
 */
#include "app/schedule/schedule_section_card.h"

#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

ScheduleSectionCard::ScheduleSectionCard(const QString &title, const QString &buttonLabel, std::function<void()> onAdd,
                                         const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("schedule-section-card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 16);
    column->setSpacing(10);
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(8);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("schedule-section-title"));
    // Plain text keeps a title with angle brackets from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(15);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: #1F2937;"));
    // The stretch of 1 gives the title the spare width, which pushes the button to the right edge.
    firstLine->addWidget(heading, 1);
    m_add = new QPushButton(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor(0x24, 0x54, 0x93), 18),
                            buttonLabel, this);
    m_add->setObjectName(QStringLiteral("schedule-section-add"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { color: #245493; background: transparent; border: none; "
                                        "padding: 6px 8px; font-weight: 600; }"
                                        "QPushButton:hover { background: #EEF3FA; border-radius: 8px; }"));
    // The callback moves into the connection and lives as long as it does. It may be empty, and
    // calling an empty std::function throws, hence the test.
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    firstLine->addWidget(m_add);
    column->addLayout(firstLine);
    // Adding a child to the installed layout also makes this card its parent, so the children are
    // deleted with the card.
    for (QWidget *child : children)
        column->addWidget(child);
}

void ScheduleSectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the border whole: a
    // 200-wide card is outlined from 0.5 to 199.5.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, Qt::white);
    painter.setPen(QPen(QColor(0xE3, 0xE8, 0xEF), 1));
    painter.drawPath(card);
}

}  // namespace kestrin::schedule
