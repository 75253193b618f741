/*
 * Turns filing tasks, sync jobs and declaration payloads into the texts, colours and totals that
 * the screens show. The functions keep no state between calls: each works from its arguments and
 * returns a value. Many of them are ordered tests on status strings in which the first match wins,
 * so the order of the tests is part of the rule. The counts and sums of a task list are gathered
 * in one pass and then handed to the function that words the submission bar. Key figures come from
 * a bounded walk through a JSON payload, followed by a pass that drops repeated labels.
 */
#include "app/finance/tax_filing/views/filing_presentation.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace kestrin::finance::tax_filing {

namespace {

bool isReport(const FilingTask &task)
{
    return filingTaskKindOf(task) == FilingTaskKind::financialReport;
}

// The comparison is exact and minds the case: a task's "processing" and a sync job's "PROCESSING"
// are different values here.
bool isStatus(const QString &value, const char *expected)
{
    return value == QLatin1String(expected);
}

// A sum that leaves the amount range counts as 0.
Quantity sumOrZero(const QList<Quantity> &amounts)
{
    // An overflow drops the partial total as well, so the caller gets either the full sum or 0.
    try {
        Quantity total;
        for (const Quantity &amount : amounts)
            total += amount;
        return total;
    } catch (const kestrin::ui::MoneyOverflow &) {
        return Quantity{};
    }
}

}  // namespace

// The declaration status decides first. Only when it is none of the four values tested does the
// label fall back to what can be done next: submit, check the data, or fetch it.
QString filingStatusLabel(const FilingTask &task)
{
    const bool report = isReport(task);
    if (isWaitingUserStatus(task.declareStatus))
        return QStringLiteral("待用户处理");
    if (isStatus(task.declareStatus, "processing"))
        return report ? QStringLiteral("报送中") : QStringLiteral("申报中");
    if (isStatus(task.declareStatus, "failed"))
        return report ? QStringLiteral("报送失败") : QStringLiteral("申报失败");
    if (isStatus(task.declareStatus, "success")) {
        // Returns before the payment table, so a report's label does not depend on its pay status.
        if (report)
            return QStringLiteral("已报送");
        static const std::pair<const char *, const char *> byPayment[] = {
            {"waiting", "待缴款"}, {"partial", "部分缴款"}, {"processing", "缴款中"}, {"failed", "缴款失败"}, {"unknown", "缴款待确认"}};
        // Refines a successful tax declaration by its payment. A pay status outside the table,
        // such as "paid" or "none", leaves the plain success label.
        for (const auto &[status, label] : byPayment) {
            if (isStatus(task.payStatus, status))
                return QString::fromUtf8(label);
        }
        return QStringLiteral("申报成功");
    }
    if (canSubmitDeclaration(task))
        return report ? QStringLiteral("可报送") : QStringLiteral("可申报");
    if (isStatus(task.dataStatus, "need_confirm"))
        return QStringLiteral("待核对");
    if (task.initializable)
        return QStringLiteral("待取数");
    return report ? QStringLiteral("暂不可报送") : QStringLiteral("暂不可申报");
}

// The lookup goes by the displayed label, not by the status code, so a label reworded elsewhere
// must be changed here too or it turns grey. "暂不可申报" is in no list and gets the grey tone.
style::Tone statusTone(const QString &text)
{
    static const std::pair<const style::Tone *, QStringList> tones[] = {
        {&style::kBlueTone, {"可申报", "可报送", "申报中", "报送中", "缴款中"}},
        {&style::kGreenTone, {"申报成功", "已报送", "可提交"}},
        {&style::kRedTone, {"失败", "申报失败", "报送失败", "缴款失败"}},
        {&style::kAmberTone, {"待缴款", "部分缴款", "缴款待确认", "待用户处理", "待核对", "待取数", "待处理"}},
    };
    for (const auto &[tone, texts] : tones) {
        if (texts.contains(text))
            return *tone;
    }
    return style::kGreyTone;
}

StatusBadge dataStatusBadge(const FilingTask &task)
{
    // Lower-cased first, so this badge ignores case, unlike the tests made through isStatus.
    const QString data = task.dataStatus.toLower();
    const QString declare = task.declareStatus.toLower();
    const auto badge = [](const char *text, const style::Tone &tone) {
        return StatusBadge{QString::fromUtf8(text), tone.background, tone.foreground};
    };
    const style::Tone success{style::kGreenTone.background, style::kSuccess};
    const style::Tone attention{style::kAmberTone.background, style::kAttention};
    const style::Tone progress{style::kBlueTone.background, style::kProgress};
    // A declaration that is under way or done shows its data as fetched whatever the data status
    // says, except when a mapping is required. With the declaration at "success", "need_confirm"
    // gives "已取数" but "mapping_required" still gives "待映射".
    if (data != QLatin1String("mapping_required") && (declare == QLatin1String("processing") || declare == QLatin1String("success")))
        return badge("已取数", success);
    if (data == QLatin1String("ready"))
        return badge("已就绪", success);
    if (data == QLatin1String("need_confirm"))
        return badge("待核对", attention);
    if (data == QLatin1String("processing"))
        return badge("取数中", progress);
    if (data == QLatin1String("mapping_required"))
        return badge("待映射", attention);
    return badge("待取数", style::kGreyTone);
}

QString amountSourceLabel(const FilingTask &task)
{
    if (isStatus(task.amountSource, "PROVIDER"))
        return QStringLiteral("税局数据");
    if (isStatus(task.amountSource, "UNKNOWN"))
        return QStringLiteral("金额待确认");
    return QStringLiteral("申报数据");
}

// For a filed report the filing result comes before the amount source; for other tasks the source
// comes first. With "success" and "PROVIDER", a report reads "税局报送结果" and a tax "税局数据".
QString taskDescription(const FilingTask &task)
{
    QString first;
    if (isReport(task) && isStatus(task.declareStatus, "success"))
        first = QStringLiteral("税局报送结果");
    else if (isStatus(task.amountSource, "PROVIDER"))
        first = QStringLiteral("税局数据");
    else if (isStatus(task.declareStatus, "success"))
        first = QStringLiteral("税局申报结果");
    else if (!task.declarationSnapshotAvailable)
        first = QStringLiteral("等待取数");
    else
        first = QStringLiteral("申报数据已形成");
    if (task.deadline.isEmpty())
        return first;
    return first + QStringLiteral(" · 截止 ") + task.deadline;
}

QString shortDeadline(const QString &deadline)
{
    const QString text = deadline.trimmed();
    if (text.isEmpty())
        return QStringLiteral("-");
    if (text.size() < 10)
        return text;
    // Takes month and day from a text that starts like 2024-05-15, giving 05-15; a time after the
    // date is cut off. Texts under 10 characters were returned whole above.
    return text.mid(5, 5);
}

QString taskActionLabel(const FilingTask &task)
{
    if (isWaitingUserStatus(task.declareStatus))
        return QStringLiteral("处理税局提示");
    if (isStatus(task.declareStatus, "processing"))
        return QStringLiteral("查看进度");
    if (isStatus(task.declareStatus, "success"))
        return QStringLiteral("查看结果");
    if (!task.declarationSnapshotAvailable)
        return QStringLiteral("取数");
    return QStringLiteral("核对");
}

// A prompt from the tax bureau outranks the editor. Otherwise a task with the professional editor
// reads "打开申报表" even while it is processing, where taskActionLabel would say "查看进度".
QString openActionLabel(const FilingTask &task)
{
    if (isWaitingUserStatus(task.declareStatus))
        return QStringLiteral("处理税局提示");
    if (usesProfessionalEditor(task))
        return QStringLiteral("打开申报表");
    return taskActionLabel(task);
}

bool hasOpenAction(const FilingTask &task)
{
    return taskActionFor(task) != TaskAction::none;
}

bool hasPayAction(const FilingTask &task)
{
    return task.accessReady && task.paymentActionAvailable;
}

QString shortSyncTime(const QString &text)
{
    if (text.size() < 16)
        return text;
    // 2024-05-15T09:30:21 becomes 05-15T09:30 and then 05-15 09:30. The length test above
    // guarantees the 5 + 11 characters this needs. No time zone is converted.
    QString part = text.mid(5, 11);
    const qsizetype t = part.indexOf(QLatin1Char('T'));
    if (t >= 0)
        part.replace(t, 1, QLatin1Char(' '));
    return part;
}

// 2024-05 becomes 2024年05月. Only the first dash is replaced, and a text without one just gets the
// month sign.
QString periodTitle(const QString &period)
{
    QString text = period;
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        text.replace(dash, 1, QStringLiteral("年"));
    return text + QStringLiteral("月");
}

// Up to 8 characters, the first four and last four would already show the whole text, so it is
// returned as it is. The number of stars is fixed: 18 characters come out as 14, which hides the
// real length.
QString maskTaxpayerNumber(const QString &text)
{
    if (text.size() <= 8)
        return text;
    return text.left(4) + QStringLiteral("******") + text.right(4);
}

QString recordStatusLabel(const QString &status)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"success", "成功"},      {"partial", "部分成功"}, {"failed", "失败"},   {"waiting_user", "待用户处理"},
        {"submitting", "处理中"}, {"processing", "处理中"}, {"queued", "处理中"}, {"starting", "处理中"}};
    for (const auto &[value, label] : labels) {
        if (isStatus(status, value))
            return QString::fromUtf8(label);
    }
    // An unknown status is shown as it came, so that it stays visible to the user.
    return status.isEmpty() ? QStringLiteral("未知") : status;
}

JobLook refreshJobLook(const FilingRefreshJob &job)
{
    const QString time = shortSyncTime(job.updatedAt);
    if (isStatus(job.status, "PROCESSING"))
        return {QStringLiteral("autorenew"), style::kProgress, QStringLiteral("正在同步"), QStringLiteral("正在后台同步清册和申报数据")};
    if (isStatus(job.status, "SUCCESS"))
        return {QStringLiteral("check_circle"), style::kSuccess, QStringLiteral("最近同步 ") + time, QStringLiteral("最近同步 ") + time};
    if (isStatus(job.status, "PARTIAL_SUCCESS"))
        return {QStringLiteral("check_circle"), style::kAttention, QStringLiteral("部分同步 ") + time,
                QStringLiteral("部分数据已同步：") + job.message};
    // Reached by any status not tested above, an empty one included.
    return {QStringLiteral("error_outline"), style::kSyncFailure, QStringLiteral("同步失败 ") + time,
            QStringLiteral("清册同步失败：") + job.message};
}

QColor paymentBannerColour(const QString &status)
{
    if (isStatus(status, "success"))
        return style::kSuccess;
    if (isStatus(status, "failed"))
        return style::kPaymentFailure;
    return style::kProgress;
}

// Two scopes share one loop: the done and pending counts and the outstanding total cover the whole
// list, the other figures just the selected tasks. A failed declaration counts as pending.
WorkbenchFigures workbenchFigures(const QList<FilingTask> &tasks, const QSet<QString> &selectedTaskIds)
{
    WorkbenchFigures figures;
    QList<Quantity> due;
    QList<Quantity> payable;
    for (const FilingTask &task : tasks) {
        if (isStatus(task.declareStatus, "success"))
            ++figures.doneCount;
        else
            ++figures.pendingCount;
        // Must stay before the selection test, or the outstanding total would lose the unselected
        // tasks.
        due.append(amountDue(task));
        if (!selectedTaskIds.contains(task.id))
            continue;
        ++figures.selectedCount;
        // Reports are counted but add no amount, and reportCount plus otherCount equals
        // selectedCount.
        if (isFinancialReportTask(task)) {
            ++figures.reportCount;
        } else {
            ++figures.otherCount;
            payable.append(task.payableAmount);
        }
        if (!task.accessReady)
            figures.accountUnavailable = true;
    }
    // The two lists are summed apart, so an overflow in one total leaves the other intact.
    figures.outstandingTotal = sumOrZero(due);
    figures.estimatedPayable = sumOrZero(payable);
    return figures;
}

TaxTotals taxTotals(const QList<FilingTask> &tasks)
{
    QList<Quantity> payable;
    QList<Quantity> paid;
    for (const FilingTask &task : tasks) {
        if (isFinancialReportTask(task))
            continue;
        // An unknown amount is kept out of the payable total, but what was paid still counts. A
        // tax with 100 payable and 40 paid, plus an "UNKNOWN" one with 50 and 10, gives 100
        // payable and 50 paid.
        if (!isStatus(task.amountSource, "UNKNOWN"))
            payable.append(task.payableAmount);
        paid.append(paidAmountOf(task));
    }
    return {sumOrZero(payable), sumOrZero(paid)};
}

SubmissionBarTexts submissionBarTexts(const WorkbenchFigures &figures, bool submitting)
{
    SubmissionBarTexts texts;
    const int selected = figures.selectedCount;
    // Also true for an empty selection, as 0 equals 0. With 3 selected and 1 report it is false,
    // so the summary names both numbers and the button reads "提交办理".
    const bool allReports = figures.reportCount == selected;
    if (figures.accountUnavailable)
        texts.summary = QStringLiteral("所选事项账号不可用");
    else if (allReports)
        texts.summary = QStringLiteral("已选 %1 项待报送").arg(selected);
    else if (figures.reportCount < 1)
        texts.summary = QStringLiteral("已选 %1 项待申报").arg(selected);
    else
        texts.summary = QStringLiteral("已选 %1 项，含财报 %2 项").arg(selected).arg(figures.reportCount);
    if (!figures.accountUnavailable && figures.otherCount > 0)
        texts.expectedTax = QStringLiteral("预计应缴 ") + formatTaxAmount(figures.estimatedPayable) + QStringLiteral(" 元");
    texts.buttonIcon = QStringLiteral("send");
    texts.buttonEnabled = true;
    // Submitting outranks a locked account on the button, while the summary above still names the
    // account. The last three branches keep the default icon and enabled state.
    if (submitting) {
        texts.buttonIcon.clear();
        texts.buttonLabel = QStringLiteral("提交中");
        texts.buttonEnabled = false;
    } else if (figures.accountUnavailable) {
        texts.buttonIcon = QStringLiteral("lock");
        texts.buttonLabel = QStringLiteral("处理账号后办理");
        texts.buttonEnabled = false;
    } else if (allReports) {
        texts.buttonLabel = QStringLiteral("提交报送");
    } else if (figures.reportCount < 1) {
        texts.buttonLabel = QStringLiteral("提交申报");
    } else {
        texts.buttonLabel = QStringLiteral("提交办理");
    }
    return texts;
}

QString payableAmountLabel(const FilingTask &task)
{
    switch (filingTaskKindOf(task)) {
    case FilingTaskKind::payrollTax:
        return QStringLiteral("应扣缴");
    case FilingTaskKind::socialSecurity:
        return QStringLiteral("实际应缴");
    default:
        return QStringLiteral("应缴");
    }
}

// Branches on the same kinds as payableAmountLabel, so that a task's two amount labels match in
// wording.
QString paidAmountLabel(const FilingTask &task)
{
    switch (filingTaskKindOf(task)) {
    case FilingTaskKind::payrollTax:
        return QStringLiteral("已扣缴");
    case FilingTaskKind::socialSecurity:
        return QStringLiteral("已缴费");
    default:
        return QStringLiteral("已缴");
    }
}

QString declarationResultText(const FilingTask &task)
{
    // Each path in this block returns, so the payment texts further down are never used for a
    // report.
    if (isReport(task)) {
        if (isWaitingUserStatus(task.declareStatus))
            return QStringLiteral("税局返回了需要用户确认的提示，请处理后继续报送。");
        if (isStatus(task.declareStatus, "processing"))
            return QStringLiteral("财务报表已提交，正在等待税局返回报送结果。");
        if (isStatus(task.declareStatus, "failed"))
            return QStringLiteral("财务报表报送失败，请核对报表数据后重新提交。");
        if (isStatus(task.declareStatus, "success"))
            return QStringLiteral("财务报表已报送，税局结果已同步。");
        return QStringLiteral("财务报表尚未报送。");
    }
    if (isWaitingUserStatus(task.declareStatus))
        return QStringLiteral("税局返回了需要用户确认的提示，请选择处理方案后继续申报。");
    if (isStatus(task.declareStatus, "processing"))
        return QStringLiteral("申报已提交，正在等待税局返回处理结果。");
    if (isStatus(task.declareStatus, "failed"))
        return QStringLiteral("申报处理失败，请核对数据后重新提交。");
    // Formatted once, as both the partial and the waiting text carry the amount.
    const QString due = formatTaxAmount(amountDue(task));
    if (isStatus(task.payStatus, "paid"))
        return QStringLiteral("申报和缴款均已完成，税局结果已同步。");
    if (isStatus(task.payStatus, "partial"))
        return QStringLiteral("申报成功，已部分缴款，当前仍有 ") + due + QStringLiteral(" 元待缴。");
    if (isStatus(task.payStatus, "waiting"))
        return QStringLiteral("申报成功，当前有 ") + due + QStringLiteral(" 元税款待缴。");
    if (isStatus(task.payStatus, "processing"))
        return QStringLiteral("申报成功，缴款正在处理中，请等待税局确认。");
    if (isStatus(task.payStatus, "failed"))
        return QStringLiteral("申报成功，但缴款失败，请核对缴款账户或前往电子税务局处理。");
    if (isStatus(task.payStatus, "none"))
        return QStringLiteral("申报成功，本事项无需缴款。");
    if (isStatus(task.payStatus, "unknown"))
        return QStringLiteral("申报成功，缴款状态尚待税局同步确认。");
    return QStringLiteral("申报成功，结果待归档。");
}

QString validationLevelLabel(const QString &level)
{
    if (isStatus(level, "error"))
        return QStringLiteral("错误");
    if (isStatus(level, "warning"))
        return QStringLiteral("提醒");
    if (isStatus(level, "pass"))
        return QStringLiteral("通过");
    return QStringLiteral("校验");
}

namespace {

// Limits the hits of the walk before repeated labels are dropped, so the final list can be
// shorter.
constexpr int kMaxKeyFigures = 8;
// Declaration payloads are flat forms; anything deeper is not searched.
constexpr int kMaxKeyFigureDepth = 32;

// Keys must match exactly. Two keys share the label "申报人数", which is one reason why
// extractKeyFigures removes repeats.
const char *keyFigureLabel(const std::string &key)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"employeeCount", "申报人数"}, {"participantCount", "申报人数"}, {"incomeAmount", "收入总额"},
        {"salaryAmount", "工资总额"},  {"taxDueAmount", "应纳税额"},     {"payableAmount", "应缴金额"},
        {"salesAmount", "销售额"},     {"revenue", "营业收入"},          {"profitAmount", "利润总额"}};
    for (const auto &[name, label] : labels) {
        if (key == name)
            return label;
    }
    return nullptr;
}

// The figure's value text, none when the value is no number.
std::optional<QString> keyFigureValue(const std::string &key, const Json &value)
{
    const bool count = QString::fromStdString(key).toLower().contains(QLatin1String("count"));
    std::optional<Quantity> number;
    if (value.is_number()) {
        number = Quantity::fromJson(value);
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        // Kept as text and not parsed, so the figure still appears in the list.
        if (text == QLatin1String("NaN"))
            return count ? text : text + QStringLiteral(" 元");
        number = Quantity::parse(text.toStdString());
    }
    // Booleans, nulls, objects, arrays and texts that do not parse end here.
    if (!number)
        return std::nullopt;
    // A count is rounded half up to a whole number and gets no currency unit: 12.5 becomes 13.
    if (count)
        return number->rounded(0, kestrin::ui::Rounding::halfUp).shortestText();
    return formatTaxAmount(*number) + QStringLiteral(" 元");
}

void walkKeyFigures(const Json &value, int depth, QList<KeyFigure> &found)
{
    // The payload itself is depth 0, so depth 32 is still searched and 33 is not. This bounds the
    // recursion.
    if (found.size() >= kMaxKeyFigures || depth > kMaxKeyFigureDepth)
        return;
    if (value.is_object()) {
        // The size is tested again on each turn because a nested call may have filled the list.
        for (auto it = value.begin(); it != value.end() && found.size() < kMaxKeyFigures; ++it) {
            const char *label = keyFigureLabel(it.key());
            // A known key without a usable number is searched like any other: {"revenue":
            // {"salesAmount": 100}} yields the sales figure and none for revenue.
            const std::optional<QString> text = label ? keyFigureValue(it.key(), it.value()) : std::nullopt;
            if (text)
                found.append({QString::fromUtf8(label), *text});
            else
                walkKeyFigures(it.value(), depth + 1, found);
        }
    } else if (value.is_array()) {
        for (auto it = value.begin(); it != value.end() && found.size() < kMaxKeyFigures; ++it)
            walkKeyFigures(*it, depth + 1, found);
    }
}

}  // namespace

// Keeps the first figure found for each label and the order of finding. A payload with both
// "employeeCount" and "participantCount" as numbers shows one "申报人数", the one the walk met first.
QList<KeyFigure> extractKeyFigures(const Json &payload)
{
    QList<KeyFigure> found;
    walkKeyFigures(payload, 0, found);
    QList<KeyFigure> unique;
    QSet<QString> labels;
    for (const KeyFigure &figure : found) {
        if (!labels.contains(figure.label)) {
            labels.insert(figure.label);
            unique.append(figure);
        }
    }
    return unique;
}

}  // namespace kestrin::finance::tax_filing
