/*
 * Builds the budget execution page from one state object. The page creates the state, gives it a
 * presenter for the category dialog and hands the scaffold a function that lays out the sections
 * from top to bottom out of the state's values. Choices and taps go back to the state through
 * guarded pointers, and only the export button calls the page itself. Notices from the state
 * appear as snack texts.
 */
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/reports/budget_execution_state.h"
#include "app/finance/reports/report_style.h"
#include "app/finance/reports/views/budget_detail_table.h"
#include "app/finance/reports/views/budget_views.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/finance/reports/views/report_charts.h"
#include "app/finance/reports/views/report_page_scaffold.h"
#include "app/finance/reports/views/report_pages.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/wrapping_row_layout.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace kestrin::finance::reports {

namespace {

constexpr int kNoticeMs = 4000;

// The label is joined to other words, as in 预算收入, 实际收入 and 收入趋势. The light colour stands for the
// budget and the strong one for the actual, in the legend and the chart alike.
struct SeriesLook
{
    QString label;
    style::BudgetSeriesColours colours;
};

// Any key other than "income" and "expense" falls through to the surplus look, so a new series
// needs its own branch here.
SeriesLook seriesLook(const QString &series)
{
    if (series == QLatin1String("income"))
        return {QStringLiteral("收入"), style::kIncomeSeries};
    if (series == QLatin1String("expense"))
        return {QStringLiteral("支出"), style::kExpenseSeries};
    return {QStringLiteral("结余"), style::kSurplusSeries};
}

// The chips sum up the current choice: the period is there in every case, the plan only when one
// is chosen, and the abnormal count only above zero.
QWidget *headerBar(BudgetExecutionState *state, QWidget *parent)
{
    const BudgetFigures &figures = state->figures();
    QStringList chips{QStringLiteral("%1年%2月").arg(state->year()).arg(state->month())};
    if (state->planId())
        chips.append(QStringLiteral("方案 ") + planLabel(state->plans(), state->planId()));
    if (const int abnormal = figures.abnormalRowCount(); abnormal > 0)
        chips.append(QStringLiteral("%1 项异常").arg(abnormal));
    // The years on offer move with the selection: with 2025 chosen they are 2024, 2025 and 2026,
    // so a more distant year is reached in several steps.
    QList<FinanceSelectOption> years;
    for (int year = state->year() - 1; year <= state->year() + 1; ++year)
        years.append({QString::number(year), QString::number(year)});
    QList<FinanceSelectOption> months;
    for (int month = 1; month <= 12; ++month)
        months.append({QStringLiteral("%1月").arg(month), QString::number(month)});
    // The filter callbacks hold the state weakly. Once it is destroyed the pointer reads null and
    // a late choice does nothing.
    QPointer<BudgetExecutionState> guard = state;
    QList<ReportFilterItem> filters{
        {QStringLiteral("年份"), QString::number(state->year()), years, [guard](const QString &v) { if (guard) guard->setYear(v); }, 2},
        {QStringLiteral("月份"), QString::number(state->month()), months, [guard](const QString &v) { if (guard) guard->setMonth(v); }, 2}};
    // The plan filter is left out when there are no plans. Option keys are plan ids as decimal
    // text, and without a chosen plan the current value is an empty string, which equals none of
    // them.
    if (!state->plans().empty()) {
        QList<FinanceSelectOption> plans;
        for (const Json &plan : state->plans())
            plans.append({planVersionText(plan, QStringLiteral("方案")), QString::number(backend::readJsonInt(backend::jsonAt(plan, "id")))});
        filters.append({QStringLiteral("预算版本"), state->planId() ? QString::number(*state->planId()) : QString(), plans,
                        [guard](const QString &v) { if (guard) guard->setPlan(v); }, 4});
    }
    return new FinanceHeaderBar(reportHeaderCard(QStringLiteral("预算执行"), QStringLiteral("看预算落地、结余变化和偏差项目。"), style::kBudgetAccent, chips),
                                reportFilterBar(filters), parent);
}

// Each pill takes its text and its colour from the same rate, but the colour comes from a separate
// function for income, expense and surplus. Keep each rate with its own function, or a pill is
// coloured by another kind's rule.
QWidget *conclusionCard(const BudgetFigures &figures, QWidget *parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *line = reportWrappedLabel(budgetSummaryLine(figures), style::textCss(12, style::kBody), body);
    line->setObjectName(QStringLiteral("desktop-budget-summary-line"));
    column->addWidget(line);
    auto *pills = new QWidget(body);
    pills->setObjectName(QStringLiteral("desktop-budget-conclusion-pills"));
    auto *wrap = new ui::WrappingRowLayout(8, pills);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(InvoiceStatusPill(QStringLiteral("收入 ") + budgetRateText(figures.incomeRate()), incomePillColor(figures.incomeRate()), pills));
    wrap->addWidget(InvoiceStatusPill(QStringLiteral("支出 ") + budgetRateText(figures.expenseRate()), expensePillColor(figures.expenseRate()), pills));
    wrap->addWidget(InvoiceStatusPill(QStringLiteral("结余 ") + budgetRateText(figures.surplusRate()), surplusPillColor(figures.surplusRate()), pills));
    // The count comes from the same budgetReminders list that remindersCard shows row by row, so
    // pill and card agree. With no reminders there is no pill.
    if (const qsizetype reminders = budgetReminders(figures).size(); reminders > 0)
        wrap->addWidget(InvoiceStatusPill(QStringLiteral("%1 项提醒").arg(reminders), style::kAmber, pills));
    column->addWidget(pills);
    auto *card = new FinanceCard(budgetHeadline(figures), QStringLiteral("先看结余，再看收入、支出和异常项目"), body, parent);
    card->setObjectName(QStringLiteral("desktop-budget-conclusion"));
    return card;
}

QWidget *summaryGrid(const BudgetFigures &figures, QWidget *parent)
{
    const Json &summary = figures.summary;
    // The prefix selects the summary fields: "income" reads incomeBudget, incomeActual and
    // incomeVariance. A prefix must therefore match the reply's spelling exactly. Rate and status
    // are passed in, since they come from the figures and not from these fields.
    const auto look = [&summary](const QString &title, const char *prefix, double rate, BudgetStatus status) {
        const std::string key(prefix);
        return BudgetSummaryLook{title,
                                 formatAmountText(backend::jsonAt(summary, key + "Budget")),
                                 formatAmountText(backend::jsonAt(summary, key + "Actual")),
                                 formatSignedAmount(backend::jsonAt(summary, key + "Variance")),
                                 budgetRateText(rate),
                                 status};
    };
    return financeCardGrid({budgetSummaryCard(look(QStringLiteral("收入"), "income", figures.incomeRate(), incomeStatus(figures.incomeRate()))),
                            budgetSummaryCard(look(QStringLiteral("支出"), "expense", figures.expenseRate(), expenseStatus(figures.expenseRate()))),
                            budgetSummaryCard(look(QStringLiteral("结余"), "surplus", figures.surplusRate(), surplusStatus(figures.surplusRate())))},
                           250, 3, QStringLiteral("desktop-budget-summary-grid"), parent);
}

QWidget *trendSection(BudgetExecutionState *state, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    QPointer<BudgetExecutionState> guard = state;
    // The second text of each pair does three jobs: it is compared with the current series, passed
    // to setSeries and added to the object name, as in desktop-budget-series-income. Changing it
    // also changes the field names read from the trend below.
    for (const auto &option : QList<QPair<QString, QString>>{{QStringLiteral("结余"), QStringLiteral("surplus")},
                                                                    {QStringLiteral("收入"), QStringLiteral("income")},
                                                                    {QStringLiteral("支出"), QStringLiteral("expense")}}) {
        // The callback captures its own copy of the value, because option refers into a temporary
        // list that is gone when the loop ends.
        const QString label = option.first;
        const QString value = option.second;
        auto *chip = new ReportFilterChip(label, state->series() == value, [guard, value] { if (guard) guard->setSeries(value); }, section);
        chip->setObjectName(QStringLiteral("desktop-budget-series-") + value);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    const SeriesLook look = seriesLook(state->series());
    // Used as a field prefix, so the series "surplus" reads surplusBudget and surplusActual from
    // the trend.
    const std::string series = state->series().toStdString();
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    auto *legend = new QWidget(content);
    auto *wrap = new ui::WrappingRowLayout(14, legend);
    wrap->addWidget(chartLegendItem(QStringLiteral("预算") + look.label, look.colours.light, legend));
    wrap->addWidget(chartLegendItem(QStringLiteral("实际") + look.label, look.colours.strong, legend));
    wrap->addWidget(reportWrappedLabel(QStringLiteral("下方显示各月执行率"), style::textCss(11, style::kLightGrey), legend));
    contentColumn->addWidget(legend);
    const Json &trend = state->trend();
    auto *chart = new BudgetTrendChartView(budgetTrendColumns(backend::jsonAt(trend, series + "Budget"), backend::jsonAt(trend, series + "Actual"),
                                                              backend::jsonAt(trend, "monthlyRates"), state->month()),
                                           look.colours.light, look.colours.strong);
    // The area is not set to resize its widget, so the chart keeps its own width and scrolls
    // sideways when the card is narrower.
    auto *chartScroll = new QScrollArea(content);
    // The name has to be set before the style sheet, which is built from objectName() on the next
    // line.
    chartScroll->setObjectName(QStringLiteral("desktop-budget-trend-box"));
    chartScroll->setStyleSheet(style::softBoxCss(chartScroll->objectName(), 18));
    chartScroll->setWidget(chart);
    // The height of a horizontal scroll bar is reserved whether or not one shows, so its
    // appearance does not take room from the chart and bring up a vertical bar as well.
    chartScroll->setFixedHeight(chart->sizeHint().height() + 24 + chartScroll->horizontalScrollBar()->sizeHint().height());
    chartScroll->setAlignment(Qt::AlignCenter);
    contentColumn->addWidget(chartScroll);
    column->addWidget(new FinanceCard(look.label + QStringLiteral("趋势"),
                                      state->series() == QLatin1String("surplus") ? QStringLiteral("优先看结余预算与实际是否偏离")
                                                                                  : QStringLiteral("逐月查看预算、实际与执行率"),
                                      content));
    return section;
}

// One list decides the rows, the subtitle and the note, so the card cannot announce a number of
// items that differs from the rows below it.
QWidget *remindersCard(const BudgetFigures &figures, QWidget *parent)
{
    const QStringList reminders = budgetReminders(figures);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString &reminder : reminders)
        column->addWidget(financeListRow(QStringLiteral("执行提醒"), reminder, QString(), {}, {}, content));
    if (reminders.isEmpty())
        column->addWidget(financeNoteText(QStringLiteral("本月预算执行正常，暂无异常提醒。"), content));
    return new FinanceCard(QStringLiteral("执行提醒"),
                           reminders.isEmpty() ? QStringLiteral("当前没有需要额外处理的异常")
                                               : QStringLiteral("本月需优先跟进 %1 项").arg(reminders.size()),
                           content, parent);
}

// The total counts the visible rows, while the abnormal count comes from the figures and does not
// depend on that argument. With 12 visible rows, 3 abnormal ones and the month scope the text is
// "共 12 条 · 异常 3 条 · 当前查看本月口径". With no visible rows the scope is left out too.
QString detailSubtitle(const BudgetExecutionState &state, int visible)
{
    if (visible == 0)
        return QStringLiteral("暂无执行数据");
    QString subtitle = QStringLiteral("共 %1 条").arg(visible);
    if (const int abnormal = state.figures().abnormalRowCount(); abnormal >= 1)
        subtitle += QStringLiteral(" · 异常 %1 条").arg(abnormal);
    return subtitle + QStringLiteral(" · 当前查看") + (state.scope() == QLatin1String("month") ? QStringLiteral("本月") : QStringLiteral("累计")) +
           QStringLiteral("口径");
}

// The table's fixed height is 42 for the header and for each of up to ten rows, plus 4: three rows
// give 172, and ten or more give 466. The 42 repeats kRowHeight of the detail table, so both must
// change together.
QWidget *detailCard(BudgetExecutionPage *page, BudgetExecutionState *state, QWidget *parent)
{
    // Taken once, so that the table, its height and the count in the subtitle describe the same
    // rows.
    const Json visible = state->figures().visibleDetailRows();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QPointer<BudgetExecutionState> guard = state;
    // The export needs the page, which owns the copy action, while the other controls need only
    // the state. Hence the second guard.
    QPointer<BudgetExecutionPage> pageGuard = page;
    // The controls show whenever there are rows, so an abnormal filter that hides them all can be
    // turned off again.
    if (!state->detailRows().empty()) {
        auto *controls = new QHBoxLayout;
        for (const auto &option : QList<QPair<QString, QString>>{{QStringLiteral("本月"), QStringLiteral("month")},
                                                                        {QStringLiteral("累计"), QStringLiteral("ytd")}}) {
        const QString label = option.first;
        const QString value = option.second;
            auto *chip = new ReportFilterChip(label, state->scope() == value, [guard, value] { if (guard) guard->setScope(value); }, content);
            chip->setObjectName(QStringLiteral("desktop-budget-scope-") + value);
            controls->addWidget(chip);
        }
        controls->addStretch(1);
        // The label names what the next tap does, not the present view: while the filter is on it
        // reads 查看全部.
        auto *abnormal = new FinanceToggleButton(state->onlyAbnormal() ? QStringLiteral("查看全部") : QStringLiteral("仅看异常"), state->onlyAbnormal(),
                                                 [guard] { if (guard) guard->toggleOnlyAbnormal(); }, content);
        abnormal->setObjectName(QStringLiteral("desktop-budget-only-abnormal"));
        controls->addWidget(abnormal);
        // Exporting means copying a text summary to the clipboard; no file is written.
        auto *exportButton = new FinanceToggleButton(QStringLiteral("导出"), false, [pageGuard] { if (pageGuard) pageGuard->copyBudgetSummary(); }, content);
        exportButton->setObjectName(QStringLiteral("desktop-budget-export"));
        controls->addWidget(exportButton);
        column->addLayout(controls);
    }
    if (!visible.empty()) {
        auto *table = new BudgetDetailTable([guard](const Json &row) { if (guard) guard->openCategoryDetail(row); }, content);
        // The model gets the full detail rows beside the visible ones, because a row's children
        // may be hidden by the abnormal filter and still decide whether it can be opened.
        table->detailModel()->setRows(visible, state->detailRows(), state->scope(), state->loadingCategoryId());
        // Up to ten rows without an inner scroll; longer plans scroll inside the table.
        table->setFixedHeight(42 * (1 + std::min<int>(int(visible.size()), 10)) + 4);
        column->addWidget(table);
    } else {
        column->addWidget(financeNoteText(QStringLiteral("当前月份暂无预算执行明细。"), content));
    }
    auto *card = new FinanceCard(QStringLiteral("执行明细"), detailSubtitle(*state, int(visible.size())), content, parent);
    card->setObjectName(QStringLiteral("desktop-budget-detail-card"));
    return card;
}

// Entries keep the order of the list, and the subtitle counts the list as given, without any limit
// applied here. A blank item name or time shows as "-".
QWidget *adjustmentsCard(const Json &adjustments, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    for (const Json &adjustment : adjustments)
        column->addWidget(financeListRow(trimmedOr(backend::jsonAt(adjustment, "itemName"), QStringLiteral("-")), adjustmentBody(adjustment),
                                         trimmedOr(backend::jsonAt(adjustment, "createTime"), QStringLiteral("-")), {}, {}, content));
    if (adjustments.empty())
        column->addWidget(financeNoteText(QStringLiteral("当前方案暂无预算调整记录。"), content));
    return new FinanceCard(QStringLiteral("调整记录"),
                           adjustments.empty() ? QStringLiteral("暂无调整记录") : QStringLiteral("最近 %1 条").arg(adjustments.size()), content, parent);
}

// Both parameters are taken by value, so they live in the coroutine's frame and outlast the
// caller's copies while the dialog is open. If the context is already gone, it ends without
// showing anything.
QCoro::Task<> showCategoryDetailDialog(QPointer<QWidget> context, Json detail)
{
    if (!context)
        co_return;
    // The dialog belongs to the top-level window, not to the page widget, and takes its size from
    // that window.
    QWidget *window = context->window();
    auto *dialog = new ui::BarrierDialog(window, 12, Qt::transparent, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-budget-category-detail-dialog"));
    // The dialog deletes itself on closing, so nothing may keep a plain pointer to it afterwards.
    // The close callback below uses a guarded one for this reason.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(categoryDetailSize(window->size()));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> guard = dialog;
    column->addWidget(budgetCategoryDetailView(detail, [guard] { if (guard) guard->reject(); }, dialog));
    // open() returns at once and leaves the event loop running. Waiting for the dialog's end
    // afterwards keeps the task unfinished until then, so a caller awaiting it resumes only after
    // the dialog has ended.
    dialog->open();
    co_await ui::dialogEnd(dialog);
}

}  // namespace

BudgetExecutionPage::BudgetExecutionPage(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent) : QWidget(parent)
{
    // The state is a child of the page and is destroyed with it. It must exist before the scaffold
    // below, which receives it.
    m_state = new BudgetExecutionState(std::move(store), std::move(scopeKey), this);
    // The presenter holds the page weakly; with the page gone, showCategoryDetailDialog gets a
    // null context and returns.
    QPointer<QWidget> self = this;
    m_state->setCategoryDetailPresenter([self](Json detail) { return showCategoryDetailDialog(self, std::move(detail)); });
    connect(m_state, &BudgetExecutionState::notice, this, [this](const QString &text) { ui::showSnackText(this, text, kNoticeMs); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    BudgetExecutionState *state = m_state;
    // The function captures the page and the state as plain pointers. That holds because the state
    // is the page's child and the scaffold sits in the page's layout, so neither is meant to
    // outlive the page.
    column->addWidget(new ReportPageScaffold(QStringLiteral("desktop-budget-execution-page"), m_state, [this, state](QVBoxLayout *list, QWidget *content) {
        list->addWidget(headerBar(state, content));
        // An error adds a banner above the sections but does not replace them, so each section
        // must also cope with empty or earlier values.
        if (state->errorText())
            list->addWidget(financeErrorBanner(*state->errorText(), content));
        list->addWidget(financeSectionHeading(QStringLiteral("执行结论"), content));
        list->addWidget(conclusionCard(state->figures(), content));
        list->addWidget(financeSectionHeading(QStringLiteral("收支结余"), content));
        list->addWidget(summaryGrid(state->figures(), content));
        list->addWidget(financeSectionHeading(QStringLiteral("执行趋势"), content));
        list->addWidget(trendSection(state, content));
        list->addWidget(remindersCard(state->figures(), content));
        list->addWidget(financeSectionHeading(QStringLiteral("执行明细"), content));
        list->addWidget(detailCard(this, state, content));
        list->addWidget(financeSectionHeading(QStringLiteral("最近调整"), content));
        list->addWidget(adjustmentsCard(state->adjustments(), content));
    }));
}

// Reads the figures at the moment of the tap and replaces whatever the clipboard held. The snack
// text is the only sign to the user that something happened.
void BudgetExecutionPage::copyBudgetSummary()
{
    QGuiApplication::clipboard()->setText(buildBudgetSummaryText(m_state->figures()));
    ui::showSnackText(this, QStringLiteral("预算执行摘要已复制，可直接粘贴到企业微信或邮件。"), kNoticeMs);
}

}  // namespace kestrin::finance::reports
