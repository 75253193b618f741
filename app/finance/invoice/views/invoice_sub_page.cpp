/*
 * Builds the page once in the constructor, a bar of at least 56 pixels over content that takes the
 * remaining height, and leaves the page by popping it off the PageStack it sits in. The key names
 * the page, its bar and its back button, and the style sheets select by those same names.
 */
#include "app/finance/invoice/views/invoice_sub_page.h"

#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

InvoiceSubPage::InvoiceSubPage(const QString &title, const QString &key, QWidget *content, QWidget *parent) : QWidget(parent)
{
    setObjectName(key);
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background on this widget; a bare rule would pass down to the
    // child widgets too. The key therefore has to be usable as a style sheet id.
    setStyleSheet(QStringLiteral("#%1{background:#F5F7FB;}").arg(key));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(key + QStringLiteral("-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#%1-bar{background:white;border-bottom:1px solid #DDE4ED;}").arg(key));
    bar->setMinimumHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 20, 8);
    auto *back = new QPushButton(QStringLiteral("返回"), bar);
    back->setObjectName(key + QStringLiteral("-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 18));
    ui::setButtonKind(back, ui::ButtonKind::text);
    // The lambda drops the checked flag of clicked(bool), which would otherwise convert to a
    // QVariant and become the page's result.
    connect(back, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(back);
    QLabel *heading = ui::plainTextLabel(title, bar);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"));
    row->addWidget(heading, 1);
    column->addWidget(bar);
    // The page owns the content from here on and deletes it with itself.
    content->setParent(this);
    column->addWidget(content, 1);
}

void InvoiceSubPage::close(const QVariant &result)
{
    // Outside a stack the call does nothing, and the page stays.
    if (auto *stack = ui::PageStack::of(this))
        stack->pop(this, result);
}

}  // namespace kestrin::finance
