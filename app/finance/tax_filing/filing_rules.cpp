/*
 * Turns the fields of a filing task, payment or refresh job into the decisions and texts of the
 * workbench, without keeping state between calls beyond constant lookup tables. A task's category
 * comes from its schema code or name, can be replaced by the category of its access entry, and
 * then steers the task kind, the editor choice and the amounts. Submission checks read the access
 * flags as well, so access has to be merged into a task before it is tested. Most status tests
 * compare exact lower-case strings, while a few trim or fold case first.
 */
#include "app/finance/tax_filing/filing_rules.h"

#include "app/backend/app_errors.h"

#include "app/ui/format/amount_format.h"
#include "app/ui/format/date_format.h"

namespace kestrin::finance::tax_filing {

// The schema code outranks the name: "vat_general_v1" is upper-cased, matches "VAT_" and gives
// "VAT" whatever the name says. An empty code matches no prefix, so a name such as "个税申报" decides
// and gives "IIT".
QString taxCategoryOf(const QString &schemaCode, const QString &taxType)
{
    static const std::pair<const char *, const char *> prefixes[] = {
        {"VAT_", "VAT"},
        {"CIT_", "CIT"},
        {"PAYROLL_", "IIT"},
        {"SOCIAL_SECURITY_", "SOCIAL_SECURITY"},
        {"FINANCIAL_REPORT_", "FINANCIAL_REPORT"},
    };
    const QString code = schemaCode.toUpper();
    for (const auto &[prefix, category] : prefixes) {
        if (code.startsWith(QLatin1String(prefix)))
            return QLatin1String(category);
    }
    // Rows are tried from top to bottom, so a name holding words of two rows gets the category of
    // the upper one. The short forms need their own entries because they are not substrings of the
    // long ones.
    static const std::pair<QStringList, const char *> words[] = {
        {{QStringLiteral("个人所得税"), QStringLiteral("个税")}, "IIT"},
        {{QStringLiteral("社会保险"), QStringLiteral("社保")}, "SOCIAL_SECURITY"},
        {{QStringLiteral("财务报表"), QStringLiteral("财报")}, "FINANCIAL_REPORT"},
        {{QStringLiteral("增值税")}, "VAT"},
        {{QStringLiteral("企业所得税")}, "CIT"},
    };
    for (const auto &[names, category] : words) {
        for (const QString &name : names) {
            if (taxType.contains(name))
                return QLatin1String(category);
        }
    }
    return QStringLiteral("OTHER");
}

FilingTaskAccess taskAccessFor(const FilingBusinessAccess &access, const FilingTask &task)
{
    for (const FilingTaskAccess &entry : access.tasks) {
        if (entry.taskId == task.id)
            return entry;
    }
    // The fallback has three checks for six categories: VAT, CIT, FINANCIAL_REPORT and OTHER all
    // share the enterprise tax check. A new category lands there too unless it gets its own
    // branch.
    const TaxAccessCheck &check = task.taxCategory == QLatin1String("IIT") ? access.individualIncomeTaxAccess
                                  : task.taxCategory == QLatin1String("SOCIAL_SECURITY") ? access.socialSecurityAccess
                                                                                         : access.enterpriseTaxAccess;
    return FilingTaskAccess{task.id, task.taxCategory, check.ready, check.message};
}

// Works on its own copy and returns it, so the caller has to store the result. The entry's
// category replaces the one the task had, which can change its kind, its editor and whether it
// counts as a report.
FilingTask mergeTaskAccess(FilingTask task, const FilingTaskAccess &taskAccess)
{
    task.taxCategory = taskAccess.businessCategory;
    task.accessReady = taskAccess.accessReady;
    task.accessMessage = taskAccess.accessMessage;
    return task;
}

bool canSubmitDeclaration(const FilingTask &task)
{
    return task.accessReady && task.declareStatus == QLatin1String("waiting") && task.dataStatus == QLatin1String("ready")
           && task.declarationSnapshotAvailable && task.declarationSubmissionReady;
}

bool isSelectableTask(const FilingTask &task, const QSet<QString> &sentTaskIds)
{
    return canSubmitDeclaration(task) && !sentTaskIds.contains(task.id);
}

bool isRefreshJobProcessing(const FilingRefreshJob &job)
{
    return job.status == QLatin1String("PROCESSING");
}

// VAT, CIT, OTHER and unknown categories end as enterpriseTax. The comparison is exact, so a
// category in lower case would also fall through to it.
FilingTaskKind filingTaskKindOf(const FilingTask &task)
{
    if (task.taxCategory == QLatin1String("FINANCIAL_REPORT"))
        return FilingTaskKind::financialReport;
    if (task.taxCategory == QLatin1String("SOCIAL_SECURITY"))
        return FilingTaskKind::socialSecurity;
    if (task.taxCategory == QLatin1String("IIT"))
        return FilingTaskKind::payrollTax;
    return FilingTaskKind::enterpriseTax;
}

bool isFinancialReportTask(const FilingTask &task)
{
    return filingTaskKindOf(task) == FilingTaskKind::financialReport;
}

Quantity paidAmountOf(const FilingTask &task)
{
    // A reported payment is capped at the payable amount: 150 paid of 100 counts as 100. This
    // keeps an overpayment from producing a negative remainder in amountDue.
    if (task.paidAmount.isPositive())
        return task.paidAmount.compareTo(task.payableAmount) < 0 ? task.paidAmount : task.payableAmount;
    // Without a positive paid figure the status decides, so a task marked "paid" counts as paid in
    // full.
    if (task.payStatus == QLatin1String("paid"))
        return task.payableAmount;
    return Quantity{};
}

// A declared task with 100 payable, 30 paid and status "partial" gives 70. Financial reports,
// undeclared tasks, unknown amounts and pay statuses outside the list give zero before anything is
// subtracted.
Quantity amountDue(const FilingTask &task)
{
    static const QStringList owing = {QStringLiteral("waiting"), QStringLiteral("partial"), QStringLiteral("failed")};
    if (isFinancialReportTask(task) || task.declareStatus != QLatin1String("success")
        || task.amountSource == QLatin1String("UNKNOWN") || !owing.contains(task.payStatus))
        return Quantity{};
    // Figures at the far end of the range whose scales cannot meet are no real tax.
    try {
        const Quantity left = task.payableAmount + -paidAmountOf(task);
        return left.isPositive() ? left : Quantity{};
    } catch (const kestrin::ui::MoneyOverflow &) {
        return Quantity{};
    }
}

bool isDeclaredOrProcessing(const FilingTask &task)
{
    return task.declareStatus == QLatin1String("success") || task.declareStatus == QLatin1String("processing");
}

bool isWaitingUserStatus(const QString &status)
{
    return status.trimmed().toLower() == QLatin1String("waiting_user");
}

bool isProfessionalEditorCategory(const QString &category, const QString &schemaCode)
{
    const QString code = schemaCode.trimmed().toUpper();
    return category.trimmed().toUpper() == QLatin1String("IIT") || code == QLatin1String("VAT_SMALL_SCALE_V1")
           || code == QLatin1String("VAT_GENERAL_V1");
}

// A task without an id never gets the editor, even when its category or schema code qualifies.
bool usesProfessionalEditor(const FilingTask &task)
{
    return !task.id.isEmpty() && isProfessionalEditorCategory(task.taxCategory, task.declarationSchemaCode);
}

// The flag alone is enough, but a message that speaks of logging in or authentication also counts.
// Lower-casing lets "Login" match; it leaves the Chinese words unchanged.
bool jobNeedsLogin(const FilingRefreshJob &job)
{
    const QString message = job.message.toLower();
    return job.loginRequired || message.contains(QStringLiteral("登录")) || message.contains(QStringLiteral("认证"))
           || message.contains(QLatin1String("login"));
}

bool hasIitCategory(const QStringList &categories)
{
    for (const QString &category : categories) {
        if (category.trimmed().toUpper() == QLatin1String("IIT"))
            return true;
    }
    return false;
}

QDate parseFilingPeriod(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    bool yearOk = false;
    bool monthOk = false;
    // A text without a dash leaves both flags false and so reaches the throw below. Month 13
    // converts to a number but makes an invalid date, which throws as well.
    const int year = parts.size() >= 2 ? parts[0].toInt(&yearOk) : 0;
    const int month = parts.size() >= 2 ? parts[1].toInt(&monthOk) : 0;
    const QDate date(year, month, 1);
    if (!yearOk || !monthOk || !date.isValid())
        throw kestrin::backend::ArgumentError(QStringLiteral("申报所属期格式不正确：") + text);
    return date;
}

QString previousMonthPeriod(QDate today)
{
    return kestrin::ui::formatFilingPeriod(QDate(today.year(), today.month(), 1).addMonths(-1));
}

QString formatTaxAmount(const Quantity &amount) { return kestrin::ui::groupThousands(amount.fixedText(2)); }

// The order matters because the conditions overlap. An IIT task already declared opens the editor,
// not its outcome, and a declared task with a snapshot goes to the outcome. Waiting for the user
// comes before everything else, and initialize is reached only by a task without a snapshot.
TaskAction taskActionFor(const FilingTask &task)
{
    if (isWaitingUserStatus(task.declareStatus))
        return TaskAction::recordsPage;
    if (usesProfessionalEditor(task))
        return TaskAction::professionalEditor;
    if (isDeclaredOrProcessing(task))
        return TaskAction::declarationOutcome;
    if (task.declarationSnapshotAvailable)
        return TaskAction::declarationSnapshot;
    if (task.accessReady && task.initializable && task.declareStatus == QLatin1String("waiting"))
        return TaskAction::initialize;
    return TaskAction::none;
}

bool isFinalRecordStatus(const QString &status)
{
    static const QStringList finals = {QStringLiteral("success"), QStringLiteral("partial"), QStringLiteral("failed"),
                                       QStringLiteral("waiting_user")};
    return finals.contains(status.trimmed().toLower());
}

bool isPaymentInProgress(const QString &status)
{
    static const QStringList running = {QStringLiteral("waiting_declaration"), QStringLiteral("queued"),
                                        QStringLiteral("starting"), QStringLiteral("processing")};
    return running.contains(status);
}

QString paymentStatusLabel(const PaymentProgress &progress)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"waiting_declaration", "等待申报完成"}, {"queued", "等待缴款"}, {"starting", "正在发起"},
        {"processing", "缴款处理中"},           {"success", "缴款成功"}, {"partial", "部分缴款成功"},
        {"failed", "缴款失败"},
    };
    const QString status = progress.status.toLower();
    for (const auto &[value, label] : labels) {
        if (status == QLatin1String(value))
            return QString::fromUtf8(label);
    }
    // A status missing from the table is shown as received, in its original case; an empty one
    // reads as still processing.
    return status.isEmpty() ? QStringLiteral("缴款处理中") : progress.status;
}

// Expects at least one task: with an empty list the report count equals the size and the texts
// would be those of a pure report submission.
DeclarationConfirmationTexts declarationConfirmationTexts(const QList<FilingTask> &selected)
{
    int reports = 0;
    int others = 0;
    Quantity payable;
    QStringList categories;
    for (const FilingTask &task : selected) {
        categories.append(task.taxCategory);
        if (isFinancialReportTask(task)) {
            ++reports;
        } else {
            ++others;
            // Reports add nothing to the sum. Two taxes of 100 and 50.5 plus one report give "2
            // 个税费申报事项，预计应缴 150.50 元、1 个财务报表报送事项" inside the text.
            payable += task.payableAmount;
        }
    }
    DeclarationConfirmationTexts texts;
    const bool allReports = reports == int(selected.size());
    texts.title = allReports ? QStringLiteral("确认提交报送")
                  : reports == 0 ? QStringLiteral("确认提交申报")
                                 : QStringLiteral("确认提交申报及报送");
    texts.confirmLabel = allReports ? QStringLiteral("确认报送") : QStringLiteral("确认提交");
    QStringList parts;
    if (others > 0)
        parts.append(QStringLiteral("%1 个税费申报事项，预计应缴 %2 元").arg(others).arg(formatTaxAmount(payable)));
    if (reports > 0)
        parts.append(QStringLiteral("%1 个财务报表报送事项").arg(reports));
    texts.text = QStringLiteral("本次提交") + parts.join(QStringLiteral("、"))
                 + QStringLiteral("。提交后由后台异步处理并同步税局结果。");
    texts.needsIitConfirmation = hasIitCategory(categories);
    return texts;
}

}  // namespace kestrin::finance::tax_filing
