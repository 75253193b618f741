/*
 * Moves a payment request between a stored draft, the form's fields and the body of a save. A
 * draft document fills m_fields, the evidence methods change its attachment list, checkBeforeSave
 * judges the fields, and saveRequest turns them into JSON plus the files to attach. Everything
 * works on the one m_fields, which callers can also write through fields(). saveRequest repeats
 * none of the checks, so it relies on checkBeforeSave having passed.
 */
#include "app/finance/spending/payment_request_form_state.h"

#include "app/business/shared/record_readers.h"
#include "app/finance/spending/spend_form_values.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

namespace kestrin::finance {

using kestrin::backend::jsonAt;

// Built on the first call and shared afterwards, so the returned reference stays valid. These
// texts are also the stored values: applyDraft matches a draft against them and saveRequest sends
// them unchanged.
const QStringList &paymentRequestTypes()
{
    static const QStringList types = {QStringLiteral("供应商付款"), QStringLiteral("服务费付款"), QStringLiteral("行政付款"),
                                      QStringLiteral("对私劳务付款")};
    return types;
}

const QStringList &spendUrgencies()
{
    static const QStringList urgencies = {QStringLiteral("normal"), QStringLiteral("urgent")};
    return urgencies;
}

// The outer trim removes the joining blank when one part is missing: "Bank A" and " 123 " give
// "Bank A 123", "" and "123" give "123", and two blank parts give "".
QString payeeAccountText(const QString &bankName, const QString &accountNo)
{
    return (bankName.trimmed() + QLatin1Char(' ') + accountNo.trimmed()).trimmed();
}

PaymentRequestFormState::PaymentRequestFormState(SpendFormInputs inputs, QObject *parent)
    : SpendFormState(std::move(inputs), FinanceSpendScene::paymentRequest, parent)
{
    // The field has no default in the struct, so a new request starts at the current time until a
    // draft replaces it.
    m_fields.expectedDate = kestrin::ui::currentDateTime();
}

void PaymentRequestFormState::start()
{
    startWithTypeOrDraft(m_fields.paymentType, FinanceSpendScene::paymentRequest, QStringLiteral("加载付款申请草稿失败: "));
}

void PaymentRequestFormState::applyDraft(const Json &document)
{
    m_fields.paymentType = pickAllowedOption(paymentRequestTypes(), jsonAt(document, "paymentType"));
    m_fields.payeeType = pickAllowedOption({QStringLiteral("enterprise"), QStringLiteral("person")}, jsonAt(document, "payeeType"));
    m_fields.urgency = pickAllowedOption(spendUrgencies(), jsonAt(document, "urgency"));
    m_fields.expectedDate = parseDraftDate(jsonAt(document, "expectedDate"));
    m_fields.payeeName = memberText(document, "payeeName");
    m_fields.amount = numberInputText(jsonAt(document, "amount"));
    // The first non-blank text wins. saveRequest writes relation to both contractNo and
    // relationText, so a draft saved here is found under the first key; projectName serves only
    // documents where both are blank.
    m_fields.relation = kestrin::business::firstNonBlank(
        {jsonAt(document, "contractNo"), jsonAt(document, "relationText"), jsonAt(document, "projectName")});
    m_fields.summary = memberText(document, "summary");
    m_fields.bankName = memberText(document, "payeeBankName");
    m_fields.accountNo = memberText(document, "payeeAccountNo");
    // The draft replaces the list. Without this, applying a document twice would show its evidence
    // twice.
    m_fields.evidence.clear();
    const Json &evidence = jsonAt(document, "evidenceList");
    // Anything but an array leaves the evidence empty instead of failing the whole draft.
    if (evidence.is_array())
        for (const Json &element : evidence)
            m_fields.evidence.append(parsePaymentAttachment(element));
    // Sent once, after the last field is set, so that listeners do not read a half-filled form.
    Q_EMIT changed();
}

void PaymentRequestFormState::addPickedEvidence(const QString &path)
{
    const auto picked = pickedSpendFile(path);
    // With no file to add, the list stays as it was and the form does not count as edited.
    if (!picked)
        return;
    m_fields.evidence.append(PaymentEvidenceItem{picked->first, picked->second, Json(), QString(), QStringLiteral("合同"),
                                                 QStringLiteral("complete")});
    edited();
}

void PaymentRequestFormState::removePaymentAttachment(int index)
{
    // removeAt needs an existing index, so one outside the list is ignored.
    if (index < 0 || index >= m_fields.evidence.size())
        return;
    m_fields.evidence.removeAt(index);
    edited();
}

// Returns the message of the first failed check, or none when the save may go on. The order of the
// checks therefore decides which problem the user reads first.
std::optional<QString> PaymentRequestFormState::checkBeforeSave(bool submit)
{
    if (m_fields.paymentType.trimmed().isEmpty())
        return QStringLiteral("请选择付款类型");
    // A draft keeps what a submission may send: a payment is never negative.
    if (const auto problem = typedFigureProblem(m_fields.amount, kestrin::ui::NumberKind::amount))
        return QStringLiteral("付款金额：") + *problem;
    if (!submit)
        return std::nullopt;
    if (m_fields.payeeName.trimmed().isEmpty())
        return QStringLiteral("请填写收款方名称");
    // A readable figure is enough for a draft; a submission also needs one above zero.
    if (!parseSpendAmount(m_fields.amount).isPositive())
        return QStringLiteral("请填写有效付款金额");
    if (m_fields.accountNo.trimmed().isEmpty() || m_fields.bankName.trimmed().isEmpty())
        return QStringLiteral("请填写完整收款方账户信息");
    if (m_fields.summary.trimmed().isEmpty())
        return QStringLiteral("请填写付款说明");
    if (m_fields.evidence.isEmpty())
        return QStringLiteral("请至少上传一项付款附件");
    return std::nullopt;
}

SpendSaveRequest PaymentRequestFormState::saveRequest()
{
    Json body = Json::object();
    // The key is left out for a new request, not sent as null.
    if (draftId())
        body["id"] = *draftId();
    const QString payeeName = m_fields.payeeName.trimmed();
    // A draft may lack a payee, and its title then ends in the dash: "供应商付款-".
    body["title"] = (m_fields.paymentType + QLatin1Char('-') + payeeName).toStdString();
    body["applicant"] = user().name.toStdString();
    body["department"] = userDepartment().toStdString();
    body["payeeName"] = payeeName.toStdString();
    body["payeeType"] = m_fields.payeeType.toStdString();
    body["paymentType"] = m_fields.paymentType.toStdString();
    body["amount"] = amountJson(parseSpendAmount(m_fields.amount));
    body["expectedDate"] = kestrin::ui::formatDateYmd(m_fields.expectedDate).toStdString();
    body["contractNo"] = fieldTextOrNone(m_fields.relation);
    body["relationText"] = fieldTextOrNone(m_fields.relation);
    body["urgency"] = m_fields.urgency.toStdString();
    // The joined text is sent beside its two parts; applyDraft reads back only the parts.
    body["payeeAccount"] = payeeAccountText(m_fields.bankName, m_fields.accountNo).toStdString();
    body["payeeBankName"] = m_fields.bankName.trimmed().toStdString();
    body["payeeAccountNo"] = m_fields.accountNo.trimmed().toStdString();
    body["summary"] = m_fields.summary.trimmed().toStdString();
    // "evidenceList" is also the key applyDraft reads, so the two must change together. The body
    // is moved away here; add nothing to it below.
    SpendSaveRequest request{FinanceSpendScene::paymentRequest, std::move(body), "evidenceList", "name",
                             QString::fromLatin1(kPaymentEvidenceFolder), {}};
    // Evidence from the draft goes along with newly picked files, in list order, so an item
    // removed from the form is missing from the next save.
    for (const PaymentEvidenceItem &item : m_fields.evidence)
        request.attachments.append({item.localFile, item.name, item.fileId, item.fileUrl,
                                    Json{{"type", item.type.toStdString()}, {"status", item.status.toStdString()}}});
    return request;
}

}  // namespace kestrin::finance
