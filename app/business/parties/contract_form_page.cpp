#include "app/business/parties/contract_form_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/when_all.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_date_fields.h"
#include "app/business/shared/business_document_reads.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/option_picker.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/picker_field_view.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

using backend::jsonAt;

namespace {

Json contractDateJson(const std::optional<QDate> &date)
{
    return date ? Json(formatFormDate(*date).toStdString()) : Json();
}

Json contractIdJson(const std::optional<qint64> &id) { return id ? Json(*id) : Json(); }

}  // namespace

Json contractFormBody(const ContractFormValues &values, std::optional<qint64> contractId)
{
    Json body = Json::object();
    if (contractId)
        body["id"] = *contractId;
    const QString number = values.contractNo.trimmed();
    if (!number.isEmpty())
        body["contractNo"] = number.toStdString();
    body["contractName"] = values.contractName.trimmed().toStdString();
    body["partyId"] = contractIdJson(values.partyId);
    body["amount"] = centsJson(values.amount);
    body["signDate"] = contractDateJson(values.signDate);
    body["effectiveDate"] = contractDateJson(values.effectiveDate);
    body["expireDate"] = contractDateJson(values.expireDate);
    body["ownerId"] = contractIdJson(values.ownerId);
    body["status"] = contractIdJson(values.status);
    body["remark"] = backend::nullIfBlank(values.remark);
    return body;
}

std::optional<qint64> contractStatusOf(const Json &contract)
{
    const Json &status = jsonAt(contract, "status");
    const auto code = parseIntOrNull(readCodeField(status));
    return code ? code : parseIntOrNull(status);
}

QString contractAmountMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请输入合同金额");
    if (const QString problem = documentAmountProblem(QStringLiteral("合同"), trimmed); !problem.isEmpty())
        return problem;
    if (parseFormNumberOr(trimmed, Quantity{}).isNegative())
        return QStringLiteral("合同金额不能小于 0");
    return QString();
}

ContractFormPage::ContractFormPage(std::optional<qint64> contractId, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_contractId(contractId), m_session(session)
{
    const bool editing = contractId.has_value();
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto lineEdit = [this](const QString &key, const QString &hint) {
        auto *edit = new QLineEdit;
        edit->setObjectName(key);
        edit->setPlaceholderText(hint);
        edit->setStyleSheet(businessInputStyleSheet());
        connect(edit, &QLineEdit::returnPressed, this, [this] { saveContract(); });
        return edit;
    };
    ui::ColumnGrid *grid = ui::newResponsiveFieldGrid(300);
    m_number = lineEdit(QStringLiteral("business-contract-no-field"),
                        editing ? QStringLiteral("合同编号") : QStringLiteral("保存后自动生成，例如 HT202604190001"));
    m_number->setReadOnly(true);
    grid->addItem(new FormFieldBox(QStringLiteral("合同编号"), m_number));
    m_name = lineEdit(QStringLiteral("business-contract-name-field"), QStringLiteral("请输入合同名称"));
    ui::limitTextLength(m_name, ui::kLineTextMax, QStringLiteral("合同名称"));
    m_nameBox = new FormFieldBox(QStringLiteral("合同名称"), m_name);
    grid->addItem(m_nameBox);
    m_customer = new ui::PickerFieldView(QStringLiteral("客户"), QStringLiteral("请选择客户"), QStringLiteral("search"));
    m_customer->setObjectName(QStringLiteral("business-contract-customer-field"));
    grid->addItem(m_customer);
    m_amount = new ui::NumberField(ui::NumberKind::amount);
    m_amount->setSign(ui::NumberSign::nonNegative);
    m_amount->setLabel(QStringLiteral("合同金额"));
    m_amount->setObjectName(QStringLiteral("business-contract-amount-field"));
    m_amount->setPlaceholderText(QStringLiteral("请输入合同金额"));
    m_amount->setStyleSheet(businessInputStyleSheet());
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { saveContract(); });
    m_amountBox = new FormFieldBox(QStringLiteral("合同金额"), m_amount);
    grid->addItem(m_amountBox);
    m_owner = new ui::PickerFieldView(QStringLiteral("负责人"), QStringLiteral("暂不指定"), QStringLiteral("search"));
    m_owner->setObjectName(QStringLiteral("business-contract-owner-field"));
    grid->addItem(m_owner);
    m_statusBox = new QComboBox;
    m_statusBox->setObjectName(QStringLiteral("business-contract-status-field"));
    m_statusBox->setStyleSheet(businessInputStyleSheet());
    m_statusBox->addItem(QStringLiteral("暂不设置"), QVariant());
    const QStringList statuses{QStringLiteral("草稿"), QStringLiteral("审批中"), QStringLiteral("执行中"), QStringLiteral("已完成"),
                               QStringLiteral("已关闭")};
    for (int i = 0; i < statuses.size(); ++i)
        m_statusBox->addItem(statuses[i], i + 1);
    grid->addItem(new FormFieldBox(QStringLiteral("执行状态"), m_statusBox));
    m_signDate = new DateFieldView(QStringLiteral("签约日期"), true);
    m_signDate->setObjectName(QStringLiteral("business-contract-sign-date"));
    m_effectiveDate = new DateFieldView(QStringLiteral("生效日期"), true);
    m_effectiveDate->setObjectName(QStringLiteral("business-contract-effective-date"));
    m_expireDate = new DateFieldView(QStringLiteral("结束日期"), true);
    m_expireDate->setObjectName(QStringLiteral("business-contract-expire-date"));
    for (DateFieldView *field : {m_signDate, m_effectiveDate, m_expireDate}) {
        grid->addItem(field);
        connect(field, &DateFieldView::tapped, this, [this, field] { pickDateInto(field); });
        connect(field, &DateFieldView::cleared, this, [field] { field->setDate(std::nullopt); });
    }
    m_remark = new QPlainTextEdit;
    m_remark->setObjectName(QStringLiteral("business-contract-remark-field"));
    m_remark->setPlaceholderText(QStringLiteral("请输入合同约定事项"));
    m_remark->setStyleSheet(businessInputStyleSheet());
    m_remark->setFixedHeight(78);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("约定事项"));
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 8, 0, 0);
    infoColumn->setSpacing(14);
    infoColumn->addWidget(grid);
    infoColumn->addWidget(new FormFieldBox(QStringLiteral("约定事项"), m_remark));
    column->addWidget(new BusinessFormSection(QStringLiteral("合同信息"), info, QStringLiteral("description")));
    m_plans = new ReceivablePlanSection({}, editing, [this] { return fieldFormAmount(*m_amount); });
    column->addWidget(m_plans);
    column->addStretch(1);

    m_states = new FormBodyStates(form, [this] { loadContractForm(); });
    m_frame = new BusinessFormPage(editing ? QStringLiteral("编辑合同") : QStringLiteral("新建合同"),
                                   QStringLiteral("维护合同要素、负责人和首版回款计划"),
                                   editing ? QStringLiteral("保存合同") : QStringLiteral("创建合同"), m_states, 1120, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_amountBox->setMessage(documentAmountProblem(QStringLiteral("合同"), text));
        m_plans->refresh();
    });
    connect(m_customer, &ui::PickerFieldView::tapped, this, [this] { pickContractCustomer(); });
    connect(m_customer, &ui::PickerFieldView::cleared, this, [this] {
        m_partyId.reset();
        showChoices();
    });
    connect(m_owner, &ui::PickerFieldView::tapped, this, [this] { pickContractOwner(); });
    connect(m_owner, &ui::PickerFieldView::cleared, this, [this] {
        m_ownerId.reset();
        showChoices();
    });
    connect(m_statusBox, &QComboBox::activated, this, [this](int) {
        const QVariant code = m_statusBox->currentData();
        m_status = code.isValid() ? std::optional<qint64>(code.toLongLong()) : std::nullopt;
    });
    connect(m_frame, &BusinessFormPage::submitRequested, this, [this] { saveContract(); });
    connect(m_frame, &BusinessFormPage::cancelRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });

    m_client = session ? session->newClient() : nullptr;
    loadContractForm();
}

Quantity ContractFormPage::contractAmountValue() const { return parseFormNumberOr(m_amount->text(), Quantity{}); }

void ContractFormPage::sync()
{
    m_states->showLoad(m_load);
    m_frame->setSaving(m_saving);
    m_frame->setChecking(m_lostSave.checking());
    m_frame->setRecheck(m_lostSave.pending());
    m_frame->setCanSubmit(!m_load.loading && !m_load.error);
}

void ContractFormPage::showChoices()
{
    m_customer->setSelectedLabel(optionLabelFor(m_partyOptions, m_partyId));
    m_customer->setClearable(m_partyId.has_value());
    m_owner->setSelectedLabel(optionLabelFor(m_userOptions, m_ownerId));
    m_owner->setClearable(m_ownerId.has_value());
}

namespace {

QCoro::Task<Json> contractOwnerTree(backend::ApiClientPtr client)
{
    try {
        co_return co_await backend::getJson(*client, QStringLiteral("/userOrg"));
    } catch (...) {
        co_return Json::object();  // no owner choices; the load goes on
    }
}

// What the form reads: the party page, the owner tree and, for an existing contract, the contract
// and (while it is a draft) its plans, whose failure only marks them.
struct ContractFormLoad
{
    Json parties;
    Json users;
    Json contract;
    QList<Json> plans;
    bool plansFailed = false;
};

QCoro::Task<ContractFormLoad> fetchContractFormLoad(backend::ApiClientPtr client, std::optional<qint64> contractId)
{
    ContractFormLoad load;
    auto partyPage = backend::getJson(*client, QStringLiteral("/biz/party/page"),
                                      {{QStringLiteral("current"), QStringLiteral("1")}, {QStringLiteral("size"), QStringLiteral("20")}});
    auto ownerTree = contractOwnerTree(client);
    std::optional<QCoro::Task<Json>> record;
    if (contractId)
        record = backend::getJson(*client, QStringLiteral("/biz/contract/%1").arg(*contractId));
    std::vector<QCoro::Task<Json>> tasks;
    tasks.push_back(std::move(partyPage));
    tasks.push_back(std::move(ownerTree));
    if (record)
        tasks.push_back(std::move(*record));
    std::vector<Json> replies = co_await backend::whenAll(std::move(tasks));
    load.parties = replies[0];
    load.users = replies[1];
    if (contractId) {
        load.contract = backend::asStringKeyedMap(jsonAt(replies[2], "data"));
        const bool editable = contractStatusOf(load.contract).value_or(1) == 1;
        if (editable) {
            try {
                load.plans = co_await fetchReceivablePlans(client, ReceivablePlanSource::contract(*contractId, std::nullopt));
            } catch (...) {
                load.plansFailed = true;
            }
        }
    }
    co_return load;
}

}  // namespace

QCoro::Task<> ContractFormPage::loadContractForm()
{
    const std::optional<qint64> contractId = m_contractId;
    const std::optional<ContractFormLoad> loaded = co_await loadFormData<ContractFormLoad>(
        this, m_load, m_client != nullptr, QStringLiteral("当前未配置可用接口地址，无法打开合同表单。"),
        QStringLiteral("合同表单加载失败，请稍后重试。"), [this] { sync(); },
        [client = m_client, contractId] { return fetchContractFormLoad(client, contractId); });
    if (!loaded)
        co_return;
    m_load.loading = false;
    const auto &[parties, users, contract, plans, plansFailed] = *loaded;
    const QList<SelectOption> partyChoices = partyOptionsOf(parties);
    const QList<SelectOption> ownerChoices = parseUserOptions(users);
    if (!contractId) {
        m_partyOptions = partyChoices;
        m_userOptions = ownerChoices;
        m_plans->drafts().resetFirstReceivablePlans();
    } else {
        m_number->setText(trimmedText(jsonAt(contract, "contractNo")));
        m_name->setText(trimmedText(jsonAt(contract, "contractName")));
        m_amount->setText(formatAmountInput(readFormAmount(jsonAt(contract, "amount"))));
        m_remark->setPlainText(trimmedText(jsonAt(contract, "remark")));
        m_partyId = parseIntOrNull(jsonAt(contract, "partyId"));
        m_ownerId = parseIntOrNull(jsonAt(contract, "ownerId"));
        m_status = contractStatusOf(contract);
        m_signDate->setDate(parseFormDate(trimmedText(jsonAt(contract, "signDate"))));
        m_effectiveDate->setDate(parseFormDate(trimmedText(jsonAt(contract, "effectiveDate"))));
        m_expireDate->setDate(parseFormDate(trimmedText(jsonAt(contract, "expireDate"))));
        {
            const QSignalBlocker block(m_statusBox);
            m_statusBox->setCurrentIndex(m_statusBox->findData(m_status ? QVariant(*m_status) : QVariant()));
        }
        m_editable = m_status.value_or(1) == 1;
        if (!m_editable) {
            m_load.error = QStringLiteral("仅草稿状态或审批未通过后回退为草稿的合同允许编辑。");
            sync();
            co_return;
        }
        m_partyOptions = ensureSelectedOption(partyChoices, m_partyId, partyDisplayName(contract));
        m_userOptions = ensureSelectedOption(ownerChoices, m_ownerId,
                                             firstNonBlank({jsonAt(contract, "currentOwnerName"), jsonAt(contract, "ownerName")}));
        if (plansFailed)
            m_plans->drafts().markLoadFailed();
        else
            m_plans->drafts().takeStoredPlans(plans);
    }
    showChoices();
    m_plans->refresh();
    sync();
}

QCoro::Task<> ContractFormPage::pickContractCustomer()
{
    QPointer<ContractFormPage> self = this;
    backend::ApiClientPtr client = m_client;
    const std::optional<SelectOption> option = co_await openOptionPicker(
        this, QStringLiteral("选择客户"), QStringLiteral("输入客户名称或编码搜索"),
        [client](QString keyword) { return fetchPartyOptions(client, keyword); }, formPickerLook(false));
    if (!self || !option)
        co_return;
    m_partyId = option->id;
    m_partyOptions = ensureSelectedOption(m_partyOptions, option->id, option->label);
    showChoices();
}

QCoro::Task<> ContractFormPage::pickContractOwner()
{
    QPointer<ContractFormPage> self = this;
    backend::ApiClientPtr client = m_client;
    const std::optional<SelectOption> option = co_await openOptionPicker(
        this, QStringLiteral("选择负责人"), QStringLiteral("输入姓名、账号或手机号搜索"),
        [client](QString keyword) { return fetchUserOptions(client, keyword); }, formPickerLook(true));
    if (!self || !option)
        co_return;
    if (option->id < 1) {
        m_ownerId.reset();
    } else {
        m_ownerId = option->id;
        m_userOptions = ensureSelectedOption(m_userOptions, option->id, option->label);
    }
    showChoices();
}

void ContractFormPage::pickDateInto(DateFieldView *field)
{
    auto run = [](QPointer<ContractFormPage> self, QPointer<DateFieldView> field) -> QCoro::Task<> {
        const std::optional<QDate> picked = co_await pickContractDate(self, field ? field->date() : std::nullopt);
        if (self && field && picked)
            field->setDate(*picked);
    };
    run(this, field);
}

bool ContractFormPage::validateFields()
{
    m_nameBox->setMessage(m_name->text().trimmed().isEmpty() ? QStringLiteral("请输入合同名称") : QString());
    m_amountBox->setMessage(contractAmountMessage(m_amount->text()));
    return m_nameBox->message().isEmpty() && m_amountBox->message().isEmpty();
}

ContractFormValues ContractFormPage::currentValues() const
{
    ContractFormValues values;
    values.contractNo = m_number->text();
    values.contractName = m_name->text();
    values.partyId = m_partyId;
    values.amount = contractAmountValue();
    values.signDate = m_signDate->date();
    values.effectiveDate = m_effectiveDate->date();
    values.expireDate = m_expireDate->date();
    values.ownerId = m_ownerId;
    values.status = m_status;
    values.remark = m_remark->toPlainText();
    return values;
}

QCoro::Task<> ContractFormPage::saveContract()
{
    if (m_saving || m_load.loading || m_load.error || m_lostSave.checking())
        co_return;
    if (m_client)
        m_lostSave.adoptHeld(*m_client->changes(), m_changeScope.keyFor(u"contract", m_contractId));
    if (m_lostSave.pending()) {
        co_await checkLostContract(contractFormBody(currentValues(), m_contractId),
                                   m_plans->drafts().plansEnabled() && !m_plans->drafts().loadFailed());
        co_return;
    }
    if (!validateFields()) {
        if (m_nameBox->message().isEmpty())
            m_amount->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    if (!m_editable) {
        ui::showSnackText(this, QStringLiteral("当前合同不是草稿状态，不能编辑。"));
        co_return;
    }
    if (ui::refuseOverlongTextField(this))
        co_return;
    if (!m_partyId) {
        ui::showSnackText(this, QStringLiteral("请选择客户"));
        co_return;
    }
    if (const QString marked = ui::focusFirstMarkedNumberField(m_plans); !marked.isEmpty()) {
        ui::showSnackText(this, marked);
        co_return;
    }
    if (const auto message = m_plans->drafts().checkMessage(contractAmountValue())) {
        ui::showSnackText(this, *message);
        co_return;
    }
    if (!m_client) {
        ui::showSnackText(this, QStringLiteral("当前未配置可用接口地址"));
        co_return;
    }
    QPointer<ContractFormPage> self = this;
    const FormSaveReport report(this, m_session, BusinessPageId::contractForm);
    m_saving = true;
    sync();
    const bool creating = !m_contractId;
    const Json body = contractFormBody(currentValues(), m_contractId);
    const ReceivablePlanDrafts drafts = m_plans->drafts();
    const std::optional<qint64> partyId = m_partyId;
    const std::optional<qint64> contractId = m_contractId;
    backend::ApiClientPtr client = m_client;
    const FormChangeScope scope = m_changeScope.ownedBy(report.anchor());
    std::optional<qint64> savedId;
    std::optional<QString> failure;
    bool answerLost = false;
    try {
        backend::ChangeRequest change{{scope.keyFor(u"contract", contractId)},
                                      creating ? QStringLiteral("创建合同") : QStringLiteral("保存合同"), scope.owner};
        change.listedIn = createdListOf(u"contract", creating);
        const Json reply = creating ? co_await backend::postChange(*client, change, QStringLiteral("/biz/contract"), {}, body)
                                    : co_await backend::putChange(*client, change, QStringLiteral("/biz/contract"), body);
        savedId = parseIntOrNull(jsonAt(reply, "data"));
        if (!savedId)
            savedId = contractId;
    } catch (const backend::AnswerLostError &) {
        answerLost = true;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = creating ? QStringLiteral("合同创建失败，请稍后重试。") : QStringLiteral("合同保存失败，请稍后重试。");
    }
    if (failure || answerLost) {
        if (self) {
            m_saving = false;
            sync();
        }
        // A contract whose answer was lost may have been written: the form stays as sent, and its
        // plans unsent, until a read tells.
        if (answerLost && self) {
            ui::showSnackText(report.anchor(), kLostSaveCheckingNotice);
            m_lostSave.lost(body);
            co_await checkLostContract(body, drafts.plansEnabled() && !drafts.loadFailed());
        } else if (answerLost) {
            report.finishAnswerLost(nullptr, contractId);
        } else {
            report.finish(self, failure, {}, std::nullopt);
        }
        co_return;
    }
    // The contract is saved; its plans follow, one request at a time, and are never undone.
    const bool plansOn = drafts.plansEnabled() && !drafts.loadFailed();
    QString message;
    if (!savedId && plansOn && creating) {
        message = QStringLiteral("合同已创建，但回款计划未能同步，请稍后补充");
    } else if (!savedId || !plansOn) {
        message = creating ? QStringLiteral("合同已创建") : QStringLiteral("合同已保存");
    } else {
        const PlanSyncResult result = co_await syncReceivablePlanDrafts(client, drafts, ReceivablePlanSource::contract(*savedId, partyId), scope);
        if (result.allSynced)
            message = creating ? QStringLiteral("合同已创建，首版回款计划已同步生成") : QStringLiteral("合同已保存，合同阶段回款计划已同步更新");
        else
            message = result.problemText(QStringLiteral("合同已保存，但有 %1 条回款计划同步失败，请稍后补充").arg(result.failureCount));
    }
    if (self) {
        m_saving = false;
        sync();
    }
    report.finish(self, std::nullopt, message, savedId);
}

QCoro::Task<> ContractFormPage::checkLostContract(Json typed, bool plansOn)
{
    const bool creating = !m_contractId;
    co_await m_lostSave.check(this, FormSaveReport(this, m_session, BusinessPageId::contractForm), m_client,
                              m_changeScope.keyFor(u"contract", m_contractId), businessDocumentReads(u"contract"),
                              m_contractId, std::move(typed), [this] { sync(); }, [creating, plansOn](std::optional<qint64>) {
                                  // The plans wait for the contract's answer, which never came: they are added from its page.
                                  if (plansOn)
                                      return creating ? QStringLiteral("合同已创建，但回款计划未能同步，请稍后补充")
                                                      : QStringLiteral("合同已保存，但回款计划未能同步，请稍后补充");
                                  return creating ? QStringLiteral("合同已创建") : QStringLiteral("合同已保存");
                              });
}

}  // namespace kestrin::business
