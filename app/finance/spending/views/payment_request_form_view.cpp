#include "app/finance/spending/views/payment_request_form_view.h"

#include "app/finance/spending/spend_form_values.h"
#include "app/finance/spending/views/finance_form_cards.h"
#include "app/finance/spending/views/finance_form_fields.h"
#include "app/finance/spending/views/spend_attachment_list.h"
#include "app/finance/spending/views/spend_form_text.h"
#include "app/finance/spending/views/spend_type_guides.h"
#include "app/ui/controls/file_path_picker.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

QString payeeTypeLabel(const QString &key)
{
    if (key == QStringLiteral("enterprise"))
        return QStringLiteral("企业");
    return key == QStringLiteral("person") ? QStringLiteral("个人") : key;
}

QString urgencyLabel(const QString &key)
{
    if (key == QStringLiteral("normal"))
        return QStringLiteral("普通");
    return key == QStringLiteral("urgent") ? QStringLiteral("紧急") : key;
}

PaymentRequestFormView::PaymentRequestFormView(SpendFormInputs inputs, SpendFormViewOptions options, QWidget *parent)
    : SpendFormView(new PaymentRequestFormState(std::move(inputs)), QStringLiteral("付款管理"), std::move(options), true,
                    parent)
{
    PaymentRequestFields &f = payment()->fields();
    const auto choice = [this](const QString &label, const QStringList &options, QString PaymentRequestFields::*target,
                               FinanceSelectField::OptionLabel optionLabel = {}) {
        auto *field = new FinanceSelectField(label, options, true, std::move(optionLabel));
        connect(field, &FinanceSelectField::chosen, this, [this, target](const QString &option) {
            payment()->fields().*target = option;
            payment()->edited();
        });
        return field;
    };

    auto *basic = newFinanceFieldGrid(4);
    m_type = choice(QStringLiteral("付款类型"), paymentRequestTypes(), &PaymentRequestFields::paymentType);
    m_amount = boundText(QStringLiteral("付款金额"), QStringLiteral("请输入付款金额"), true, &f.amount, 1, true);
    m_expected = new FinanceDateField(QStringLiteral("期望付款日"), f.expectedDate.date(), true);
    connect(m_expected, &FinanceDateField::picked, this, [this](QDate day) {
        payment()->fields().expectedDate = QDateTime(day, QTime(0, 0));
        payment()->edited();
    });
    m_relation = boundText(QStringLiteral("关联合同/订单/项目"), QStringLiteral("请输入关联合同、订单或项目标识"), false,
                           &f.relation);
    m_urgency = choice(QStringLiteral("紧急程度"), spendUrgencies(), &PaymentRequestFields::urgency, urgencyLabel);
    m_summary = boundText(QStringLiteral("付款说明"), QString(), true, &f.summary, 3);
    addFinanceGridItem(basic, m_type);
    addFinanceGridItem(basic, new FinanceReadOnlyField(QStringLiteral("申请人"), payment()->user().name, true));
    addFinanceGridItem(basic, new FinanceReadOnlyField(QStringLiteral("所属部门"),
                                                       spendDepartmentText(payment()->userDepartment()), true));
    addFinanceGridItem(basic, new FinanceReadOnlyField(QStringLiteral("申请日期"),
                                                       kestrin::ui::formatDateYmd(kestrin::ui::currentDateTime()), true));
    addFinanceGridItem(basic, m_amount);
    addFinanceGridItem(basic, m_expected);
    addFinanceGridItem(basic, m_relation);
    addFinanceGridItem(basic, m_urgency);
    addFinanceGridItem(basic, m_summary, 4);

    auto *payee = newFinanceFieldGrid(4);
    m_payeeName = boundText(QStringLiteral("收款方名称"), QStringLiteral("企业名称或个人姓名"), true, &f.payeeName);
    m_payeeType = choice(QStringLiteral("收款方类型"), {QStringLiteral("enterprise"), QStringLiteral("person")},
                         &PaymentRequestFields::payeeType, payeeTypeLabel);
    m_bank = boundText(QStringLiteral("开户行"), QStringLiteral("请输入开户行"), true, &f.bankName);
    m_account = boundText(QStringLiteral("账号"), QStringLiteral("请输入账号"), true, &f.accountNo);
    for (QWidget *field : {static_cast<QWidget *>(m_payeeName), static_cast<QWidget *>(m_payeeType),
                           static_cast<QWidget *>(m_bank), static_cast<QWidget *>(m_account)})
        addFinanceGridItem(payee, field);

    m_attachments = new SpendAttachmentList(QStringLiteral("desktop-payment-attachment-"),
                                            QStringLiteral("请补充合同、验收、对账或付款依据等附件。"));
    connect(m_attachments, &SpendAttachmentList::removeRequested, this,
            [this](int index) { payment()->removePaymentAttachment(index); });
    QPushButton *pick = newPickAttachmentButton(QStringLiteral("desktop-payment-pick-attachment"));
    connect(pick, &QPushButton::clicked, this, [this] { pickAttachments(); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new FinanceFormSectionCard(QStringLiteral("基本信息"), basic));
    column->addWidget(new FinanceFormSectionCard(QStringLiteral("收款方信息"), payee));
    column->addWidget(new FinanceFormSectionCard(QStringLiteral("附件"), m_attachments, pick));
    column->addStretch(1);  // beside a taller side panel the sections keep their height
    begin(body);
}

PaymentRequestFormState *PaymentRequestFormView::payment() const
{
    return static_cast<PaymentRequestFormState *>(state());
}

QCoro::Task<> PaymentRequestFormView::pickAttachments()
{
    QPointer<PaymentRequestFormView> self(this);
    const QStringList paths = co_await kestrin::ui::pickFilePaths(this);
    if (!self)
        co_return;
    for (const QString &path : paths)
        payment()->addPickedEvidence(path);
}

void PaymentRequestFormView::refresh()
{
    const PaymentRequestFields &f = payment()->fields();
    const std::optional<SpendTypeGuide> guide = paymentRequestGuide(f.paymentType);
    if (hasDraftId()) {
        page()->setTitle(QStringLiteral("重提付款申请"));
        page()->setSubtitle(QStringLiteral("当前已载入原付款申请，请补充依据文件并核对收款方信息后重新提交。"));
    } else if (!f.paymentType.isEmpty()) {
        page()->setTitle(QStringLiteral("新建") + f.paymentType);
        page()->setSubtitle((guide ? guide->description : QString())
                            + QStringLiteral(" 请按实际业务补充收款方、结算信息和付款依据后再提交审批。"));
    } else {
        page()->setTitle(QStringLiteral("新建付款申请"));
        page()->setSubtitle(QStringLiteral("请先选择付款类型，再按实际业务补充收款方、结算信息和付款依据。"));
    }
    m_type->setValue(f.paymentType);
    m_urgency->setValue(f.urgency);
    m_payeeType->setValue(f.payeeType);
    m_expected->setValue(f.expectedDate.date());
    m_summary->setHint(guide ? guide->descriptionHint : QStringLiteral("请先选择付款类型，再填写付款说明"));
    sync(m_amount, f.amount);
    sync(m_relation, f.relation);
    sync(m_summary, f.summary);
    sync(m_payeeName, f.payeeName);
    sync(m_bank, f.bankName);
    sync(m_account, f.accountNo);
    QStringList names;
    for (const PaymentEvidenceItem &item : f.evidence)
        names.append(item.name);
    m_attachments->setNames(names);
    page()->setSideCards(sideCards());
}

QList<QWidget *> PaymentRequestFormView::sideCards() const
{
    const PaymentRequestFields &f = payment()->fields();
    const std::optional<SpendTypeGuide> guide = paymentRequestGuide(f.paymentType);
    QWidget *typeCard = guide ? newFinanceTypeCard(guide->name, guide->description, guide->tips)
                              : newFinanceTypeCard(QStringLiteral("请选择付款类型"),
                                                   QStringLiteral("选择后将显示对应的结算场景和付款依据提示。"), {});
    QWidget *overview = newFinanceOverviewCard(
        QStringLiteral("付款概览"), {{QStringLiteral("申请金额"), typedAmountText(f.amount)},
                                     {QStringLiteral("期望付款日"), kestrin::ui::formatDateYmd(f.expectedDate)},
                                     {QStringLiteral("收款方"), textOrDash(f.payeeName)},
                                     {QStringLiteral("收款方类型"), payeeTypeLabel(f.payeeType)},
                                     {QStringLiteral("关联合同/订单/项目"), textOrDash(f.relation)},
                                     {QStringLiteral("紧急程度"), urgencyLabel(f.urgency)}});
    const QString department = spendDepartmentText(payment()->userDepartment());
    const bool payeeFilled = !f.payeeName.trimmed().isEmpty() && !f.bankName.trimmed().isEmpty()
                             && !f.accountNo.trimmed().isEmpty();
    QList<SubmissionCheck> checks = {
        {QStringLiteral("已选择付款类型"), !f.paymentType.isEmpty()},
        {QStringLiteral("已带出申请人和所属部门"), !payment()->user().name.trimmed().isEmpty() && department != QStringLiteral("-")},
        {QStringLiteral("已选择申请日期"), true},
        {QStringLiteral("已填写有效付款金额"), typedSpendAmount(f.amount).value_or(Quantity{}).isPositive()},
        {QStringLiteral("已选择期望付款日"), true},
        {QStringLiteral("已填写收款方信息"), payeeFilled},
        {QStringLiteral("已填写付款说明"), !f.summary.trimmed().isEmpty()},
        {QStringLiteral("已上传附件"), !f.evidence.isEmpty()},
    };
    if (f.payeeType == QStringLiteral("person")) {
        const bool noneMissing = std::none_of(f.evidence.begin(), f.evidence.end(), [](const PaymentEvidenceItem &item) {
            return item.status == QStringLiteral("missing");
        });
        checks.append({QStringLiteral("对私付款附件无缺失"), noneMissing});
    }
    return {typeCard, overview, newSubmissionCheckCard(checks)};
}

}  // namespace kestrin::finance
