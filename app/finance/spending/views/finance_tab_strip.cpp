#include "app/finance/spending/views/finance_tab_strip.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kestrin::finance {

namespace {

const char *const kSelectedTabStyle =
    "QPushButton { color: #245493; font-weight: bold; background: #EAF2FC; border: none; border-radius: 8px;"
    " padding: 6px 16px; }";
const char *const kPlainTabStyle =
    "QPushButton { color: #5F6C7B; font-weight: normal; background: transparent; border: none;"
    " border-radius: 8px; padding: 6px 16px; }";

}  // namespace

FinanceTabStrip::FinanceTabStrip(const QStringList &labels, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-finance-navigation-strip"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#desktop-finance-navigation-strip { border-bottom: 1px solid #E6EAF2; }"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    for (int index = 0; index < labels.size(); ++index) {
        auto *button = new QPushButton(labels.at(index), this);
        button->setObjectName(QStringLiteral("desktop-finance-tab-button-") + QString::number(index));
        button->setMinimumWidth(kButtonMinWidth);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, index] { Q_EMIT tabClicked(index); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch(1);
    setSelected(0);
}

void FinanceTabStrip::setSelected(int index)
{
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setStyleSheet(QLatin1String(i == index ? kSelectedTabStyle : kPlainTabStyle));
}

}  // namespace kestrin::finance
