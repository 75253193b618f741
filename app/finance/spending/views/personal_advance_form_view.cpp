#include "app/finance/spending/views/personal_advance_form_view.h"

#include "app/finance/spending/spend_form_values.h"
#include "app/finance/spending/views/finance_form_cards.h"
#include "app/finance/spending/views/finance_form_fields.h"
#include "app/finance/spending/views/spend_form_text.h"
#include "app/finance/spending/views/spend_type_guides.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QVBoxLayout>

namespace kestrin::finance {

namespace {
const QString kBankTransfer = QStringLiteral("银行转账");
}

PersonalAdvanceFormView::PersonalAdvanceFormView(SpendFormInputs inputs, SpendFormViewOptions options, QWidget *parent)
    : SpendFormView(new PersonalAdvanceFormState(std::move(inputs)), QStringLiteral("个人借支"), std::move(options), true,
                    parent)
{
    PersonalAdvanceFields &f = advance()->fields();
    const QString department = spendDepartmentText(advance()->userDepartment());

    auto *basic = newFinanceFieldGrid(4);
    m_type = new FinanceSelectField(QStringLiteral("借支类型"), personalAdvanceTypes(), true);
    connect(m_type, &FinanceSelectField::chosen, this, [this](const QString &type) {
        advance()->fields().advanceType = type;
        advance()->edited();
    });
    m_amount = boundText(QStringLiteral("借支金额"), QStringLiteral("请输入借支金额"), true, &f.amount, 1, true);
    m_repayment = new FinanceDateField(QStringLiteral("预计归还日"), f.expectedRepaymentDate.date(), true);
    connect(m_repayment, &FinanceDateField::picked, this, [this](QDate day) {
        advance()->fields().expectedRepaymentDate = QDateTime(day, QTime(0, 0));
        advance()->edited();
    });
    m_project = boundText(QStringLiteral("关联项目/业务场景"), QStringLiteral("请输入项目、订单、活动或业务场景"), false,
                          &f.relatedProject);
    addFinanceGridItem(basic, m_type);
    addFinanceGridItem(basic, m_amount);
    addFinanceGridItem(basic, new FinanceReadOnlyField(QStringLiteral("借支人"), advance()->user().name, true));
    addFinanceGridItem(basic, new FinanceReadOnlyField(QStringLiteral("所属部门"), department, true));
    addFinanceGridItem(basic, new FinanceReadOnlyField(QStringLiteral("申请日期"),
                                                       kestrin::ui::formatDateYmd(kestrin::ui::currentDateTime()), true));
    addFinanceGridItem(basic, m_repayment);
    addFinanceGridItem(basic, m_project, 2);

    auto *payee = newFinanceFieldGrid(3);
    m_method = new FinanceSelectField(QStringLiteral("收款方式"), spendPayeeMethods(), true);
    connect(m_method, &FinanceSelectField::chosen, this, [this](const QString &method) {
        advance()->fields().payeeMethod = method;
        advance()->edited();
    });
    m_bank = boundText(QStringLiteral("开户行"), QStringLiteral("银行转账时填写开户行"), true, &f.bankName);
    m_account = boundText(QStringLiteral("账号"), QStringLiteral("请输入银行卡号、支付宝账号或微信号"), true, &f.accountNo);
    addFinanceGridItem(payee, m_method);
    addFinanceGridItem(payee, m_bank);
    addFinanceGridItem(payee, m_account);

    m_summary = boundText(QStringLiteral("用途说明"), QString(), true, &f.summary, 4);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new FinanceFormSectionCard(QStringLiteral("基本信息"), basic));
    column->addWidget(new FinanceFormSectionCard(QStringLiteral("收款信息"), payee));
    column->addWidget(new FinanceFormSectionCard(QStringLiteral("借支说明"), m_summary));
    column->addStretch(1);  // beside a taller side panel the sections keep their height
    begin(body);
}

PersonalAdvanceFormState *PersonalAdvanceFormView::advance() const
{
    return static_cast<PersonalAdvanceFormState *>(state());
}

void PersonalAdvanceFormView::refresh()
{
    const PersonalAdvanceFields &f = advance()->fields();
    const std::optional<SpendTypeGuide> guide = personalAdvanceGuide(f.advanceType);
    if (hasDraftId()) {
        page()->setTitle(QStringLiteral("重提个人借支"));
        page()->setSubtitle(QStringLiteral("当前根据 ") + (f.documentNo.isEmpty() ? QStringLiteral("原借支单") : f.documentNo)
                            + QStringLiteral(" 预填充借支内容，请确认金额、收款信息和用途说明。"));
    } else if (!f.advanceType.isEmpty()) {
        page()->setTitle(QStringLiteral("新建") + f.advanceType);
        page()->setSubtitle((guide ? guide->description : QString()) + QStringLiteral(" 请确认收款信息和用途说明后提交审批。"));
    } else {
        page()->setTitle(QStringLiteral("新建个人借支"));
        page()->setSubtitle(QStringLiteral("请先选择借支类型，再按实际业务填写借支金额、收款信息和用途说明。"));
    }
    m_type->setValue(f.advanceType);
    m_method->setValue(f.payeeMethod);
    m_repayment->setValue(f.expectedRepaymentDate.date());
    m_bank->setRequired(f.payeeMethod == kBankTransfer);
    m_summary->setHint(guide ? guide->descriptionHint : QStringLiteral("请先选择借支类型，再填写用途说明"));
    sync(m_amount, f.amount);
    sync(m_project, f.relatedProject);
    sync(m_bank, f.bankName);
    sync(m_account, f.accountNo);
    sync(m_summary, f.summary);
    page()->setSideCards(sideCards());
}

QList<QWidget *> PersonalAdvanceFormView::sideCards() const
{
    const PersonalAdvanceFields &f = advance()->fields();
    const std::optional<SpendTypeGuide> guide = personalAdvanceGuide(f.advanceType);
    const QString department = spendDepartmentText(advance()->userDepartment());
    QWidget *typeCard = guide ? newFinanceTypeCard(guide->name, guide->description, guide->tips)
                              : newFinanceTypeCard(QStringLiteral("请选择借支类型"),
                                                   QStringLiteral("选择后将显示对应的适用场景和填写提示。"), {});
    QWidget *overview = newFinanceOverviewCard(
        QStringLiteral("借支概览"),
        {{QStringLiteral("借支单号"), f.documentNo.isEmpty() ? QStringLiteral("提交后自动生成") : f.documentNo},
         {QStringLiteral("借支人"), advance()->user().name},
         {QStringLiteral("所属部门"), department},
         {QStringLiteral("借支金额"), typedAmountText(f.amount)},
         {QStringLiteral("预计归还日"), kestrin::ui::formatDateYmd(f.expectedRepaymentDate)},
         {QStringLiteral("收款方式"), f.payeeMethod},
         {QStringLiteral("关联项目/业务场景"), textOrDash(f.relatedProject)}});
    QList<SubmissionCheck> checks = {
        {QStringLiteral("已选择借支类型"), !f.advanceType.isEmpty()},
        {QStringLiteral("已带出申请人和所属部门"), !advance()->user().name.trimmed().isEmpty() && department != QStringLiteral("-")},
        {QStringLiteral("已填写有效借支金额"), typedSpendAmount(f.amount).value_or(Quantity{}).isPositive()},
        {QStringLiteral("已选择预计归还日"), true},
        {QStringLiteral("已填写收款账号"), !f.accountNo.trimmed().isEmpty()},
        {QStringLiteral("已填写借支说明"), !f.summary.trimmed().isEmpty()},
    };
    if (f.payeeMethod == kBankTransfer)
        checks.append({QStringLiteral("银行转账已填写开户行"), !f.bankName.trimmed().isEmpty()});
    return {typeCard, overview, newSubmissionCheckCard(checks)};
}

}  // namespace kestrin::finance
