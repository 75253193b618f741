#include "app/finance/reports/views/finance_insight_page.h"

#include "app/finance/reports/views/report_building_blocks.h"
#include "app/finance/reports/views/report_pages.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace kestrin::finance::reports {

QString insightPageTitle(FinanceInsightPageKind kind)
{
    switch (kind) {
    case FinanceInsightPageKind::analysis:
        return QStringLiteral("财务分析");
    case FinanceInsightPageKind::statements:
        return QStringLiteral("财务报表");
    case FinanceInsightPageKind::budget:
        return QStringLiteral("预算执行");
    }
    return QString();
}

namespace {

QWidget *reportPageOf(FinanceInsightPageKind kind, std::shared_ptr<backend::SessionStore> store, QString scopeKey)
{
    switch (kind) {
    case FinanceInsightPageKind::analysis:
        return new FinancialAnalysisPage(std::move(store), std::move(scopeKey));
    case FinanceInsightPageKind::statements:
        return new FinancialStatementsPage(std::move(store), std::move(scopeKey));
    case FinanceInsightPageKind::budget:
        return new BudgetExecutionPage(std::move(store), std::move(scopeKey));
    }
    return new QWidget;
}

}  // namespace

FinanceInsightPage::FinanceInsightPage(FinanceInsightPageKind kind, std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("desktop-finance-insight-page"));
    auto *shell = new QFrame;
    shell->setObjectName(QStringLiteral("desktop-finance-insight-shell"));
    shell->setStyleSheet(QStringLiteral("#desktop-finance-insight-shell{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(shell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *subheader = new QFrame(shell);
    subheader->setObjectName(QStringLiteral("desktop-finance-insight-subheader"));
    subheader->setFixedHeight(52);
    subheader->setStyleSheet(QStringLiteral("#desktop-finance-insight-subheader{background:white;border-bottom:1px solid #DDE4ED;}"));
    auto *row = new QHBoxLayout(subheader);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(12);
    auto *back = new QPushButton(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(0x5F, 0x6C, 0x7B), 16),
                                 QStringLiteral("返回分析工作台"), subheader);
    back->setObjectName(QStringLiteral("desktop-finance-insight-back"));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#5F6C7B;padding:4px 6px;}"));
    QPointer<FinanceInsightPage> self = this;
    connect(back, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        for (QWidget *at = self->parentWidget(); at; at = at->parentWidget()) {
            if (auto *stack = qobject_cast<ui::PageStack *>(at)) {
                stack->pop(self);
                return;
            }
        }
    });
    row->addWidget(back);
    QLabel *title = ui::plainTextLabel(insightPageTitle(kind), subheader);
    title->setObjectName(QStringLiteral("desktop-finance-insight-title"));
    title->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"));
    row->addWidget(title);
    QLabel *note = ui::plainTextLabel(QStringLiteral("数据口径与 PC 网页端一致"), subheader);
    note->setStyleSheet(QStringLiteral("font-size:11px;color:#8B98A9;"));
    row->addWidget(note);
    row->addStretch(1);
    column->addWidget(subheader);
    column->addWidget(reportPageOf(kind, std::move(store), std::move(scopeKey)), 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FinanceInsightScope(shell, this));
}

}  // namespace kestrin::finance::reports
