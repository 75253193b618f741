/*
 * Turns the financial analysis snapshot into one long page of cards, charts and tables. The page
 * widget owns the state and hands a builder to the ReportPageScaffold; the builder reads the
 * snapshot and appends the sections to the given list from top to bottom. Most sections follow one
 * pattern, a chart beside figures and notes, which analysisSection() and trendChartOf() provide.
 * Optional sections are left out when their data is empty, and missing texts fall back to a dash
 * or a default. The filters write to the state and do not touch the widgets.
 */
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/reports/analysis_rules.h"
#include "app/finance/reports/financial_analysis_state.h"
#include "app/finance/reports/report_style.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/finance/reports/views/report_charts.h"
#include "app/finance/reports/views/report_page_scaffold.h"
#include "app/finance/reports/views/report_pages.h"
#include "app/finance/reports/views/report_tables.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/wrapping_row_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace kestrin::finance::reports {

namespace {

using backend::jsonAt;
using backend::readJsonDouble;

// Describes one chart series by the field it reads from each trend point. The key is a bare
// pointer, so it has to outlive the struct; the callers use string literals.
struct TrendSeriesSource
{
    QString name;
    const char *key;
    QColor colour;
    ui::FinanceSeriesRender render = ui::FinanceSeriesRender::line;
    // Factor applied to each value before plotting, for instance 100 to draw a ratio as a
    // percentage.
    double scale = 1;
};

// Turns rows into columns: the trend is a list of points with several fields, while the chart
// wants one list of values per series. Each series gets one value per point, in the order of the
// points.
QWidget *trendChartOf(const Json &trend, const QList<TrendSeriesSource> &sources)
{
    const Json points = listOfMaps(trend);
    QList<ui::FinanceChartSeries> series;
    for (const TrendSeriesSource &source : sources) {
        ui::FinanceChartSeries entry{source.name, source.colour, source.render, {}};
        for (const Json &point : points)
            entry.values.append(readJsonDouble(jsonAt(point, source.key)) * source.scale);
        series.append(entry);
    }
    // Labels come from the same filtered points as the values, so position i means the same period
    // in both.
    return financeTrendChart(trendLabels(points), series);
}

// Names the fields analysisSection() reads from an item, because the sections use different names
// for title, note and amount. The pointers are dereferenced there to test for "", so none of them
// may be null.
struct ItemKeys
{
    const char *title;
    const char *description;
    const char *value;  // "" for no value
    const char *kind;   // "" for no kind
};

// Builds the common section card: the chart on the left, and on the right the section's own
// metrics followed by the items. The chart needs no parent, as the layout takes it over. Items are
// passed apart from the section because their field name differs, and one caller builds them
// itself.
QWidget *analysisSection(const QString &title, const Json &section, const Json &items, const ItemKeys &keys, const QString &subtitle,
                         QWidget *chart)
{
    const Json metrics = listOfMaps(jsonAt(section, "metrics"));
    auto *figures = new QWidget;
    auto *figureColumn = new QVBoxLayout(figures);
    figureColumn->setContentsMargins(0, 0, 0, 0);
    figureColumn->setSpacing(0);
    for (const Json &metric : metrics)
        figureColumn->addWidget(financeMetricRow(trimmedOr(jsonAt(metric, "label"), QStringLiteral("-")),
                                                 formatValueByKind(jsonAt(metric, "value"), trimmedOr(jsonAt(metric, "kind"), QString())), figures));
    // The dividing line makes sense just between two groups, so it is skipped when either the
    // metrics or the items are missing.
    if (!metrics.empty() && !items.empty()) {
        auto *divider = new QFrame(figures);
        divider->setFixedHeight(1);
        divider->setObjectName(QStringLiteral("finance-analysis-divider"));
        divider->setStyleSheet(style::fillCss(style::kDivider));
        figureColumn->addSpacing(4);
        figureColumn->addWidget(divider);
        figureColumn->addSpacing(4);
    }
    for (const Json &item : items) {
        // Looks at the first character of the key: "" starts with the terminator and counts as
        // false, so no lookup under an empty name takes place. The kind steers how the value is
        // formatted and is not shown itself.
        const QString kindText = *keys.kind ? trimmedOr(jsonAt(item, keys.kind), QString()) : QString();
        figureColumn->addWidget(financeListRow(trimmedOr(jsonAt(item, keys.title), QStringLiteral("-")), trimmedOr(jsonAt(item, keys.description), QStringLiteral("-")),
                                               *keys.value ? formatValueByKind(jsonAt(item, keys.value), kindText) : QString(), {}, {}, figures));
    }
    // Takes up the spare height beside a taller chart, so the rows stay together at the top.
    figureColumn->addStretch(1);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    // Chart and figures share the width 3 to 2. With 520 pixels, 20 go to the gap and the rest
    // splits into 300 and 200, if the minimum sizes allow it.
    row->addWidget(chart, 3);
    row->addWidget(figures, 2);
    // A subtitle from the caller wins; the other two texts appear just when it is empty, depending
    // on whether there are metrics.
    const QString shownSubtitle = !subtitle.isEmpty() ? subtitle : metrics.empty() ? QStringLiteral("暂无指标") : QStringLiteral("聚合展示当前重点指标与异常说明");
    auto *card = new FinanceCard(title, shownSubtitle, content);
    card->setObjectName(QStringLiteral("desktop-analysis-section-") + title);
    return card;
}

// Puts several widgets into the single chart slot of analysisSection(). The box becomes their
// parent through its layout, so the caller passes fresh widgets and none may be null.
QWidget *stacked(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (QWidget *widget : widgets)
        column->addWidget(widget);
    column->addStretch(1);
    return box;
}

// Expects a fraction, not a percentage: 0.125 becomes 12.5 and is written as "12.5%". A value that
// is already 12.5 would come out as "1250.0%".
QString percentText(const Json &value) { return fixedDecimals(readJsonDouble(value) * 100, 1) + QLatin1Char('%'); }

// Writes the whole page into the list in one pass, in reading order: filters, error, summary, key
// figures, the analysis sections, alerts and actions. It keeps no pointer to what it creates, so a
// later change of the state shows up just when the builder runs again.
void buildAnalysis(FinancialAnalysisState *state, QVBoxLayout *list, QWidget *content)
{
    // A reference into the state, not a copy. The callbacks below must not capture it; they go
    // through the guarded state pointer instead.
    const Json &snapshot = state->snapshot();
    const QString comparison = comparisonLabel(state->compareType());
    QStringList chips;
    if (const QString org = trimmedOr(jsonAt(snapshot, "orgName"), QString()); !org.isEmpty())
        chips.append(org);
    if (const QString updated = trimmedOr(jsonAt(snapshot, "lastUpdatedAt"), QString()); !updated.isEmpty())
        chips.append(QStringLiteral("更新 ") + updated);
    // The filter callbacks live on in the widgets after this function returns. The guard makes
    // them do nothing once the state is gone.
    QPointer<FinancialAnalysisState> guard = state;
    // Each option pairs the shown label with the code handed to the state. The comparison codes
    // are also used below as keys into a figure's deltas, so they must match the names in the
    // payload.
    const QList<ReportFilterItem> filters{
        {QStringLiteral("分析期间"), state->periodType(),
         {{QStringLiteral("上月"), QStringLiteral("LAST_MONTH")}, {QStringLiteral("本月"), QStringLiteral("MONTH")},
          {QStringLiteral("本季度"), QStringLiteral("QUARTER")}, {QStringLiteral("本年累计"), QStringLiteral("YEAR")}},
         [guard](const QString &v) { if (guard) guard->setPeriodType(v); }, 1},
        {QStringLiteral("对比口径"), state->compareType(),
         {{QStringLiteral("较上期"), QStringLiteral("MOM")}, {QStringLiteral("较去年同期"), QStringLiteral("YOY")}, {QStringLiteral("较预算"), QStringLiteral("BUDGET")}},
         [guard](const QString &v) { if (guard) guard->setCompareType(v); }, 1}};
    list->addWidget(new FinanceHeaderBar(reportHeaderCard(QStringLiteral("财务分析"), trimmedOr(jsonAt(snapshot, "periodLabel"), QStringLiteral("聚焦盈利、现金、往来与风险预警")),
                                                          style::kAnalysisAccent, chips),
                                         reportFilterBar(filters), content));
    // The error is added above the content and does not end the function, so the snapshot the
    // state holds is still shown below it.
    if (state->errorText())
        list->addWidget(financeErrorBanner(*state->errorText(), content));

    const Json executive = backend::asStringKeyedMap(jsonAt(snapshot, "executive"));
    // Alerts and actions are read early because the summary counts them, while their own sections
    // come at the end of the page and use the same lists.
    const Json alerts = listOfMaps(jsonAt(snapshot, "alerts"));
    const Json actions = listOfMaps(jsonAt(snapshot, "actions"));
    auto *summary = new QWidget;
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    if (const QString detail = trimmedOr(jsonAt(executive, "detail"), QString()); !detail.isEmpty())
        summaryColumn->addWidget(reportWrappedLabel(detail, style::textCss(12, style::kBody), summary));
    auto *facts = new QWidget(summary);
    facts->setObjectName(QStringLiteral("desktop-analysis-summary-facts"));
    auto *factWrap = new ui::WrappingRowLayout(8, facts);
    factWrap->setContentsMargins(0, 0, 0, 0);
    // The comparison pill is there in any case, so the wrapping row is not empty; the two counts
    // are added just when there is something to count.
    factWrap->addWidget(InvoiceStatusPill(comparison, style::kAnalysisAccent, facts));
    if (!alerts.empty())
        factWrap->addWidget(InvoiceStatusPill(QStringLiteral("%1 项预警待跟进").arg(alerts.size()), style::kAlertRed, facts));
    if (!actions.empty())
        factWrap->addWidget(InvoiceStatusPill(QStringLiteral("%1 条动作已生成").arg(actions.size()), style::kWarnBrown, facts));
    summaryColumn->addWidget(facts);
    const Json tags = jsonAt(executive, "tags");
    // The type is tested first because empty() alone is not enough: a plain string in this field
    // is not empty either, yet it is no list of tags.
    if (tags.is_array() && !tags.empty()) {
        auto *tagRow = new QWidget(summary);
        auto *wrap = new ui::WrappingRowLayout(8, tagRow);
        for (const Json &tag : tags)
            wrap->addWidget(reportWrappedLabel(trimmedOr(tag, QString()), style::pillCss(11, 700, style::kAnalysisAccent, style::kTagSurface, 10, 10), tagRow));
        summaryColumn->addWidget(tagRow);
    }
    if (const QString insight = trimmedOr(jsonAt(snapshot, "aiInsight"), QString()); !insight.isEmpty()) {
        auto *box = new QFrame(summary);
        box->setObjectName(QStringLiteral("desktop-analysis-ai-insight"));
        box->setStyleSheet(style::panelCss(box->objectName(), style::kSoftSurface, style::kInsightBorder, 14));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(reportWrappedLabel(QStringLiteral("AI 洞察"), style::textCss(11, 700, style::kLabel), box));
        boxColumn->addWidget(reportWrappedLabel(insight, style::textCss(12, style::kBody), box));
        summaryColumn->addWidget(box);
    }
    list->addWidget(financeSectionHeading(QStringLiteral("老板摘要"), content));
    // The card carries the headline from the payload as its title, or repeats the section's name
    // when there is none.
    auto *summaryCard = new FinanceCard(trimmedOr(jsonAt(executive, "headline"), QStringLiteral("老板摘要")), QStringLiteral("先看结论，再看需要老板介入的点"), summary, content);
    summaryCard->setObjectName(QStringLiteral("desktop-analysis-boss-summary"));
    list->addWidget(summaryCard);

    const Json kpis = listOfMaps(jsonAt(snapshot, "bossKpis"));
    if (!kpis.empty()) {
        list->addWidget(financeSectionHeading(QStringLiteral("老板指标"), content));
        auto *kpiRow = new QWidget(content);
        kpiRow->setObjectName(QStringLiteral("desktop-analysis-kpis"));
        // The same grid settings as the tiles of the budget category detail, with four cards to a
        // row.
        auto *grid = new FinanceCardGridLayout(0, 4, kpiRow, 10);
        for (const Json &kpi : kpis) {
            // Picks the change for the comparison chosen in the filter. With "YOY" selected, it
            // reads deltas, then YOY, and takes rate and summary from there; the card's main value
            // does not depend on the choice.
            const Json delta = backend::asStringKeyedMap(jsonAt(backend::asStringKeyedMap(jsonAt(kpi, "deltas")), state->compareType().toStdString()));
            grid->addWidget(financeKpiCard({trimmedOr(jsonAt(kpi, "label"), QStringLiteral("-")),
                                            formatValueByKind(jsonAt(kpi, "value"), trimmedOr(jsonAt(kpi, "kind"), QString())),
                                            trimmedOr(jsonAt(kpi, "hint"), QString()), comparison, formatRateText(jsonAt(delta, "rate")),
                                            trimmedOr(jsonAt(delta, "summary"), QString())}));
        }
        list->addWidget(kpiRow);
    }

    const Json profit = backend::asStringKeyedMap(jsonAt(snapshot, "profit"));
    // Revenue and cost are bars, while net profit keeps the default line. The drivers name no kind
    // field, so their impact is formatted with an empty kind.
    list->addWidget(analysisSection(QStringLiteral("利润分析"), profit, listOfMaps(jsonAt(profit, "drivers")), {"title", "desc", "impact", ""},
                                    QStringLiteral("看收入、成本与净利润的变化来源"),
                                    trendChartOf(jsonAt(profit, "trend"), {{QStringLiteral("收入"), "revenue", style::kSeriesBlue, ui::FinanceSeriesRender::bar},
                                                                           {QStringLiteral("成本"), "cost", style::kSeriesGrey, ui::FinanceSeriesRender::bar},
                                                                           {QStringLiteral("净利润"), "netProfit", style::kGreen}})));
    const Json cash = backend::asStringKeyedMap(jsonAt(snapshot, "cash"));
    // The one section whose items bring their own kind, because the entries under quality can hold
    // values of different sorts, each formatted by its own field.
    list->addWidget(analysisSection(QStringLiteral("现金分析"), cash, listOfMaps(jsonAt(cash, "quality")), {"title", "desc", "value", "kind"},
                                    QStringLiteral("看利润是否转成现金，以及安全垫够不够"),
                                    trendChartOf(jsonAt(cash, "trend"), {{QStringLiteral("流入"), "inflow", style::kSeriesPaleBlue, ui::FinanceSeriesRender::bar},
                                                                         {QStringLiteral("流出"), "outflow", style::kSeriesApricot, ui::FinanceSeriesRender::bar},
                                                                         {QStringLiteral("期末现金"), "endingCash", style::kSeriesSlate}})));
    const Json expense = backend::asStringKeyedMap(jsonAt(snapshot, "expense"));
    QList<FinanceStructureItem> projects;
    for (const Json &project : listOfMaps(jsonAt(expense, "projects"))) {
        // The category is kept as it came, possibly empty, for the colour lookup; the dash is put
        // in just for display, so it is not looked up as if it were a category.
        const QString category = trimmedOr(jsonAt(project, "category"), QString());
        // The amount is passed twice, as a number for the chart and as formatted text for the
        // label.
        projects.append({category.isEmpty() ? QStringLiteral("-") : category, readJsonDouble(jsonAt(project, "amount")),
                         formatAmountText(jsonAt(project, "amount")), expenseCategoryColor(category)});
    }
    list->addWidget(analysisSection(QStringLiteral("费用分析"), expense, listOfMaps(jsonAt(expense, "deviations")), {"category", "note", "diff", ""},
                                    QStringLiteral("看三费结构、异动来源与重点费用科目"),
                                    stacked({financeStructureCard(QStringLiteral("费用结构"), projects),
                                             trendChartOf(jsonAt(expense, "trend"), {{QStringLiteral("销售"), "sales", style::kSeriesLightBlue},
                                                                                     {QStringLiteral("管理"), "admin", style::kSeriesCyan},
                                                                                     {QStringLiteral("财务"), "finance", style::kSeriesGreen},
                                                                                     {QStringLiteral("总费用"), "total", style::kSeriesNavy}})})));
    const Json subjects = listOfMaps(jsonAt(expense, "subjects"));
    if (!subjects.empty()) {
        QList<QStringList> rows;
        for (const Json &subject : subjects)
            rows.append({trimmedOr(jsonAt(subject, "subjectCode"), QStringLiteral("-")), trimmedOr(jsonAt(subject, "subjectName"), QStringLiteral("-")),
                         formatAmountText(jsonAt(subject, "currentAmount")), formatAmountText(jsonAt(subject, "yearAmount")), percentText(jsonAt(subject, "ratio")),
                         formatRateText(jsonAt(subject, "compareRate")), percentText(jsonAt(subject, "contributionRate"))});
        list->addWidget(financeDetailTable(QStringLiteral("重点费用科目明细"), QStringLiteral("按科目查看本期发生、本年累计、占比与增量贡献"),
                                           {"科目编码", "科目名称", "本期发生额", "本年累计", "占比", "较上期", "增量贡献"}, rows, content));
    }
    const Json working = backend::asStringKeyedMap(jsonAt(snapshot, "workingCapital"));
    QList<FinanceStructureItem> aging;
    for (const Json &bucket : listOfMaps(jsonAt(working, "aging")))
        aging.append({trimmedOr(jsonAt(bucket, "label"), QStringLiteral("-")), readJsonDouble(jsonAt(bucket, "ratio")) * 100,
                      percentText(jsonAt(bucket, "ratio")).chopped(1) + QStringLiteral("% · ") + formatAmountText(jsonAt(bucket, "amount")),
                      agingColor(trimmedOr(jsonAt(bucket, "color"), QString()))});
    // Used twice: as the items beside the chart, with the next action as their note, and as the
    // rows of the table below.
    const Json receivables = listOfMaps(jsonAt(working, "topReceivables"));
    list->addWidget(analysisSection(QStringLiteral("往来与营运资金"), working, receivables, {"name", "nextAction", "amount", ""},
                                    QStringLiteral("看应收应付、账龄变化和重点客户风险"),
                                    stacked({trendChartOf(jsonAt(working, "trend"), {{QStringLiteral("应收余额"), "receivable", style::kSeriesBlue},
                                                                                      {QStringLiteral("应付余额"), "payable", style::kSeriesTeal}}),
                                             financeStructureCard(QStringLiteral("账龄结构"), aging)})));
    if (!receivables.empty()) {
        QList<QStringList> rows;
        for (const Json &receivable : receivables)
            rows.append({trimmedOr(jsonAt(receivable, "name"), QStringLiteral("-")), formatAmountText(jsonAt(receivable, "amount")),
                         percentText(jsonAt(receivable, "ratio")), trimmedOr(jsonAt(receivable, "aging"), QStringLiteral("-")),
                         riskLabel(trimmedOr(jsonAt(receivable, "riskLevel"), QString())), trimmedOr(jsonAt(receivable, "nextAction"), QStringLiteral("-"))});
        list->addWidget(financeDetailTable(QStringLiteral("前五大应收客户"), QStringLiteral("结合余额、占比、账龄和风险标签判断跟进优先级"),
                                           {"客户/单位", "余额", "占比", "账龄", "风险", "下一步动作"}, rows, content));
    }
    const Json linkage = listOfMaps(jsonAt(snapshot, "linkage"));
    if (!linkage.empty()) {
        QList<QWidget *> cards;
        for (const Json &entry : linkage) {
            QStringList bullets;
            // A field that is no array is replaced by an empty one, so the loop does not run. The
            // conditional yields a Json value of its own, which the range-for keeps alive until
            // the loop ends.
            for (const Json &bullet : jsonAt(entry, "bullets").is_array() ? jsonAt(entry, "bullets") : Json::array())
                bullets.append(QStringLiteral("• ") + trimmedOr(bullet, QString()));
            // Card and label start without a parent; the grid below takes the cards. The bullets
            // are one label with line breaks, not one widget each.
            cards.append(new FinanceCard(trimmedOr(jsonAt(entry, "title"), QStringLiteral("-")), trimmedOr(jsonAt(entry, "verdict"), QString()),
                                         reportWrappedLabel(bullets.join(QLatin1Char('\n')), style::textCss(12, style::kBody), nullptr)));
        }
        list->addWidget(financeSectionHeading(QStringLiteral("三表联动分析"), content));
        list->addWidget(financeCardGrid(cards, 260, 3, QStringLiteral("desktop-analysis-linkage-grid"), content));
    }
    const Json assets = backend::asStringKeyedMap(jsonAt(snapshot, "assetLiability"));
    // The focus entries are plain texts, but analysisSection() reads objects, so each text is
    // wrapped under the title and desc names used in the call below. toStdString() gives UTF-8,
    // the encoding the JSON strings use.
    Json focus = Json::array();
    for (const Json &element : jsonAt(assets, "focus").is_array() ? jsonAt(assets, "focus") : Json::array())
        focus.push_back(Json{{"title", trimmedOr(element, QString()).toStdString()}, {"desc", ""}});
    const Json assetTrend = listOfMaps(jsonAt(assets, "trend"));
    // Takes the ratio from the last trend point, as a percentage for the gauge: 0.45 becomes 45.
    // The test for an empty list is needed because back() on an empty array is undefined.
    const double ratio = assetTrend.empty() ? 0 : readJsonDouble(jsonAt(assetTrend.back(), "assetLiabilityRatio")) * 100;
    const Json structure = listOfMaps(jsonAt(assets, "assetStructure"));
    // Value and kind keys are both "", so the focus rows show no amount. The scale of 100 applies
    // to all three series and keeps them on one axis: a liability ratio of 0.6 is drawn at 60 and
    // a current ratio of 1.5 at 150.
    list->addWidget(analysisSection(QStringLiteral("资产负债分析"), assets, focus, {"title", "desc", "", ""}, QStringLiteral("看杠杆水平、流动性与资产占用结构"),
                                    stacked({trendChartOf(assetTrend, {{QStringLiteral("资产负债率"), "assetLiabilityRatio", style::kSeriesNavy, ui::FinanceSeriesRender::line, 100},
                                                                       {QStringLiteral("流动比率"), "currentRatio", style::kSeriesLightBlue, ui::FinanceSeriesRender::line, 100},
                                                                       {QStringLiteral("速动比率"), "quickRatio", style::kSeriesGreen, ui::FinanceSeriesRender::line, 100}}),
                                             assetLiabilityGauge(structure, ratio),
                                             structure.empty() ? new QWidget : assetStructureList(structure)})));
    if (!alerts.empty()) {
        QList<QWidget *> cards;
        for (const Json &alert : alerts) {
            // An alert without a level is shown as medium. The level goes into the subtitle as the
            // raw word, without a translated label or a colour.
            const QString level = trimmedOr(jsonAt(alert, "level"), QStringLiteral("medium"));
            cards.append(new FinanceCard(trimmedOr(jsonAt(alert, "title"), QStringLiteral("-")),
                                         trimmedOr(jsonAt(alert, "metric"), QString()) + QStringLiteral(" · ") + level,
                                         reportWrappedLabel(QStringLiteral("影响：") + trimmedOr(jsonAt(alert, "impact"), QStringLiteral("-")) + QLatin1Char('\n') +
                                                      QStringLiteral("建议：") + trimmedOr(jsonAt(alert, "suggestion"), QStringLiteral("-")),
                                                  style::textCss(12, style::kBody), nullptr)));
        }
        list->addWidget(financeSectionHeading(QStringLiteral("风险预警"), content));
        list->addWidget(financeCardGrid(cards, 260, 3, QStringLiteral("desktop-analysis-alert-grid"), content));
    }
    // Collects the rows in one widget first, so that all actions end up in a single card.
    if (!actions.empty()) {
        auto *rows = new QWidget;
        auto *column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        for (const Json &action : actions) {
            // Owner and deadline stand in the text with a dash when missing, while an empty
            // description is left out together with its separator. The deadline is also passed as
            // the row's value below, so it shows in both places.
            QString body = trimmedOr(jsonAt(action, "owner"), QStringLiteral("-")) + QStringLiteral("  ·  ") + trimmedOr(jsonAt(action, "deadline"), QStringLiteral("-"));
            if (const QString desc = trimmedOr(jsonAt(action, "desc"), QString()); !desc.isEmpty())
                body += QStringLiteral("  ·  ") + desc;
            // The priority is worked out once and used for both the badge text and its colour, so
            // the two agree.
            const QString priority = actionPriority(action);
            column->addWidget(financeListRow(trimmedOr(jsonAt(action, "title"), QStringLiteral("-")), body, trimmedOr(jsonAt(action, "deadline"), QStringLiteral("-")),
                                             priority, actionPriorityColor(priority), rows));
        }
        list->addWidget(financeSectionHeading(QStringLiteral("建议动作"), content));
        auto *card = new FinanceCard(QStringLiteral("下一步动作"), QStringLiteral("把判断落到责任人、时点和执行动作"), rows, content);
        card->setObjectName(QStringLiteral("desktop-analysis-actions"));
        list->addWidget(card);
    }
}

}  // namespace

// Creates the state first, because the scaffold takes it as an argument. Both are children of the
// page and are destroyed with it.
FinancialAnalysisPage::FinancialAnalysisPage(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent) : QWidget(parent)
{
    m_state = new FinancialAnalysisState(std::move(store), std::move(scopeKey), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A local copy lets the builder capture the state pointer alone, without capturing the page.
    FinancialAnalysisState *state = m_state;
    column->addWidget(new ReportPageScaffold(QStringLiteral("desktop-financial-analysis-page"), m_state,
                                             [state](QVBoxLayout *list, QWidget *content) { buildAnalysis(state, list, content); }));
}

}  // namespace kestrin::finance::reports
