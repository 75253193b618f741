/*
 * Shows the form that starts an invoice or receipt task for a collaboration record, and posts it.
 * The constructor builds the fields from the record, then starts requests whose replies fill in
 * source details and, for an invoice, the templates. A press on submit checks the fields, posts
 * the body and closes the page with true. If the answer is lost, the page stays open and the
 * outcome is checked under the same change key instead of being reported as a failure. The page
 * may be gone when a reply arrives, so each coroutine tests its pointer to it before touching a
 * member.
 */
#include "app/business/collaboration/tasks/source_task_pages.h"

#include "app/backend/answer_lost.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/typed_number.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/ui/controls/plain_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using backend::jsonAt;

QString sourceTaskText(const Json &map, const char *key) { return backend::textOrFallback(jsonAt(map, key)); }

}  // namespace

InvoiceTemplateOption invoiceTemplateOptionOf(const Json &map)
{
    InvoiceTemplateOption option;
    option.goodsName = trimmedText(jsonAt(map, "goodsName"));
    option.taxClassificationCode = trimmedText(jsonAt(map, "taxClassificationCode"));
    // A template without an id is identified by its two texts, so goods name "A" with code "1"
    // gives "A::1". The combo box needs this value to find the selection again after a rebuild.
    option.id = presentTextOrNull(jsonAt(map, "id")).value_or(option.goodsName + QStringLiteral("::") + option.taxClassificationCode);
    option.label = firstShownText({sourceTaskText(map, "templateName"), sourceTaskText(map, "goodsName"),
                                   sourceTaskText(map, "taxClassificationCode"), QStringLiteral("模板")});
    const Json &preset = jsonAt(map, "defaultSelected");
    // Only a JSON true counts as preselected; a 1 or the text "true" leaves the flag off.
    option.defaultSelected = preset.is_boolean() && preset.get<bool>();
    return option;
}

QList<InvoiceTemplateOption> completeInvoiceTemplates(const Json &reply)
{
    QList<InvoiceTemplateOption> templates;
    const Json &data = jsonAt(reply, "data");
    if (!data.is_array())
        return templates;
    for (const Json &entry : data) {
        const InvoiceTemplateOption option = invoiceTemplateOptionOf(entry.is_object() ? entry : Json::object());
        // Choosing a template fills the two required fields for goods name and tax code, so an
        // entry lacking either is left out.
        if (!option.goodsName.isEmpty() && !option.taxClassificationCode.isEmpty())
            templates.append(option);
    }
    return templates;
}

std::optional<InvoiceTemplateOption> defaultInvoiceTemplate(const QList<InvoiceTemplateOption> &templates)
{
    // The first flagged template wins if several are flagged. With none flagged the first in the
    // list is used, and an empty list gives nothing.
    for (const InvoiceTemplateOption &option : templates)
        if (option.defaultSelected)
            return option;
    if (templates.isEmpty())
        return std::nullopt;
    return templates.first();
}

// The order of steps matters: the fields, combo box and submit button must exist before the loads
// at the end start, because those coroutines run at once up to their first wait and already use
// the widgets.
SourceTaskPage::SourceTaskPage(Kind kind, backend::ApiClientPtr apiClient, Json record)
    : m_kind(kind), m_apiClient(std::move(apiClient)), m_record(std::move(record))
{
    const bool invoice = m_kind == Kind::invoice;
    setObjectName(invoice ? QStringLiteral("invoice-task-page") : QStringLiteral("receipt-task-page"));
    auto *form = new QWidget;
    m_column = new QVBoxLayout(form);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);

    const QString partyName = sourceTaskText(m_record, "partyName");
    m_sourceNo = addLine(QStringLiteral("task-source-no"), QStringLiteral("来源单号"), QStringLiteral("请输入来源单号"),
                         sourceTaskText(m_record, "sourceNo"), QStringLiteral("请输入来源单号"));
    m_partyName = addLine(QStringLiteral("task-party-name"), QStringLiteral("客户名称"), QStringLiteral("请输入客户名称"), partyName,
                          QStringLiteral("请输入客户名称"));
    // textEdited fires when the user types but not on setText, so the fills made by code leave
    // these flags alone and a later reply can still replace the record's value.
    connect(m_sourceNo, &QLineEdit::textEdited, this, [this] { m_sourceNoEdited = true; });
    connect(m_partyName, &QLineEdit::textEdited, this, [this] { m_partyNameEdited = true; });
    const QString amountLabel = invoice ? QStringLiteral("本次开票金额") : QStringLiteral("本次收款金额");
    m_amount = addLine(QStringLiteral("task-amount"), amountLabel, QStringLiteral("请输入") + amountLabel, QString(),
                       QStringLiteral("请输入有效金额"), ui::NumberKind::amount);
    if (invoice) {
        // The buyer name starts as a copy of the customer name. The two fields are independent
        // afterwards, so editing one does not change the other.
        m_buyerName = addLine(QStringLiteral("task-buyer-name"), QStringLiteral("购买方名称"), QStringLiteral("请输入购买方名称"),
                              m_partyName->text(), QStringLiteral("请输入购买方名称"));
        addTemplateChoice();
        m_goodsName = addLine(QStringLiteral("task-goods-name"), QStringLiteral("项目名称"), QStringLiteral("请输入项目名称"), QString(),
                              QStringLiteral("请输入项目名称"));
        m_taxCode = addLine(QStringLiteral("task-tax-code"), QStringLiteral("税收编码"), QStringLiteral("请输入税收编码"), QString(),
                            QStringLiteral("请输入税收编码"));
        m_buyerTaxNo = addLine(QStringLiteral("task-buyer-tax-no"), QStringLiteral("购买方税号"), QStringLiteral("请输入购买方税号"),
                               QString(), QString());
        m_email = addLine(QStringLiteral("task-email"), QStringLiteral("邮箱"), QStringLiteral("请输入邮箱"), QString(), QString());
        m_phone = addLine(QStringLiteral("task-phone"), QStringLiteral("手机号"), QStringLiteral("请输入手机号"), QString(), QString());
    } else {
        m_counterparty = addLine(QStringLiteral("task-counterparty"), QStringLiteral("对方名称"), QStringLiteral("请输入对方名称"),
                                 partyName, QStringLiteral("请输入对方名称"));
    }

    // Built once from what the record names; later fills of the source number leave it alone.
    const QString sourceNo = m_sourceNo->text().trimmed();
    const QString remark = sourceNo.isEmpty() ? QString()
                                              : QStringLiteral("请跟进 ") + sourceNo
                                                    + (invoice ? QStringLiteral(" 的本次开票事项") : QStringLiteral(" 的本次收款确认"));
    m_remark = taskMultiLineEdit(QStringLiteral("task-remark"), QStringLiteral("请输入协同备注"), remark, 3);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("协同备注"));
    m_column->addWidget(new TaskFieldBox(QStringLiteral("task-remark"), QStringLiteral("协同备注"), m_remark));

    const QString action = invoice ? QStringLiteral("发起开票协同") : QStringLiteral("发起收款协同");
    m_submit = new TaskSubmitButton(QStringLiteral("task-submit"), action);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    m_column->addWidget(lostWriteNotice());
    m_column->addWidget(m_submit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(collaborationSectionCard(QStringLiteral("协同信息"), form));

    loadTaskSource();
    if (invoice)
        applyInvoiceTemplates();
    const Json &type = jsonAt(m_record, "sourceType");
    const std::optional<QString> code = presentTextOrNull(type) ? sourceTypeCode(type) : std::nullopt;
    // The key is built just as submit builds it, from kind, type code and source id, so a post
    // whose outcome is still unknown is matched to this form. Without a code or id there is no key
    // to look under.
    if (const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId")); code && sourceId)
        resumeLostWrite(m_apiClient, sourceTaskChangeKey(invoice, *code, *sourceId), sourceTaskReads(invoice, *code, *sourceId));
}

QWidget *ReceiptTaskPage::create(backend::ApiClientPtr apiClient, Json record, bool desktop)
{
    auto *body = new ReceiptTaskPage(std::move(apiClient), std::move(record));
    return body->framed(desktop, QStringLiteral("发起收款协同"), QStringLiteral("填写收款协同信息并提交后续处理"));
}

QWidget *InvoiceTaskPage::create(backend::ApiClientPtr apiClient, Json record, bool desktop)
{
    auto *body = new InvoiceTaskPage(std::move(apiClient), std::move(record));
    return body->framed(desktop, QStringLiteral("发起开票协同"), QStringLiteral("填写业务来源、购买方和开票项目信息"));
}

// Returns null for a key that this kind of page does not build, such as "task-email" on a receipt
// page.
QLineEdit *SourceTaskPage::lineField(const QString &key) const { return findChild<QLineEdit *>(key); }

// Adding a field to m_fields also enrols it in validate and in the locking done by showLostWrite.
// An empty requiredMessage marks the field as optional, and only fields without a number kind get
// the text length limit.
QLineEdit *SourceTaskPage::addLine(const QString &key, const QString &label, const QString &hint, const QString &text,
                                   const QString &requiredMessage, std::optional<ui::NumberKind> figure)
{
    QLineEdit *edit = figure ? taskNumberEdit(key, *figure, ui::NumberSign::positive, hint, text) : taskLineEdit(key, hint, text);
    if (!figure)
        ui::limitTextLength(edit, ui::kLineTextMax, label);
    auto *box = new TaskFieldBox(key, label, edit);
    m_column->addWidget(box);
    m_fields.append({box, edit, requiredMessage});
    return edit;
}

void SourceTaskPage::addTemplateChoice()
{
    m_template = new QComboBox;
    m_template->setObjectName(QStringLiteral("task-template"));
    m_template->setPlaceholderText(QStringLiteral("请选择开票模板"));
    m_template->setStyleSheet(taskInputDecoration());
    m_template->setMinimumHeight(38);
    // The minimum length and the policy below size the box by 12 characters instead of by its
    // longest label, so a long template name does not widen the form.
    m_template->setMinimumContentsLength(12);
    m_template->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_template->setEnabled(false);
    // activated fires on a user's choice and not on setCurrentIndex, so the rebuild inside
    // selectInvoiceTemplate does not call back into this handler.
    connect(m_template, &QComboBox::activated, this, [this](int index) {
        if (!m_loadingTemplates && index >= 0 && index < m_templates.size())
            selectInvoiceTemplate(m_templates[index].id);
    });
    m_column->addWidget(new TaskFieldBox(QStringLiteral("task-template"), QStringLiteral("开票模板"), m_template));
}

QCoro::Task<> SourceTaskPage::loadTaskSource()
{
    const Json &type = jsonAt(m_record, "sourceType");
    const std::optional<QString> code = presentTextOrNull(type) ? sourceTypeCode(type) : std::nullopt;
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    // Both parts are needed for the request path. Without them the form simply keeps what the
    // record gave it.
    if (!code || !sourceId)
        co_return;
    QPointer<SourceTaskPage> self = this;
    Json source;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    try {
        const Json reply = co_await backend::getJson(*client, taskSourceDetailPath(*code, QString::number(*sourceId)));
        source = backend::asStringKeyedMap(jsonAt(reply, "data"));
    } catch (...) {
        // A failed load is silent because it only prefills: the fields stay open for typing.
        co_return;
    }
    if (!self)
        co_return;
    // Type code "2" carries its number in orderNo, and the other codes carry it in projectNo. The
    // trimmed text only decides whether there is a number to show.
    const QString number = trimmedText(jsonAt(source, *code == QStringLiteral("2") ? "orderNo" : "projectNo"));
    if (!number.isEmpty() && !m_sourceNoEdited)
        m_sourceNo->setText(sourceTaskText(source, *code == QStringLiteral("2") ? "orderNo" : "projectNo"));
    if (!trimmedText(jsonAt(source, "partyName")).isEmpty() && !m_partyNameEdited)
        m_partyName->setText(sourceTaskText(source, "partyName"));
    QLineEdit *party = m_kind == Kind::invoice ? m_buyerName : m_counterparty;
    // This must follow the customer name fill above, since it copies that field. Reading the field
    // and not the reply means a name the user has typed is carried over as well.
    if (party->text().trimmed().isEmpty())
        party->setText(m_partyName->text());
    // Only a blank amount is filled, so a figure typed while the request was running stays.
    if (m_amount->text().trimmed().isEmpty())
        m_amount->setText(trimmedNumberText(m_kind == Kind::invoice ? firstPositiveInvoiceAmount(source) : firstPositiveReceiptAmount(source)));
}

QCoro::Task<> SourceTaskPage::applyInvoiceTemplates()
{
    QPointer<SourceTaskPage> self = this;
    // Set before showTemplates, which reads it to keep the combo box disabled while the request
    // runs.
    m_loadingTemplates = true;
    showTemplates();
    QList<InvoiceTemplateOption> templates;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    try {
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/invoice/config/template"),
                                                     {{QStringLiteral("enable"), QStringLiteral("true")},
                                                      {QStringLiteral("invoiceKindCode"), QStringLiteral("82")},
                                                      {QStringLiteral("sceneApiNo"), QStringLiteral("2.9")}});
        templates = completeInvoiceTemplates(reply);
    } catch (...) {
        // A failed request ends like an empty list: the combo box stays disabled, and goods name
        // and tax code can be typed by hand.
        templates.clear();
    }
    if (!self)
        co_return;
    m_loadingTemplates = false;
    m_templates = templates;
    showTemplates();
    // With both fields filled, the preset would overwrite the user's input, so it is skipped. If
    // only one is filled, the preset replaces both, which keeps name and code from the same
    // template.
    if (!m_goodsName->text().trimmed().isEmpty() && !m_taxCode->text().trimmed().isEmpty())
        co_return;
    if (const std::optional<InvoiceTemplateOption> preset = defaultInvoiceTemplate(m_templates))
        selectInvoiceTemplate(preset->id, false);
}

void SourceTaskPage::showTemplates()
{
    // The list is rebuilt from m_templates on each call, and clearing it also drops the selection,
    // which is why the chosen id is kept in m_selectedTemplateId.
    m_template->clear();
    for (const InvoiceTemplateOption &option : m_templates) {
        m_template->addItem(option.label, option.id);
        m_template->setItemData(m_template->count() - 1, ui::plainToolTip(option.label), Qt::ToolTipRole);
    }
    // findData gives -1 for an id that is no longer listed, which shows the placeholder just as
    // having no selection does.
    m_template->setCurrentIndex(m_selectedTemplateId ? m_template->findData(*m_selectedTemplateId) : -1);
    m_template->setEnabled(!m_loadingTemplates && !m_templates.isEmpty() && !lostWritePending());
}

void SourceTaskPage::selectInvoiceTemplate(const QString &id, bool showMissing)
{
    const InvoiceTemplateOption *found = nullptr;
    for (const InvoiceTemplateOption &option : m_templates)
        if (option.id == id) {
            found = &option;
            break;
        }
    // Stored before showTemplates, which selects by this id. An unknown id leaves goods name and
    // tax code as they were.
    m_selectedTemplateId = id;
    if (found) {
        m_goodsName->setText(found->goodsName);
        m_taxCode->setText(found->taxClassificationCode);
    }
    showTemplates();
    if (!found && showMissing && !id.isEmpty())
        showCollaborationSnack(this, QStringLiteral("模板信息不存在，请重新选择。"));
}

bool SourceTaskPage::validate()
{
    bool valid = true;
    // The loop does not stop at the first error, so one press marks every faulty field, and an
    // empty message clears the mark on a field that has since been corrected.
    for (const CheckedField &field : m_fields) {
        QString message;
        if (field.edit == m_amount)
        {
            const ui::TypedNumber read = ui::readTypedNumber(m_amount->text(), ui::NumberKind::amount);
            // These three problems have a text of their own that tells the user what to change.
            // Other input that is not a positive amount, such as blank text, gets the field's
            // general message.
            const bool refused = read.problem == ui::TypedNumberProblem::tooManyDecimals ||
                                 read.problem == ui::TypedNumberProblem::outOfRange ||
                                 read.problem == ui::TypedNumberProblem::commaNotGrouping;
            message = isPositiveTypedAmount(m_amount->text()) ? QString()
                      : refused ? ui::typedNumberProblemText(ui::NumberKind::amount, read.problem)
                                : field.requiredMessage;
        }
        else if (!field.requiredMessage.isEmpty() && field.edit->text().trimmed().isEmpty())
            message = field.requiredMessage;
        field.box->setError(message);
        if (field.edit == m_amount && !message.isEmpty())
            m_amount->setFocus(Qt::OtherFocusReason);
        valid = valid && message.isEmpty();
    }
    return valid;
}

Json SourceTaskPage::requestBody(const QString &code, qint64 sourceId, const Json &amount) const
{
    const auto text = [](const QLineEdit *edit) { return backend::toJsonString(edit->text().trimmed()); };
    Json body = Json::object();
    // The type code is held as text but sent as a number, so "2" goes out as 2.
    body["sourceType"] = toIntOrZero(Json(backend::toJsonString(code)));
    body["sourceId"] = sourceId;
    body["sourceNo"] = text(m_sourceNo);
    body["partyName"] = text(m_partyName);
    body["requestedAmount"] = amount;
    // Each kind sends only its own fields; the other kind's edits were never created, so their
    // pointers must not be read here.
    if (m_kind == Kind::receipt) {
        body["counterparty"] = text(m_counterparty);
    } else {
        body["buyerName"] = text(m_buyerName);
        body["goodsName"] = text(m_goodsName);
        body["taxClassificationCode"] = text(m_taxCode);
        body["buyerTaxNo"] = text(m_buyerTaxNo);
        body["email"] = text(m_email);
        body["phone"] = text(m_phone);
    }
    body["remark"] = backend::toJsonString(m_remark->toPlainText().trimmed());
    return body;
}

QCoro::Task<> SourceTaskPage::submit()
{
    // The tests run left to right and stop at the first that is true, so a press taken up by the
    // lost-write check reaches neither validation nor a second post.
    if (m_submit->isBusy() || pressChecksLostWrite() || !validate() || ui::refuseOverlongTextField(this))
        co_return;
    const Json &type = jsonAt(m_record, "sourceType");
    const std::optional<QString> code = presentTextOrNull(type) ? sourceTypeCode(type) : std::nullopt;
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    const std::optional<Json> amount = typedAmount(m_amount->text());
    // validate looks only at the fields, so a record without a readable source type or id is
    // stopped here, before the button turns busy.
    if (!code || !sourceId || !amount || !isPositiveTypedAmount(m_amount->text())) {
        showCollaborationSnack(this, QStringLiteral("请补全协同信息"));
        co_return;
    }
    const bool invoice = m_kind == Kind::invoice;
    QPointer<SourceTaskPage> self = this;
    // Set before the first wait, so a second click during the request ends at the isBusy test.
    m_submit->setBusy(true);
    std::optional<QString> failure;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    bool answerLost = false;
    const QString key = sourceTaskChangeKey(invoice, *code, *sourceId);
    // Built once before the wait, so the lost-write check is given exactly the body that was
    // posted.
    const Json body = requestBody(*code, *sourceId, *amount);
    try {
        backend::ChangeRequest change{{key}, invoice ? QStringLiteral("发起开票协同") : QStringLiteral("发起收款协同"), this};
        change.listedIn = listOfReads(sourceTaskReads(invoice, *code, *sourceId));
        co_await backend::postChange(*client, change,
                                     invoice ? QStringLiteral("/biz/collaboration/invoice-task") : QStringLiteral("/biz/collaboration/receipt-task"),
                                     {}, body);
    } catch (const backend::AnswerLostError &) {
        // The outcome is unknown here, so this is kept apart from failure, whose message could
        // invite a second post. Only a flag is set because C++ does not allow co_await inside a
        // catch handler.
        answerLost = true;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = invoice ? QStringLiteral("发起开票协同失败，请稍后重试。") : QStringLiteral("发起收款协同失败，请稍后重试。");
    }
    if (!self)
        co_return;
    m_submit->setBusy(false);
    if (answerLost) {
        // The page stays open in this case, since closing with true would report a start that has
        // not been confirmed.
        co_await checkLostWrite(client, key, body, sourceTaskReads(invoice, *code, *sourceId));
        co_return;
    }
    if (failure) {
        showCollaborationSnack(this, *failure);
        co_return;
    }
    closeWith(true);
}

void SourceTaskPage::showLostWrite()
{
    // The inputs are locked while the outcome is open, so what the user sees stays what was
    // posted, and they open again once nothing is pending.
    const bool held = lostWritePending();
    for (const CheckedField &field : std::as_const(m_fields))
        field.edit->setEnabled(!held);
    m_remark->setEnabled(!held);
    // Only an invoice page has the combo box. The condition matches the one in showTemplates, and
    // the two must change together or a rebuild would undo the lock.
    if (m_template)
        m_template->setEnabled(!held && !m_loadingTemplates && !m_templates.isEmpty());
    m_submit->setLabel(lostWriteLabel(m_kind == Kind::invoice ? QStringLiteral("发起开票协同") : QStringLiteral("发起收款协同")));
    // The button stays usable while a write is pending, because a press then goes to the check in
    // submit; it is disabled only while such a check is running.
    m_submit->setEnabled(!checkingLostWrite());
}

}  // namespace kestrin::business
