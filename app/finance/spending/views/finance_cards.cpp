/*
 * Builds two cards: one that can be tapped by mouse or keyboard and carries a count badge, and one
 * that frames a body under a titled header. The badge lives outside the layout, so its place is
 * computed in the constructor, and setBadgeCount renews its size and stacking whenever it shows a
 * text.
 */
#include "app/finance/spending/views/finance_cards.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kestrin::finance {

// 99 shows as "99" and 100 as "99+"; none, 0 and a negative count give no text, which
// setBadgeCount takes as a sign to hide the badge.
std::optional<QString> financeBadgeText(std::optional<int> count)
{
    if (!count || *count <= 0)
        return std::nullopt;
    return *count > 99 ? QStringLiteral("99+") : QString::number(*count);
}

FinanceActionCard::FinanceActionCard(const FinanceActionCardLook &look, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-finance-action-") + look.title);
    setAccessibleName(look.title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Qt style sheets write a namespaced class with "--" for "::", so renaming the class or a
    // namespace silently drops this style. Naming the class also keeps the border off the labels
    // inside.
    setStyleSheet(QStringLiteral("kestrin--finance--FinanceActionCard{background:white;border:1px solid #E6EAF2;border-radius:12px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(look.iconBackground.name()));
    icon->setPixmap(ui::materialPixmap(look.icon, ui::IconStyle::outlined, look.iconColour, 22));
    row->addWidget(icon);
    // The badge overlaps the icon square's top-right corner.
    m_badge = new QLabel(icon->parentWidget());
    m_badge->setObjectName(QStringLiteral("desktop-finance-action-badge"));
    m_badge->setStyleSheet(QStringLiteral("background:#E53935;color:white;font-weight:700;font-size:11px;"
                                          "border:2px solid white;border-radius:10px;padding:0 5px;"));
    m_badge->setAlignment(Qt::AlignCenter);
    // 14 is the row's left margin and 44 the icon's width; taking 14 back puts the badge's left
    // edge at x = 44, inside the icon's right edge at 58.
    m_badge->move(14 + 44 - 14, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *title = ui::plainTextLabel(look.title, this);
    title->setStyleSheet(QStringLiteral("font-weight:700;color:#1D2939;"));
    QLabel *subtitle = ui::plainTextLabel(look.subtitle, this);
    subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 20));
    row->addWidget(chevron);
    setBadgeCount(look.badgeCount);
}

void FinanceActionCard::setBadgeCount(std::optional<int> count)
{
    const std::optional<QString> text = financeBadgeText(count);
    m_badge->setVisible(text.has_value());
    if (text) {
        m_badge->setText(*text);
        // No layout sizes the badge, so going from "7" to "99+" needs this to avoid cut text.
        m_badge->adjustSize();
        m_badge->raise();
    }
}

void FinanceActionCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go of the button outside the card cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

void FinanceActionCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        // Returning before the base class keeps the key event accepted; the base handling would
        // let it go on to the parent widget.
        return;
    }
    QFrame::keyPressEvent(event);
}

FinanceSectionCard::FinanceSectionCard(const QString &title, QWidget *body, QWidget *trailing, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-finance-section-") + title);
    setStyleSheet(QStringLiteral("kestrin--finance--FinanceSectionCard{background:white;border:1px solid #E6EAF2;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("desktop-finance-section-header"));
    header->setStyleSheet(QStringLiteral("#desktop-finance-section-header{border-bottom:1px solid #E6EAF2;}"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    QLabel *titleLabel = ui::plainTextLabel(title, header);
    titleLabel->setStyleSheet(QStringLiteral("font-weight:700;color:#1D2939;"));
    headerRow->addWidget(titleLabel, 1);
    if (trailing)
        headerRow->addWidget(trailing);
    column->addWidget(header);
    auto *bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(16, 16, 16, 16);
    // body gets its new parent when bodyBox joins column on the next line; from then on the card
    // owns it.
    bodyBox->addWidget(body);
    column->addLayout(bodyBox);
}

}  // namespace kestrin::finance
