/*
 * Frames one report page with a slim bar that carries a back button, the title and a note. The
 * kind chooses both title and report page; the constructor then wraps the bar and the page in a
 * FinanceInsightScope that fills the widget. Going back is left to the enclosing page stack, which
 * is looked up at the click.
 */
#include "app/finance/reports/views/finance_insight_page.h"

#include "app/finance/reports/report_style.h"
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

// The workbench also uses these titles for its overview cards, which build their object names from
// them, so rewording a title renames a card too.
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

// Creates the report page without a parent; the layout it is added to gives it one. The store and
// the scope key are moved in, and just one branch runs, so each is handed over once.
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
    // An unknown kind gets an empty widget, so the caller has something to put in its layout.
    return new QWidget;
}

}  // namespace

// Builds the shell from the inside out and wraps it last. The kind is kept for kind() alone;
// changing it later would not swap the page, so another kind needs another FinanceInsightPage.
FinanceInsightPage::FinanceInsightPage(FinanceInsightPageKind kind, std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("desktop-finance-insight-page"));
    // Starts without a parent, because it is handed to the insight scope at the end.
    auto *shell = new QFrame;
    shell->setObjectName(QStringLiteral("desktop-finance-insight-shell"));
    shell->setStyleSheet(QStringLiteral("#%1{%2}").arg(shell->objectName(), style::fillCss(style::kShellBackground)));
    auto *column = new QVBoxLayout(shell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *subheader = new QFrame(shell);
    subheader->setObjectName(QStringLiteral("desktop-finance-insight-subheader"));
    subheader->setFixedHeight(52);
    subheader->setStyleSheet(QStringLiteral("#%1{%2border-bottom:1px solid %3;}")
                                 .arg(subheader->objectName(), style::fillCss(style::kWhite), style::css(style::kTableBorder)));
    auto *row = new QHBoxLayout(subheader);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(12);
    auto *back = new QPushButton(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, style::kSlate, 16),
                                 QStringLiteral("返回分析工作台"), subheader);
    back->setObjectName(QStringLiteral("desktop-finance-insight-back"));
    back->setFlat(true);
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;padding:4px 6px;}").arg(style::css(style::kSlate)));
    QPointer<FinanceInsightPage> self = this;
    connect(back, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        // The search runs at the click and not in the constructor, since the workbench creates the
        // page without a parent and pushes it on the stack afterwards.
        for (QWidget *at = self->parentWidget(); at; at = at->parentWidget()) {
            if (auto *stack = qobject_cast<ui::PageStack *>(at)) {
                stack->pop(self);
                // Ends the walk at the nearest stack, so an outer stack is not popped as well, and
                // avoids reading the parent chain again after the page has been taken off.
                return;
            }
        }
    });
    row->addWidget(back);
    QLabel *title = ui::plainTextLabel(insightPageTitle(kind), subheader);
    title->setObjectName(QStringLiteral("desktop-finance-insight-title"));
    title->setStyleSheet(style::textCss(15, 700, style::kInk));
    row->addWidget(title);
    QLabel *note = ui::plainTextLabel(QStringLiteral("数据口径与 PC 网页端一致"), subheader);
    note->setStyleSheet(style::textCss(11, style::kFaint));
    row->addWidget(note);
    row->addStretch(1);
    column->addWidget(subheader);
    // Last use of the store and the scope key, so both are moved. Stretch 1 gives the report page
    // all the height the fixed 52 pixel bar leaves.
    column->addWidget(reportPageOf(kind, std::move(store), std::move(scopeKey)), 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FinanceInsightScope(shell, this));
}

}  // namespace kestrin::finance::reports
