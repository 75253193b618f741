#include "app/business/sales/sales_view_parts.h"

#include "app/ui/icons/material_icons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

HintCaption::HintCaption(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
}

QPushButton *salesHeaderButton(const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#344054"), 20));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFixedSize(36, 36);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

CompactSectionCard::CompactSectionCard(const QString &title, QWidget *child, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compact-section-card"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#compact-section-card{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *heading = new QLabel(this);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    heading->setStyleSheet(QStringLiteral("font-weight:700;color:#0F172A;"));
    column->addWidget(heading);
    column->addWidget(child);
}

MilestoneStatTile::MilestoneStatTile(const QString &caption, const QString &value, const QColor &colour, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("milestone-stat-tile"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#milestone-stat-tile{background:#F8FAFC;border:1px solid #E5EAF1;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setStyleSheet(QStringLiteral("color:#667085;font-size:11px;"));
    m_value = new QLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setText(value);
    m_value->setStyleSheet(QStringLiteral("color:%1;font-size:16px;font-weight:800;").arg(colour.name()));
    column->addWidget(label);
    column->addWidget(m_value);
}

}  // namespace kestrin::business
