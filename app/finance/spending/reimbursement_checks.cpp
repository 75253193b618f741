// The expense reimbursement's totals, offset, "detail" and save checks.
#include "app/finance/spending/expense_reimbursement_form_state.h"

#include "app/ui/format/date_format.h"

namespace kestrin::finance {

namespace {

// Decides how buildReimbursementDetail writes a field and whether checkLineAmounts tests it as a
// figure.
enum class BusinessKind {
    text,
    amount,          // 0 when blank
    optionalAmount,  // null when blank
    count,
};

// One entry of a category's "detail". The key names both the form's business field and the JSON
// member.
struct BusinessKey
{
    const char *key;
    BusinessKind kind = BusinessKind::text;
    // Needed for every kind but text, since checkLineAmounts puts it in front of the problem; text
    // fields never reach that message.
    const char *label = nullptr;  // the figure's name in its messages
};

// The business fields each category saves in "detail", in order.
QList<BusinessKey> businessKeysOf(const QString &code)
{
    // The allowance is a business field, not a line, yet reimbursementTotal adds it to the claim.
    if (code == QLatin1String("EXP02"))
        return {{"travelApplicationNo"}, {"travelRange"}, {"travelLocation"}, {"travelAllowance", BusinessKind::amount, "差旅补助"}};
    if (code == QLatin1String("EXP03"))
        return {{"hospitalityObject"}, {"hospitalityLocation"}, {"hospitalityCount", BusinessKind::count, "招待人数"},
                {"companionCount", BusinessKind::count, "陪同人数"}, {"hospitalityStandard", BusinessKind::optionalAmount, "人均标准"}};
    if (code == QLatin1String("EXP04"))
        return {{"cityReason"}};
    if (code == QLatin1String("EXP05"))
        return {{"feeMonth"}, {"phoneNumber"}};
    if (code == QLatin1String("EXP06"))
        return {{"meetingName"}, {"organizer"}, {"meetingRange"}, {"meetingLocation"}, {"meetingApplicationNo"}};
    if (code == QLatin1String("EXP07"))
        return {{"carPlateNo"}, {"vehicleUsage"}, {"mileageRange"}};
    if (code == QLatin1String("EXP08"))
        return {{"supplierName"}};
    // EXP01 and a category without a record save no fields of their own.
    return {};
}

// A business field that must be filled before a submission, with the message shown when it is not.
struct RequiredField
{
    const char *key;
    const char *text;
};

// The fields a category requires for a submission, in the order they are checked (hospitalityCount
// and feeMonth have rules of their own).
QList<RequiredField> requiredFieldsOf(const QString &code)
{
    if (code == QLatin1String("EXP02"))
        return {{"travelApplicationNo", "差旅费用报销必须关联出差申请单"}, {"travelRange", "请填写出差起止时间"},
                {"travelLocation", "请填写出差地点"}};
    if (code == QLatin1String("EXP03"))
        return {{"hospitalityObject", "请填写招待对象"}, {"hospitalityLocation", "请填写招待地点"},
                {"hospitalityCount", "请填写招待人数"}};
    if (code == QLatin1String("EXP04"))
        return {{"cityReason", "请填写市内交通业务说明"}};
    if (code == QLatin1String("EXP05"))
        return {{"feeMonth", "请按 YYYY-MM 格式填写费用月份"}, {"phoneNumber", "请填写报销对应手机号"}};
    if (code == QLatin1String("EXP06"))
        return {{"meetingName", "请填写培训/会议名称"}, {"meetingRange", "请填写参加时间"}, {"meetingLocation", "请填写参加地点"}};
    if (code == QLatin1String("EXP07"))
        return {{"carPlateNo", "请填写车牌号"}, {"vehicleUsage", "请填写车辆用途"}};
    if (code == QLatin1String("EXP08"))
        return {{"supplierName", "请填写供应商或商家名称"}};
    return {};
}

// Compares the whole text, so the caller trims it first. These items need a route in a travel
// claim.
bool isTransportItem(const QString &item)
{
    return QStringList{QStringLiteral("机票"), QStringLiteral("火车票"), QStringLiteral("高铁"), QStringLiteral("市内交通")}.contains(item);
}

// False for text that gives no number as well as for zero, so one test covers a missing and a
// useless figure.
bool isPositiveDecimal(const QString &text, kestrin::ui::NumberKind kind)
{
    const auto value = decimalOrNull(text, kind);
    return value && value->isPositive();
}

}  // namespace

QString ExpenseReimbursementFormState::categoryCode() const
{
    // With no category chosen this is "", which matches none of the code comparisons below.
    return reimbursementCategoryCode(m_fields.category.value_or(QString()));
}

std::optional<Quantity> ExpenseReimbursementFormState::reimbursementTotal() const
{
    // None while any figure cannot be read: a total without it would be no total of the form.
    Quantity total;
    for (const ExpenseLineDraft &line : m_fields.lines) {
        const auto amount = typedSpendAmount(line.amount);
        if (!amount)
            return std::nullopt;
        total += *amount;
    }
    // Lines of 300 and 200 with an allowance of 80 total 580 under EXP02. Under another category
    // the allowance is ignored, even if the field still holds a figure.
    if (categoryCode() == QLatin1String("EXP02")) {
        const auto allowance = typedSpendAmount(businessField(QStringLiteral("travelAllowance")));
        if (!allowance)
            return std::nullopt;
        total += *allowance;
    }
    return total;
}

// Looks the chosen number up in the list of offsettable advances first, so its balance is
// preferred over the one kept with the draft.
std::optional<OffsettableAdvance> ExpenseReimbursementFormState::selectedOffsettableAdvance() const
{
    const QString chosen = m_fields.advanceRecordNo.value_or(QString());
    if (!m_fields.advanceRecordNo)
        return std::nullopt;
    for (const OffsettableAdvance &advance : m_fields.offsettableAdvances)
        if (advance.advanceNo == chosen)
            return advance;
    // The draft's own advance may be missing from the list; this keeps the choice of a re-opened
    // claim resolvable.
    if (m_fields.draftAdvance && m_fields.draftAdvance->advanceNo == chosen)
        return m_fields.draftAdvance;
    return std::nullopt;
}

// Zero means there is nothing to offset: the switch is off or the chosen advance is not found.
// None means the total itself could not be worked out, and callers must keep the two apart.
std::optional<Quantity> ExpenseReimbursementFormState::advanceOffsetAmount() const
{
    if (!m_fields.advanceOffsetEnabled)
        return Quantity{};
    const auto advance = selectedOffsettableAdvance();
    if (!advance)
        return Quantity{};
    const auto total = reimbursementTotal();
    if (!total)
        return std::nullopt;
    const Quantity available = quantityOf(advance->availableAmount);
    // The offset exceeds neither the claim nor the balance: a total of 500 against 300 available
    // gives 300, a total of 200 gives 200.
    return total->compareTo(available) < 0 ? *total : available;
}

// A typed summary wins. Three categories fall back on a business field that already explains the
// claim; for the others a blank summary stays blank and stops a submission.
QString ExpenseReimbursementFormState::reimbursementSummaryText() const
{
    const QString summary = m_fields.summary.trimmed();
    if (!summary.isEmpty())
        return summary;
    const QString code = categoryCode();
    if (code == QLatin1String("EXP04"))
        return businessField(QStringLiteral("cityReason")).trimmed();
    if (code == QLatin1String("EXP06"))
        return businessField(QStringLiteral("meetingName")).trimmed();
    if (code == QLatin1String("EXP07"))
        return businessField(QStringLiteral("vehicleUsage")).trimmed();
    return QString();
}

Json ExpenseReimbursementFormState::buildReimbursementDetail() const
{
    Json detail = Json::object();
    detail["reimbursementDate"] = kestrin::ui::formatDateYmd(m_fields.reimbursementDate).toStdString();
    detail["payeeMethod"] = m_fields.payeeMethod.toStdString();
    detail["urgency"] = m_fields.urgency.toStdString();
    detail["advanceOffsetEnabled"] = m_fields.advanceOffsetEnabled;
    // With the switch off the three advance keys are left out altogether, even if an advance is
    // still chosen.
    if (m_fields.advanceOffsetEnabled) {
        const auto advance = selectedOffsettableAdvance();
        detail["advanceRecordNo"] = m_fields.advanceRecordNo ? Json(m_fields.advanceRecordNo->toStdString()) : Json();
        // Null when the chosen number matches no known advance; the offset below is then zero.
        detail["advanceAvailableAmount"] = advance ? amountJson(quantityOf(advance->availableAmount)) : Json();
        const auto offset = advanceOffsetAmount();
        // checkBeforeSave tests the total only for a submission, so a draft can arrive here
        // without one. Throwing stops the save instead of storing a false offset.
        if (!offset)
            throw kestrin::ui::MoneyOverflow();  // the save reports it
        detail["advanceOffsetAmount"] = amountJson(*offset);
    }
    // Only the current category's keys are written, so values typed under another category do not
    // reach the body.
    for (const BusinessKey &field : businessKeysOf(categoryCode())) {
        const QString text = businessField(QString::fromLatin1(field.key));
        switch (field.kind) {
        case BusinessKind::text:
            detail[field.key] = fieldTextOrNone(text);
            break;
        case BusinessKind::amount:
            detail[field.key] = amountJson(parseSpendAmount(text));
            break;
        case BusinessKind::optionalAmount:
            // Blank is stored as null to differ from a typed 0; the amount kind above stores 0 for
            // both.
            detail[field.key] = text.trimmed().isEmpty() ? Json() : amountJson(parseSpendAmount(text));
            break;
        case BusinessKind::count: {
            const auto count = countOrNull(text);
            // A blank count becomes null, not zero.
            detail[field.key] = count ? Json(*count) : Json();
            break;
        }
        }
    }
    return detail;
}

std::optional<QString> ExpenseReimbursementFormState::checkBeforeSave(bool submit)
{
    // Messages from the last attempt go first; otherwise a corrected line would keep its old one.
    for (ExpenseLineDraft &line : m_fields.lines)
        line.checkText.reset();
    // The category comes before the figures because it decides which business fields
    // checkLineAmounts looks at.
    if (m_fields.category.value_or(QString()).trimmed().isEmpty())
        return QStringLiteral("请先选择报销类型");
    // A draft stores the figures as a submission would send them.
    if (auto failed = checkLineAmounts())
        return failed;
    if (!submit)
        return std::nullopt;
    if (m_fields.lines.isEmpty())
        return QStringLiteral("请至少填写一条费用明细");
    // Kept apart from the zero test below, so that a total that cannot be formed is not reported
    // as an empty claim.
    const auto total = reimbursementTotal();
    if (!total)
        return QStringLiteral("金额超出可处理的范围，请检查金额");
    if (!total->isPositive())
        return QStringLiteral("费用明细总金额必须大于 0");
    if (m_fields.accountNo.trimmed().isEmpty())
        return QStringLiteral("请填写收款账号");
    if (m_fields.bankName.trimmed().isEmpty())
        return QStringLiteral("请填写开户行");
    // Tests the derived text, so an EXP04 claim passes with only cityReason filled in.
    if (reimbursementSummaryText().isEmpty())
        return QStringLiteral("请填写报销说明");
    if (auto failed = checkCategoryFields())
        return failed;
    if (auto failed = checkAdvanceOffset())
        return failed;
    if (auto failed = checkExpenseLines())
        return failed;
    // An invoice entry without a name does not count as an attachment.
    const bool anyNamedInvoice = std::any_of(m_fields.invoices.cbegin(), m_fields.invoices.cend(),
                                             [](const InvoiceAttachmentItem &invoice) { return !invoice.name.trimmed().isEmpty(); });
    if (!anyNamedInvoice)
        return QStringLiteral("请至少补充一项发票附件");
    return std::nullopt;
}

// Reports the first missing field in the order of requiredFieldsOf.
std::optional<QString> ExpenseReimbursementFormState::checkCategoryFields() const
{
    for (const RequiredField &field : requiredFieldsOf(categoryCode())) {
        const QString key = QString::fromLatin1(field.key);
        const QString value = businessField(key);
        bool filled = !value.trimmed().isEmpty();
        // Being filled in is not enough for these two: a hospitalityCount of "0" is not blank but
        // still fails, and feeMonth must be a valid month.
        if (key == QLatin1String("hospitalityCount"))
            filled = parseCountInput(value) > 0;
        else if (key == QLatin1String("feeMonth"))
            filled = isValidFeeMonth(value);
        if (!filled)
            return QString::fromUtf8(field.text);
    }
    return std::nullopt;
}

std::optional<QString> ExpenseReimbursementFormState::checkAdvanceOffset() const
{
    if (!m_fields.advanceOffsetEnabled)
        return std::nullopt;
    // The balance sent is the one the section shows from a read; a failed read has none to show.
    if (m_advancesReadError)
        return QStringLiteral("可冲销借支读取失败，请在“借支冲销”中点击“重新读取”后再提交");
    if (m_fields.advanceRecordNo.value_or(QString()).trimmed().isEmpty())
        return QStringLiteral("请选择需要冲销的个人借支单");
    // The total is already known to be positive here, so a zero offset comes from an advance that
    // is not found or has no balance left. A missing offset is treated as zero and fails too.
    if (!advanceOffsetAmount().value_or(Quantity{}).isPositive())
        return QStringLiteral("冲销金额必须大于 0");
    return std::nullopt;
}

std::optional<QString> ExpenseReimbursementFormState::checkLineAmounts()
{
    using kestrin::ui::NumberKind;
    // In the order the form shows them: the category's figures above the lines. A negative line
    // would lower the claim; it is a wrong figure, not a refund.
    for (const BusinessKey &field : businessKeysOf(categoryCode())) {
        // Text has no figure to test, and its label is null.
        if (field.kind == BusinessKind::text)
            continue;
        const QString text = businessField(QString::fromLatin1(field.key));
        if (const auto problem = typedFigureProblem(text, field.kind == BusinessKind::count ? NumberKind::count : NumberKind::amount))
            return QString::fromUtf8(field.label) + QStringLiteral("：") + *problem;
    }
    // The lines are changed in place so that the form can mark the wrong one. The checks stop at
    // the first bad figure, leaving at most one line marked.
    for (int i = 0; i < m_fields.lines.size(); ++i) {
        ExpenseLineDraft &line = m_fields.lines[i];
        if (const auto amount = typedFigureProblem(line.amount, NumberKind::amount))
            line.checkText = *amount;
        else if (const auto nights = typedFigureProblem(line.nights, NumberKind::count))
            line.checkText = QStringLiteral("住宿天数：") + *nights;
        else if (const auto quantity = typedFigureProblem(line.quantity, NumberKind::quantity))
            line.checkText = QStringLiteral("采购数量：") + *quantity;
        else if (const auto price = typedFigureProblem(line.unitPrice, NumberKind::unitPrice))
            line.checkText = QStringLiteral("采购单价：") + *price;
        else
            continue;
        // Users count lines from one: index 0 is reported as "第 1 条".
        return QStringLiteral("第 %1 条费用明细：").arg(i + 1) + *line.checkText;
    }
    return std::nullopt;
}

// Applies the category's rules to each line and stops at the first failure. checkLineAmounts has
// to run before it, since it tests whether figures are present, not why one is unreadable.
std::optional<QString> ExpenseReimbursementFormState::checkExpenseLines()
{
    const QString code = categoryCode();
    for (int i = 0; i < m_fields.lines.size(); ++i) {
        ExpenseLineDraft &line = m_fields.lines[i];
        // A line without a positive amount adds nothing to the claim, so an empty row does not
        // block a submission.
        if (!parseSpendAmount(line.amount).isPositive())
            continue;
        const QString item = line.item.trimmed();
        std::optional<QString> failed;
        if (item.isEmpty())
            failed = QStringLiteral("请填写费用项目");
        else if (code == QLatin1String("EXP02") && isTransportItem(item) && line.route.trimmed().isEmpty())
            failed = QStringLiteral("交通类明细请填写出发地和目的地");
        else if (code == QLatin1String("EXP02") && item == QStringLiteral("住宿") && countOrNull(line.nights).value_or(0) < 1)
            failed = QStringLiteral("住宿类明细请填写住宿天数");
        else if (code == QLatin1String("EXP04") && line.route.trimmed().isEmpty())
            failed = QStringLiteral("请填写起点和终点");
        else if (code == QLatin1String("EXP04") && line.transportMode.trimmed().isEmpty())
            failed = QStringLiteral("请选择交通方式");
        else if (code == QLatin1String("EXP08") && !isPositiveDecimal(line.quantity, kestrin::ui::NumberKind::quantity))
            failed = QStringLiteral("请填写采购数量");
        else if (code == QLatin1String("EXP08") && !isPositiveDecimal(line.unitPrice, kestrin::ui::NumberKind::unitPrice))
            failed = QStringLiteral("请填写采购单价");
        // The line keeps the bare message, while the returned text adds the line's number for
        // display away from it.
        if (failed) {
            line.checkText = failed;
            return QStringLiteral("第 %1 条费用明细：").arg(i + 1) + *failed;
        }
    }
    return std::nullopt;
}

}  // namespace kestrin::finance
