/*
 * Holds the reimbursement form's values, fills them from the user, a stored draft and the advance
 * list, and packs them into one save request. start() launches the advance read and then the draft
 * read without waiting for either, so they may finish in any order; applyDraft and
 * applyOffsettableAdvances both merge the draft's advance into the list for that reason. The
 * methods behind the user's changes to category, lines and invoices finish with edited(), while
 * loading and resetting finish with changed(). All of them work on m_fields, whose line list must
 * keep at least one entry.
 */
#include "app/finance/spending/expense_reimbursement_form_state.h"

#include "app/backend/app_errors.h"
#include "app/business/shared/record_readers.h"
#include "app/finance/spending/payment_request_form_state.h"
#include "app/finance/spending/personal_advance_form_state.h"
#include "app/ui/format/clock.h"

namespace kestrin::finance {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::backend::jsonTextForm;
using kestrin::business::firstNonBlank;

namespace {

// A missing or malformed member reads as an empty array, so the loops in applyDraft need no check
// of their own.
Json draftMemberList(const Json &object, const char *key)
{
    const Json &value = jsonAt(object, key);
    return value.is_array() ? value : Json::array();
}

}  // namespace

// The blank line is there from the start, so the rule that the lines are never empty holds before
// start() runs.
ExpenseReimbursementFormState::ExpenseReimbursementFormState(SpendFormInputs inputs, QObject *parent)
    : SpendFormState(std::move(inputs), FinanceSpendScene::expenseReimbursement, parent)
{
    m_fields.reimbursementDate = kestrin::ui::currentDateTime();
    m_fields.lines = {newExpenseLineDraft()};
}

// Applicant and department are set before the loads begin; applyDraft later replaces them, falling
// back to the same user values where the draft has blanks. Only a form without a draft id looks
// for an earlier create.
void ExpenseReimbursementFormState::start()
{
    m_fields.applicant = user().name;
    m_fields.department = userDepartment();
    Q_EMIT changed();
    loadReimbursementFormOptions();
    if (draftId())
        loadDraft(FinanceSpendScene::expenseReimbursement, QStringLiteral("加载费用报销草稿失败: "));
    else
        checkEarlierCreate();
}

QCoro::Task<> ExpenseReimbursementFormState::loadReimbursementFormOptions()
{
    // The form can be destroyed while the request is pending. The guarded pointer is therefore
    // tested after the wait, and again in the handler and at the end, before any member is
    // touched.
    const QPointer<ExpenseReimbursementFormState> self(this);
    const SpendRepositoryPtr repository = this->repository();
    m_optionsLoading = true;
    Q_EMIT changed();
    try {
        QList<OffsettableAdvance> advances = co_await repository->fetchOffsettableAdvances();
        if (!self)
            co_return;
        // Cleared before the list is applied, because applying it emits changed() and views would
        // otherwise still see the old error beside the new list.
        m_advancesReadError.reset();
        applyOffsettableAdvances(std::move(advances));
    } catch (...) {
        // The choice list keeps what it had; the offset section says the read failed and offers it again.
        if (self)
            m_advancesReadError = kestrin::backend::errorTextForm(std::current_exception());
    }
    if (self) {
        m_optionsLoading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> ExpenseReimbursementFormState::retryOffsettableAdvances()
{
    // The flag is true from construction until the first load ends, so a retry during a load does
    // nothing and two reads started this way cannot overlap.
    if (m_optionsLoading)
        co_return;
    co_await loadReimbursementFormOptions();
}

void ExpenseReimbursementFormState::applyOffsettableAdvances(QList<OffsettableAdvance> fetched)
{
    m_fields.offsettableAdvances = std::move(fetched);
    // A draft may name an advance that the server no longer offers. It is appended so that the
    // saved choice can still be found, and the comparison by number keeps it from appearing twice.
    if (const auto &own = m_fields.draftAdvance) {
        const bool listed = std::any_of(m_fields.offsettableAdvances.cbegin(), m_fields.offsettableAdvances.cend(),
                                        [&own](const OffsettableAdvance &advance) { return advance.advanceNo == own->advanceNo; });
        if (!listed)
            m_fields.offsettableAdvances.append(*own);
    }
    Q_EMIT changed();
}

// Replaces the form's values with those of the record. Members missing from the record fall back
// to a default or a blank, and business, lines and invoices are cleared first so that nothing from
// before the load is mixed in.
void ExpenseReimbursementFormState::applyDraft(const Json &record)
{
    const Json detail = asStringKeyedMap(jsonAt(record, "detail"));
    const Json lines = draftMemberList(record, "lineItems");
    const Json invoices = draftMemberList(record, "invoices");
    const std::optional<QString> advanceNo = jsonTextForm(jsonAt(detail, "advanceRecordNo"));
    const Money advanceAmount = spendDecimal(jsonAt(detail, "advanceAvailableAmount"));

    m_fields.category = normalizeReimbursementCategory(memberText(record, "category"));
    m_fields.applicant = firstNonBlank({jsonAt(record, "applicant"), Json(user().name.toStdString())});
    m_fields.department = firstNonBlank({jsonAt(record, "department"), Json(userDepartment().toStdString())});
    m_fields.payeeMethod = pickAllowedOption(spendPayeeMethods(), jsonAt(detail, "payeeMethod"));
    m_fields.urgency = pickAllowedOption(spendUrgencies(), jsonAt(detail, "urgency"));
    m_fields.reimbursementDate = parseDraftDate(jsonAt(detail, "reimbursementDate"));
    // A draft that names an advance has offsetting switched on even when its flag is missing or
    // false. A number made only of blanks does not count as a name, and then no draft advance is
    // kept.
    const bool namesAdvance = advanceNo && !advanceNo->trimmed().isEmpty();
    m_fields.advanceOffsetEnabled = kestrin::business::readFlag(jsonAt(detail, "advanceOffsetEnabled")) || namesAdvance;
    m_fields.advanceRecordNo = advanceNo;
    m_fields.draftAdvance = namesAdvance ? std::optional(draftOffsettableAdvance(*advanceNo, advanceAmount)) : std::nullopt;
    m_fields.bankName = memberText(record, "payeeBankName");
    m_fields.accountNo = memberText(record, "payeeAccountNo");
    m_fields.relatedProject = memberText(record, "relatedProject");
    m_fields.summary = memberText(record, "summary");

    QHash<QString, QString> &business = m_fields.business;
    business.clear();
    for (const char *key : {"travelApplicationNo", "hospitalityObject", "cityReason", "feeMonth", "phoneNumber", "meetingName",
                            "organizer", "meetingApplicationNo", "carPlateNo", "vehicleUsage", "mileageRange", "supplierName"})
        business.insert(QString::fromLatin1(key), memberText(detail, key));
    const Json dateSpan(lineDateSpan(lines).toStdString());
    const Json routeSummary(lineRouteSummary(lines).toStdString());
    for (const char *key : {"travelRange", "meetingRange"})
        business.insert(QString::fromLatin1(key), firstNonBlank({jsonAt(detail, key), dateSpan}));
    for (const char *key : {"travelLocation", "hospitalityLocation", "meetingLocation"})
        business.insert(QString::fromLatin1(key), firstNonBlank({jsonAt(detail, key), routeSummary}));
    business.insert(QStringLiteral("travelAllowance"), numberInputText(jsonAt(detail, "travelAllowance")));
    for (const char *key : {"hospitalityCount", "companionCount", "hospitalityStandard"})
        business.insert(QString::fromLatin1(key), numberTextOrBlank(jsonAt(detail, key)));

    m_fields.lines.clear();
    for (const Json &entry : lines)
        m_fields.lines.append(expenseLineFromJson(entry));
    // Restores the rule that there is at least one line when the draft has none.
    if (m_fields.lines.isEmpty())
        m_fields.lines.append(newExpenseLineDraft());
    m_fields.invoices.clear();
    for (const Json &entry : invoices)
        m_fields.invoices.append(invoiceAttachmentFromJson(entry));
    // Needed when the advance list arrived before the draft: that merge had no draft advance to
    // add. If the list arrives later, its own call adds it. It comes after the lines and invoices
    // are filled because it emits changed().
    if (m_fields.draftAdvance)
        applyOffsettableAdvances(m_fields.offsettableAdvances);
    prefillFirstLineItem();
    Q_EMIT changed();
}

// Fills only a sole line whose item is blank, so an item that was typed or loaded is never
// overwritten. The size is tested first, which also keeps first() from being called on an empty
// list.
void ExpenseReimbursementFormState::prefillFirstLineItem()
{
    const ReimbursementCategory *category = findReimbursementCategory(m_fields.category.value_or(QString()));
    if (m_fields.lines.size() == 1 && m_fields.lines.first().item.trimmed().isEmpty() && category
        && !category->defaultLineItem.isEmpty())
        m_fields.lines.first().item = category->defaultLineItem;
}

// A name that normalizes to nothing leaves the form untouched. Otherwise the business fields and
// lines start over, since they belong to the previous category, while the summary, invoices and
// advance choice stay.
void ExpenseReimbursementFormState::chooseReimbursementCategory(const QString &value)
{
    const QString name = normalizeReimbursementCategory(value);
    if (name.isEmpty())
        return;
    m_fields.category = name;
    m_fields.business.clear();
    m_fields.lines = {newExpenseLineDraft()};
    prefillFirstLineItem();
    edited();
}

// Applicant, department, bank details, date and the loaded advance list are kept; only what was
// entered for the claim itself goes.
void ExpenseReimbursementFormState::resetReimbursementCategory()
{
    m_fields.category.reset();
    m_fields.summary.clear();
    m_fields.relatedProject.clear();
    m_fields.business.clear();
    m_fields.lines = {newExpenseLineDraft()};
    m_fields.invoices.clear();
    m_fields.advanceOffsetEnabled = false;
    m_fields.advanceRecordNo.reset();
    Q_EMIT changed();
}

// Unlike the first blank line, an added one takes over the category's default item, the user's
// department and the related project as it stands now. Later changes to the project do not reach
// lines already added.
void ExpenseReimbursementFormState::addExpenseLine()
{
    ExpenseLineDraft line = newExpenseLineDraft();
    if (const ReimbursementCategory *category = findReimbursementCategory(m_fields.category.value_or(QString())))
        line.item = category->defaultLineItem;
    line.department = userDepartment();
    line.projectName = m_fields.relatedProject.trimmed();
    m_fields.lines.append(line);
    edited();
}

void ExpenseReimbursementFormState::removeExpenseLine(int index)
{
    // The last remaining line cannot be removed, which keeps the list from becoming empty. An
    // index out of range is ignored.
    if (m_fields.lines.size() < 2 || index < 0 || index >= m_fields.lines.size())
        return;
    m_fields.lines.removeAt(index);
    edited();
}

// Overwrites whatever amount the line had; if either factor is unreadable, the amount becomes "0".
void ExpenseReimbursementFormState::recomputePurchaseAmount(int index)
{
    if (index < 0 || index >= m_fields.lines.size())
        return;
    ExpenseLineDraft &line = m_fields.lines[index];
    line.amount = purchaseAmountText(line.quantity, line.unitPrice);
    edited();
}

// Nothing is uploaded here. The item keeps the local file with a null file id and no amount, and
// the save request later carries that file along. A path that yields no usable file changes
// nothing.
void ExpenseReimbursementFormState::addPickedInvoice(const QString &path)
{
    const auto picked = pickedSpendFile(path);
    if (!picked)
        return;
    m_fields.invoices.append(
        InvoiceAttachmentItem{picked->first, picked->second, Json(), QString(), QString(), QStringLiteral("pending")});
    edited();
}

void ExpenseReimbursementFormState::removeInvoiceAttachment(int index)
{
    if (index < 0 || index >= m_fields.invoices.size())
        return;
    m_fields.invoices.removeAt(index);
    edited();
}

// Builds the request from the fields as they are, without checking them. The body has an id only
// when a draft is being edited. The title joins category and applicant, so "A" and "B" give "A-B".
SpendSaveRequest ExpenseReimbursementFormState::saveRequest()
{
    const QString category = normalizeReimbursementCategory(m_fields.category.value_or(QString()));
    const QString applicant = m_fields.applicant.trimmed();
    Json body = Json::object();
    if (draftId())
        body["id"] = *draftId();
    body["title"] = (category + QLatin1Char('-') + applicant).toStdString();
    body["applicant"] = applicant.toStdString();
    body["department"] = m_fields.department.trimmed().toStdString();
    body["category"] = category.toStdString();
    body["payeeAccount"] = payeeAccountText(m_fields.bankName, m_fields.accountNo).toStdString();
    body["payeeBankName"] = fieldTextOrNone(m_fields.bankName);
    body["payeeAccountNo"] = m_fields.accountNo.trimmed().toStdString();
    body["relatedProject"] = fieldTextOrNone(m_fields.relatedProject);
    body["summary"] = reimbursementSummaryText().toStdString();
    body["detail"] = buildReimbursementDetail();
    Json lineItems = Json::array();
    // A line without a department gets the user's own, not the text in the form's department
    // field.
    for (const ExpenseLineDraft &line : m_fields.lines)
        lineItems.push_back(expenseLineToJson(line, userDepartment()));
    body["lineItems"] = std::move(lineItems);
    SpendSaveRequest request{FinanceSpendScene::expenseReimbursement, std::move(body), "invoices", "fileName",
                             QString::fromLatin1(kReimbursementInvoiceFolder), {}};
    // An attachment's amount is the figure the server stored, echoed with its own digits (no typed rule
    // that would turn 1.505 into 0).
    for (const InvoiceAttachmentItem &invoice : m_fields.invoices)
        request.attachments.append({invoice.localFile, invoice.name, invoice.fileId, invoice.fileUrl,
                                    Json{{"amount", amountJson(kestrin::ui::Quantity::parse(invoice.amountField.trimmed().toStdString())
                                                                   .value_or(kestrin::ui::Quantity{}))},
                                         {"status", invoice.status.toStdString()}}});
    return request;
}

}  // namespace kestrin::finance
