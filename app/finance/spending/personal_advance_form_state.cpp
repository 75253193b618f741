/*
 * Moves a personal advance between a stored draft, the form's fields and the body of a save.
 * applyDraft fills m_fields from the document, checkBeforeSave applies the same rules to a draft
 * and a submission, and saveRequest builds the JSON without checking anything again. All of them
 * share m_fields, which callers can also change through fields().
 */
#include "app/finance/spending/personal_advance_form_state.h"

#include "app/finance/spending/spend_form_values.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

namespace kestrin::finance {

using kestrin::backend::jsonAt;

// Built once and shared. The texts double as stored values, so changing one also changes what
// applyDraft accepts from existing drafts.
const QStringList &personalAdvanceTypes()
{
    static const QStringList types = {QStringLiteral("差旅借支"), QStringLiteral("项目备用金"), QStringLiteral("行政采购借支"),
                                      QStringLiteral("市场活动借支")};
    return types;
}

const QStringList &spendPayeeMethods()
{
    static const QStringList methods = {QStringLiteral("银行转账"), QStringLiteral("支付宝"), QStringLiteral("微信")};
    return methods;
}

PersonalAdvanceFormState::PersonalAdvanceFormState(SpendFormInputs inputs, QObject *parent)
    : SpendFormState(std::move(inputs), FinanceSpendScene::personalAdvance, parent)
{
    // The struct gives this date no default, so a new advance starts at the current time.
    m_fields.expectedRepaymentDate = kestrin::ui::currentDateTime();
}

void PersonalAdvanceFormState::start()
{
    // The type field is handed over because it is cleared when there is no draft to load, which
    // makes the user choose one despite the struct's default.
    startWithTypeOrDraft(m_fields.advanceType, FinanceSpendScene::personalAdvance, QStringLiteral("加载个人借支草稿失败: "));
}

void PersonalAdvanceFormState::applyDraft(const Json &document)
{
    // Read from "code" and kept in the form only; saveRequest identifies the draft by its id and
    // does not send this number.
    m_fields.documentNo = memberText(document, "code");
    m_fields.advanceType = pickAllowedOption(personalAdvanceTypes(), jsonAt(document, "advanceType"));
    m_fields.payeeMethod = pickAllowedOption(spendPayeeMethods(), jsonAt(document, "payeeMethod"));
    m_fields.expectedRepaymentDate = parseDraftDate(jsonAt(document, "expectedRepaymentDate"));
    m_fields.amount = numberInputText(jsonAt(document, "amount"));
    m_fields.relatedProject = memberText(document, "relatedProject");
    m_fields.bankName = memberText(document, "payeeBankName");
    m_fields.accountNo = memberText(document, "payeeAccountNo");
    m_fields.summary = memberText(document, "summary");
    // Sent after the last field is set, so that listeners see the whole draft.
    Q_EMIT changed();
}

std::optional<QString> PersonalAdvanceFormState::checkBeforeSave(bool)
{
    // A draft needs every field a submission needs.
    if (m_fields.advanceType.trimmed().isEmpty())
        return QStringLiteral("请选择借支类型");
    // An unreadable figure gets its own message before the test for a positive amount, which could
    // only call it invalid.
    if (const auto problem = typedFigureProblem(m_fields.amount, kestrin::ui::NumberKind::amount))
        return QStringLiteral("借支金额：") + *problem;
    if (!parseSpendAmount(m_fields.amount).isPositive())
        return QStringLiteral("请输入有效借支金额");
    if (m_fields.accountNo.trimmed().isEmpty())
        return QStringLiteral("请填写收款账号");
    // Only a bank transfer needs a bank; with "支付宝" or "微信" the name may stay blank. The
    // comparison uses the exact text from spendPayeeMethods, so a change there must be made here
    // too.
    if (m_fields.payeeMethod == QStringLiteral("银行转账") && m_fields.bankName.trimmed().isEmpty())
        return QStringLiteral("银行转账请填写开户行");
    if (m_fields.summary.trimmed().isEmpty())
        return QStringLiteral("请填写借支事由");
    return std::nullopt;
}

SpendSaveRequest PersonalAdvanceFormState::saveRequest()
{
    Json body = Json::object();
    // Present only for a re-opened draft; a new advance has no "id" key.
    if (draftId())
        body["id"] = *draftId();
    body["title"] = (m_fields.advanceType + QLatin1Char('-') + user().name).toStdString();
    body["applicant"] = user().name.toStdString();
    body["department"] = userDepartment().toStdString();
    body["advanceType"] = m_fields.advanceType.toStdString();
    body["amount"] = amountJson(parseSpendAmount(m_fields.amount));
    // Only the day is sent; the time of day the constructor put in is dropped.
    body["expectedRepaymentDate"] = kestrin::ui::formatDateYmd(m_fields.expectedRepaymentDate).toStdString();
    body["relatedProject"] = fieldTextOrNone(m_fields.relatedProject);
    body["payeeMethod"] = m_fields.payeeMethod.toStdString();
    // May be blank for the methods that need no bank, unlike the account number, which
    // checkBeforeSave requires.
    body["payeeBankName"] = fieldTextOrNone(m_fields.bankName);
    body["payeeAccountNo"] = m_fields.accountNo.trimmed().toStdString();
    body["summary"] = m_fields.summary.trimmed().toStdString();
    // The attachment members keep their defaults, because an advance carries no files.
    SpendSaveRequest request;
    request.scene = FinanceSpendScene::personalAdvance;
    request.body = std::move(body);
    return request;
}

}  // namespace kestrin::finance
