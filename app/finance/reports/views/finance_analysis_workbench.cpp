/*
 * Shows the finance overview: a header with refresh, three entry tiles, an error slot and three
 * overview cards. The constructor builds all fixed widgets once and then creates the
 * FinanceOverviewState, whose changed signal drives showState() to refill the variable parts.
 * Refresh button and pull gesture both end in the state's reload(). Tiles and cards share one way
 * out, openInsightPage(), which pushes a new report page on the nearest enclosing page stack.
 */
#include "app/finance/reports/views/finance_analysis_workbench.h"

#include "app/finance/reports/finance_overview_state.h"
#include "app/finance/reports/report_style.h"
#include "app/finance/reports/views/finance_insight_page.h"
#include "app/finance/reports/views/finance_overview_views.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance::reports {

namespace {

// Gives the overview cards the same accents as the entry tiles above them; the tiles name their
// colours directly, so a change has to be made in both places.
QColor kindAccent(FinanceInsightPageKind kind)
{
    switch (kind) {
    case FinanceInsightPageKind::analysis:
        return style::kAnalysisAccent;
    case FinanceInsightPageKind::statements:
        return style::kStatementsAccent;
    case FinanceInsightPageKind::budget:
        return style::kBudgetAccent;
    }
    // Reached just for a value outside the enumerators, so that the function returns a colour on
    // all paths.
    return style::kAnalysisAccent;
}

// Walks up the parent chain, starting above the widget itself, and returns the first page stack
// found. A null widget or a chain without a stack gives null, which the caller has to handle.
ui::PageStack *nearestPageStack(QWidget *widget)
{
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto *stack = qobject_cast<ui::PageStack *>(at))
            return stack;
    }
    return nullptr;
}

}  // namespace

// The store is first copied into m_store for the report pages opened later; the parameter is then
// moved into the state further down, so it must not be used after that point.
FinanceAnalysisWorkbench::FinanceAnalysisWorkbench(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-analysis-workbench"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(reportLabel(QStringLiteral("财务分析工作台"), style::textCss(18, 800, style::kDark), content));
    titles->addWidget(reportLabel(QStringLiteral("从经营结论、三表结果和预算执行三个角度查看企业财务状况。"),
                              style::textCss(12, style::kGrey), content));
    header->addLayout(titles);
    m_spinner = new ui::ProgressRing(16, content);
    m_spinner->setObjectName(QStringLiteral("desktop-analysis-loading"));
    header->addWidget(m_spinner);
    header->addStretch(1);
    m_refresh = new QPushButton(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, style::kNeutral, 16),
                                QStringLiteral("刷新"), content);
    m_refresh->setObjectName(QStringLiteral("desktop-analysis-refresh"));
    header->addWidget(m_refresh);
    column->addLayout(header);

    QPointer<FinanceAnalysisWorkbench> self = this;
    // Turns a kind into a callback without arguments, as the tiles and cards expect. The QPointer
    // becomes null when the workbench is destroyed, so a callback that outlives it does nothing.
    const auto opener = [self](FinanceInsightPageKind kind) {
        return [self, kind] {
            if (self)
                self->openInsightPage(kind);
        };
    };
    const QList<QPair<FinanceEntryTileLook, FinanceInsightPageKind>> tiles{
        {{QStringLiteral("bar_chart"), QStringLiteral("财务分析"), QStringLiteral("盈利、现金、费用、往来与风险预警"), style::kAnalysisAccent,
          QStringLiteral("desktop-analysis-open-analysis")},
         FinanceInsightPageKind::analysis},
        {{QStringLiteral("book"), QStringLiteral("财务报表"), QStringLiteral("三表摘要、月度趋势与财务明细"), style::kStatementsAccent,
          QStringLiteral("desktop-analysis-open-statements")},
         FinanceInsightPageKind::statements},
        {{QStringLiteral("flag"), QStringLiteral("预算执行"), QStringLiteral("预算进度、执行偏差与调整记录"), style::kBudgetAccent,
          QStringLiteral("desktop-analysis-open-budget")},
         FinanceInsightPageKind::budget},
    };
    QList<QWidget *> tileWidgets;
    for (const auto &[look, kind] : tiles)
        tileWidgets.append(new FinanceEntryTile(look, opener(kind)));
    column->addWidget(financeCardGrid(tileWidgets, 240, 3, QStringLiteral("desktop-analysis-entry-grid"), content));

    // The slot keeps its place between the tiles and the key content even while it is empty and
    // hidden, so a banner can come and go without touching the outer column.
    m_errorSlot = new QWidget(content);
    auto *errorColumn = new QVBoxLayout(m_errorSlot);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_errorSlot);

    auto *keyHeader = new QHBoxLayout;
    keyHeader->addWidget(reportLabel(QStringLiteral("重点内容"), style::textCss(15, 800, style::kDark), content), 0, Qt::AlignBottom);
    keyHeader->addWidget(reportLabel(QStringLiteral("默认按上月较上期展示；预算按本月最新版本展示。"), style::textCss(11, style::kLightGrey), content),
                         1, Qt::AlignBottom);
    column->addLayout(keyHeader);

    // showState() fills these cards by position, so this order has to match the order in which
    // overviewCards() returns its contents.
    for (const FinanceInsightPageKind kind : {FinanceInsightPageKind::analysis, FinanceInsightPageKind::statements, FinanceInsightPageKind::budget})
        m_overviewCards.append(new FinanceOverviewCard(insightPageTitle(kind), kindAccent(kind), opener(kind)));
    column->addWidget(financeCardGrid(m_overviewCards, 280, 3, QStringLiteral("desktop-analysis-overview-grid"), content));
    column->addStretch(1);
    scroll->setWidget(content);

    // Created after the widgets that showState() writes to, since a changed signal handled earlier
    // would reach pointers not yet set. As a child of the workbench, the state is destroyed with
    // it.
    m_state = new FinanceOverviewState(std::move(store), std::move(scopeKey), this);
    connect(m_state, &FinanceOverviewState::changed, this, &FinanceAnalysisWorkbench::showState);
    connect(m_refresh, &QPushButton::clicked, m_state, [state = m_state] { state->reload(); });
    auto *pull = new ui::PullToRefresh(scroll);
    connect(pull, &ui::PullToRefresh::refreshRequested, m_state, [state = m_state] {
        // The refresh button is disabled during a load, but the pull gesture is not, so it has to
        // check for itself to avoid starting a second load.
        if (!state->isLoading())
            state->reload();
    });
    // Shows the state as it stands now. Anything the state signalled while it was being
    // constructed came before the connection above and would otherwise not be seen.
    showState();
}

FinanceAnalysisWorkbench::~FinanceAnalysisWorkbench() = default;

// Brings all variable parts in line with the state and may run any number of times. Nothing is
// carried over from the previous call: the banner is rebuilt and the cards are overwritten.
void FinanceAnalysisWorkbench::showState()
{
    const bool loading = m_state->isLoading();
    m_refresh->setEnabled(!loading);
    m_spinner->setVisible(loading);
    // takeAt() removes the item from the layout but leaves the banner widget alive under the slot,
    // so both are deleted by hand. Without this, banners would pile up with each change.
    while (QLayoutItem *item = m_errorSlot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_state->errorText())
        m_errorSlot->layout()->addWidget(financeErrorBanner(*m_state->errorText(), m_errorSlot));
    m_errorSlot->setVisible(m_state->errorText().has_value());
    const QList<OverviewCardContent> cards = overviewCards(m_state->snapshot(), m_state->dashboard(), m_state->budgetSummary(),
                                                           m_state->budgetRows(), m_state->budgetVersionLabel());
    // Stops at the shorter of the two lists, so surplus contents are dropped and a card without
    // content keeps what it showed. The cast relies on the constructor putting nothing but
    // FinanceOverviewCard objects in the list.
    for (qsizetype i = 0; i < cards.size() && i < m_overviewCards.size(); ++i)
        static_cast<FinanceOverviewCard *>(m_overviewCards[i])->setContent(cards[i]);
}

// Finds the stack at call time, because the workbench may be placed in one after construction;
// without a stack the call does nothing. The page receives the scope key the state holds at that
// moment.
void FinanceAnalysisWorkbench::openInsightPage(FinanceInsightPageKind kind)
{
    ui::PageStack *stack = nearestPageStack(this);
    if (!stack)
        return;
    stack->push(new FinanceInsightPage(kind, m_store, m_state->scopeKey()));
}

}  // namespace kestrin::finance::reports
