/*
 * Builds the financial statements page from one FinancialStatementsState: free functions read the
 * state, return a finished widget for one section, and wire its controls back to the state through
 * small callbacks. The page constructor creates the state first, then the keyword field, and last
 * a scaffold with a builder that stacks the sections from top to bottom. Data therefore runs from
 * the state into throwaway widgets, while user input runs back through setters and load or query
 * calls. The keyword field is the exception: the page keeps it and lends it to the current content
 * during a build.
 */
#include "app/finance/reports/financial_statements_state.h"
#include "app/finance/reports/report_style.h"
#include "app/finance/reports/statement_rules.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/finance/reports/views/report_charts.h"
#include "app/finance/reports/views/report_page_scaffold.h"
#include "app/finance/reports/views/report_pages.h"
#include "app/finance/reports/views/report_tables.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance::reports {

namespace {

using backend::jsonAt;

// Caps the rows drawn, not the count reported: with 25 loaded parties the card lists 10 while its
// subtitle still says 25.
constexpr int kPartyRowsShown = 10;

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The dropdown and the card subtitle both read it, which keeps their wording in step.
const QList<FinanceSelectOption> &partyTypeOptions()
{
    static const QList<FinanceSelectOption> options{{QStringLiteral("全部"), QStringLiteral("all")},
                                                    {QStringLiteral("应收"), QStringLiteral("receivable")},
                                                    {QStringLiteral("应付"), QStringLiteral("payable")}};
    return options;
}

// Maps a stored value back to its label, so "payable" gives 应付. An unknown value reads as 全部 here,
// whereas reportDropdown leaves its box without a selection for the same value.
QString partyTypeLabel(const QString &partyType)
{
    for (const FinanceSelectOption &option : partyTypeOptions()) {
        if (option.value == partyType)
            return option.label;
    }
    return QStringLiteral("全部");
}

// Organisation and update time become chips just when the dashboard has text for them, so a
// dashboard not yet filled gives a header without blank chips. The header card and filter bar are
// created without a parent and are adopted by the FinanceHeaderBar layout.
QWidget *statementsHeader(FinancialStatementsState *state, QWidget *parent)
{
    const Json &dashboard = state->dashboard();
    QStringList chips;
    if (const QString org = trimmedOr(jsonAt(dashboard, "orgName"), QString()); !org.isEmpty())
        chips.append(org);
    if (const QString updated = trimmedOr(jsonAt(dashboard, "lastUpdatedAt"), QString()); !updated.isEmpty())
        chips.append(QStringLiteral("更新 ") + updated);
    // The callbacks below are stored in widgets, so they hold a QPointer: it turns null once the
    // state is destroyed, and a late change is then ignored instead of reaching a dead object.
    QPointer<FinancialStatementsState> guard = state;
    // The closing 1 of both items is the flex that reportFilterBar passes on as layout stretch, so
    // the two pickers share the bar equally.
    const QList<ReportFilterItem> filters{
        {QStringLiteral("统计周期"), state->periodType(),
         {{QStringLiteral("本月"), QStringLiteral("MONTH")}, {QStringLiteral("上月"), QStringLiteral("LAST_MONTH")},
          {QStringLiteral("本季度"), QStringLiteral("QUARTER")}, {QStringLiteral("本年"), QStringLiteral("YEAR")}},
         [guard](const QString &v) { if (guard) guard->setPeriodType(v); }, 1},
        {QStringLiteral("对比口径"), state->comparisonType(),
         {{QStringLiteral("较上期"), QStringLiteral("MOM")}, {QStringLiteral("较去年同期"), QStringLiteral("YOY")}},
         [guard](const QString &v) { if (guard) guard->setComparisonType(v); }, 1}};
    return new FinanceHeaderBar(reportHeaderCard(QStringLiteral("财务报表"),
                                                 trimmedOr(jsonAt(dashboard, "periodLabel"), QStringLiteral("聚焦账面余额、三表摘要、趋势变化与明细下钻")),
                                                 style::kStatementsAccent, chips),
                                reportFilterBar(filters), parent);
}

QWidget *summaryCards(const Json &cards, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("desktop-statements-summary-cards"));
    // Four to a row, 10 apart: a grid whose minimum width lets exactly four fit.
    auto *grid = new FinanceCardGridLayout(0, 4, row, 10);
    // Marks the leading card as highlighted, which makes financeSummaryCard draw its value at 20
    // instead of 17. The order of the incoming cards therefore decides which figure stands out.
    bool first = true;
    for (const Json &card : cards) {
        // The braces fill FinanceSummary by position and nearly all the values are text, so two
        // swapped entries would still compile and just show up in the wrong place.
        grid->addWidget(financeSummaryCard({trimmedOr(jsonAt(card, "key"), QString()), trimmedOr(jsonAt(card, "label"), QStringLiteral("-")),
                                            formatAmountText(jsonAt(card, "value")), trimmedOr(jsonAt(card, "comparisonLabel"), QString()),
                                            formatRateText(jsonAt(card, "comparisonRate")), trimmedOr(jsonAt(card, "comparisonDirection"), QString()),
                                            first}));
        first = false;
    }
    return row;
}

// Flattens the groups of a section into one column of label and amount rows. The widget has no
// parent when it is returned; the FinanceCard that receives it takes it over through its layout.
QWidget *statementGroupRows(const StatementSection &section)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype g = 0; g < section.groups.size(); ++g) {
        for (const Json &metric : section.groups[g].metrics)
            column->addWidget(financeMetricRow(trimmedOr(jsonAt(metric, "label"), QStringLiteral("-")), formatAmountText(jsonAt(metric, "value")), content));
        // The gap separates groups and is left out after the last one: three groups give two gaps
        // of 14.
        if (g + 1 < section.groups.size())
            column->addSpacing(14);
    }
    return content;
}

// Puts the tab chips above a card with the rows of the current detail type. Tapping a chip just
// asks the state to load that type; the selected look is worked out again when the section is next
// built.
QWidget *detailSection(FinancialStatementsState *state, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPointer<FinancialStatementsState> guard = state;
    const Json tabs = listOfMaps(jsonAt(state->dashboard(), "detailTabs"));
    if (!tabs.empty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        for (const Json &tab : tabs) {
            // A tab without a key loads "asset", but the selected test further down falls back to
            // an empty string, so such a tab is not highlighted merely because "asset" is current.
            const QString key = trimmedOr(jsonAt(tab, "key"), QStringLiteral("asset"));
            auto *chip = new ReportFilterChip(trimmedOr(jsonAt(tab, "label"), QStringLiteral("-")) + QStringLiteral(" · ") + formatAmountText(jsonAt(tab, "totalAmount")),
                                              trimmedOr(jsonAt(tab, "key"), QString()) == state->detailType(),
                                              [guard, key] { if (guard) guard->loadDetails(key); }, section);
            chip->setObjectName(QStringLiteral("desktop-statements-tab-") + key);
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    const Json &rows = state->detailRows();
    QPointer<QWidget> context = section;
    const QString detailType = state->detailType();
    // An empty list gets a note in place of a table. The row callback checks both pointers because
    // the section may be gone while the state lives on, or the reverse, and it asks for the detail
    // type at click time.
    QWidget *content = rows.empty() ? financeNoteText(QStringLiteral("当前筛选下暂无财务明细。"))
                                    : statementDetailTable(rows, [context, guard](const Json &row) {
                                          if (context && guard)
                                              showStatementDetailDialog(context, row, guard->detailType());
                                      });
    auto *card = new FinanceCard(QStringLiteral("明细列表"),
                                 rows.empty() ? QStringLiteral("当前类型暂无数据") : QStringLiteral("共展示 %1 条").arg(rows.size()), content, section);
    card->setObjectName(QStringLiteral("desktop-statements-detail-card"));
    column->addWidget(card);
    return section;
}

// Builds the query card around a keyword field it does not own. Adding the controls layout to the
// column moves that field into this content, so the caller has to take it back before the content
// is destroyed.
QWidget *partySection(FinancialStatementsState *state, QLineEdit *keyword, QWidget *parent)
{
    QPointer<FinancialStatementsState> guard = state;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *controls = new QHBoxLayout;
    QComboBox *type = reportDropdown(state->partyType(), partyTypeOptions(), [guard](const QString &v) { if (guard) guard->setPartyType(v); }, content);
    type->setObjectName(QStringLiteral("desktop-statements-party-type"));
    type->setFixedWidth(92);
    controls->addWidget(type);
    controls->addWidget(keyword, 1);
    auto *query = new QPushButton(QStringLiteral("查询"), content);
    query->setObjectName(QStringLiteral("desktop-statements-party-query"));
    query->setFixedHeight(40);
    // Must run while the button still has its label: the width measured here keeps the button from
    // shrinking when the spinner branch clears the text.
    query->setMinimumWidth(query->sizeHint().width());
    query->setEnabled(!state->partiesLoading());
    if (state->partiesLoading()) {
        // A small spinner stands in for the label while the query runs.
        query->setText(QString());
        // With the text cleared, a screen reader would have nothing to announce, so the busy state
        // is given as the accessible name.
        query->setAccessibleName(QStringLiteral("查询中"));
        auto *spinnerRow = new QHBoxLayout(query);
        spinnerRow->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new ui::ProgressRing(16, query);
        spinner->setObjectName(QStringLiteral("desktop-statements-party-query-busy"));
        spinnerRow->addWidget(spinner, 0, Qt::AlignCenter);
    }
    QObject::connect(query, &QPushButton::clicked, content, [guard] { if (guard) guard->queryParties(); });
    controls->addWidget(query);
    column->addLayout(controls);
    const Json &parties = state->parties();
    // Three outcomes are kept apart: no query made yet shows a grey hint, a query with results
    // shows rows, and a query without results shows a red note. Testing for an empty list alone
    // would report "no data" before anyone had searched.
    if (!state->partyQueried()) {
        QLabel *hint = ui::plainTextLabel(QStringLiteral("输入单位名称或个人姓名后，点击查询查看往来余额。"), content);
        hint->setObjectName(QStringLiteral("desktop-statements-party-hint"));
        hint->setStyleSheet(style::textCss(12, style::kLightGrey));
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
    } else if (!parties.empty()) {
        int shown = 0;
        for (const Json &party : parties) {
            // The comparison uses the value before the increment, so rows 0 to 9 are added and the
            // eleventh party ends the loop.
            if (shown++ == kPartyRowsShown)
                break;
            column->addWidget(financeListRow(trimmedOr(jsonAt(party, "name"), QStringLiteral("-")), partyBalanceSummary(party),
                                             formatAmountText(jsonAt(party, "netPosition")), {}, {}, content));
        }
    } else {
        QLabel *none = ui::plainTextLabel(QStringLiteral("查询结果：当前条件下暂无往来数据。"), content);
        none->setObjectName(QStringLiteral("desktop-statements-party-empty"));
        none->setStyleSheet(style::textCss(12, style::kRed));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    const QString subtitle = state->partyQueried()
                                 ? QStringLiteral("筛选：%1  ·  已加载 %2 条").arg(partyTypeLabel(state->partyType())).arg(parties.size())
                                 : QStringLiteral("输入单位名称或个人姓名后点击查询");
    auto *card = new FinanceCard(QStringLiteral("单位 / 个人往来查询"), subtitle, content, parent);
    card->setObjectName(QStringLiteral("desktop-statements-party-card"));
    return card;
}

}  // namespace

FinancialStatementsPage::FinancialStatementsPage(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent) : QWidget(parent)
{
    // Parented to the page, so the state is destroyed along with it. The connections and the
    // builder below use this pointer.
    m_state = new FinancialStatementsState(std::move(store), std::move(scopeKey), this);
    // The keyword field outlives the rebuilt content so typing keeps its focus and cursor.
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("desktop-statements-party-keyword"));
    m_keyword->setPlaceholderText(QStringLiteral("输入单位名称或个人姓名"));
    m_keyword->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, style::kLightGrey, 16), QLineEdit::LeadingPosition);
    // The field has no place in a layout yet and would otherwise appear at the page's top left
    // corner. This explicit hide is also why the builder has to call show().
    m_keyword->hide();
    FinancialStatementsState *state = m_state;
    connect(m_keyword, &QLineEdit::textChanged, state, &FinancialStatementsState::setKeyword);
    connect(m_keyword, &QLineEdit::returnPressed, state, [state] { state->queryParties(); });
    connect(m_state, &FinancialStatementsState::partyQueryFailed, this, [this](const QString &text) { ui::showSnackFailure(this, text); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QLineEdit *keyword = m_keyword;
    // The builder fills the list from whatever the state holds at that moment. It keeps no section
    // widgets between runs, so a new section needs no update path of its own, just a line here in
    // the wanted position.
    column->addWidget(new ReportPageScaffold(QStringLiteral("desktop-financial-statements-page"), m_state, [this, state, keyword](QVBoxLayout *list, QWidget *content) {
        // Read before the field changes parent, because reparenting hides a widget and takes its
        // keyboard focus away.
        const bool hadFocus = keyword->hasFocus();
        keyword->setParent(this);  // out of the content about to go
        list->addWidget(statementsHeader(state, content));
        // An error adds a banner but does not end the build, so the sections below still show what
        // the state holds.
        if (state->errorText())
            list->addWidget(financeErrorBanner(*state->errorText(), content));
        const Json cards = orderedSummaryCards(state->dashboard());
        if (!cards.empty()) {
            list->addWidget(financeSectionHeading(QStringLiteral("账面总览"), content));
            list->addWidget(summaryCards(cards, content));
        }
        const QList<StatementSection> sections = statementSections(state->dashboard());
        // Heading and grid are skipped together, so no heading stands over nothing. The trend,
        // detail and query sections further down are added in every case.
        if (!sections.isEmpty()) {
            QList<QWidget *> sectionCards;
            for (const StatementSection &section : sections)
                sectionCards.append(new FinanceCard(section.title, section.subtitle, statementGroupRows(section)));
            list->addWidget(financeSectionHeading(QStringLiteral("三类报表摘要"), content));
            list->addWidget(financeCardGrid(sectionCards, 260, 3, QStringLiteral("desktop-statements-summary-grid"), content));
        }
        list->addWidget(financeSectionHeading(QStringLiteral("月度趋势"), content));
        const Json bundle = backend::asStringKeyedMap(jsonAt(state->dashboard(), "trendBundle"));
        // Series keys and labels are matched by position, for example "income" with 收入 and
        // "profit" with 净利, so both lists must keep the same order and length.
        list->addWidget(financeCardGrid({financeTrendCard(QStringLiteral("收入 / 成本 / 净利润"), jsonAt(bundle, "profitTrend"), {"income", "cost", "profit"}, {"收入", "成本", "净利"}),
                                         financeTrendCard(QStringLiteral("现金流与期末余额"), jsonAt(bundle, "cashTrend"), {"inflow", "outflow", "endingBalance"}, {"流入", "流出", "余额"}),
                                         financeTrendCard(QStringLiteral("应收与应付余额"), jsonAt(bundle, "balanceTrend"), {"receivable", "payable"}, {"应收", "应付"})},
                                        330, 2, QStringLiteral("desktop-statements-trend-grid"), content));
        list->addWidget(financeSectionHeading(QStringLiteral("财务明细"), content));
        list->addWidget(detailSection(state, content));
        list->addWidget(financeSectionHeading(QStringLiteral("往来查询"), content));
        list->addWidget(partySection(state, keyword, content));
        // Has to follow partySection, which has just moved the hidden field into the new content.
        // Focus is given back after that, and only if the field had it before, so a rebuild does
        // not pull the cursor away from another control.
        keyword->show();
        if (hadFocus)
            keyword->setFocus();
    }));
}

}  // namespace kestrin::finance::reports
