/*
 * Builds the form for registering a receipt against a collaboration record and posts it as a
 * cashier fund journal. The constructor fills the inputs from the record, then starts loading the
 * cash accounts and looks for an earlier write whose answer was lost. A press on the submit button
 * runs through validate, requestBody and the post; success closes the page, while a refusal leaves
 * the typed values in place. Three things decide what the user may touch: the account loading
 * flag, the button's busy state and the lost write state of the base class. The coroutines watch
 * the page through a QPointer, because it can be destroyed while they wait.
 */
#include "app/business/collaboration/tasks/receipt_registration_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/typed_number.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/time_of_day_picker.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// Shown when the post fails with something other than a lost answer or an ApiException, which
// brings its own message.
const QString kReceiptFailureText = QStringLiteral("收款登记失败，请稍后重试。");

}  // namespace

// Turns one account entry into an option. Code and name are shown as a dash when missing, while
// the account number gets an empty fallback, so that it can drop out of the joined label.
CashAccountOption cashAccountOptionOf(const Json &map)
{
    CashAccountOption option;
    option.id = toIntOrZero(jsonAt(map, "id"));
    option.accountCode = displayTextOrDash(jsonAt(map, "accountCode"));
    option.accountName = displayTextOrDash(jsonAt(map, "accountName"));
    option.account = displayTextOrDash(jsonAt(map, "account"), QString());
    const Json &enable = jsonAt(map, "enable");
    // Only a JSON boolean false disables an account. A missing flag, a null, a 0 or the text
    // "false" leaves it enabled.
    option.enable = !(enable.is_boolean() && !enable.get<bool>());
    return option;
}

// Reads the accounts from the reply's data array and drops the disabled ones. A reply whose data
// is not an array gives an empty list rather than an error.
QList<CashAccountOption> enabledCashAccounts(const Json &reply)
{
    const Json &data = jsonAt(reply, "data");
    QList<CashAccountOption> accounts;
    if (!data.is_array())
        return accounts;
    for (const Json &entry : data) {
        // An entry that is no object is read as an empty one, so it becomes an option with id 0
        // instead of stopping the loop. The check for ids below 1 in submitReceiptRegistration
        // keeps such an option from being posted.
        const CashAccountOption option = cashAccountOptionOf(entry.is_object() ? entry : Json::object());
        if (option.enable)
            accounts.append(option);
    }
    return accounts;
}

// A missing source number becomes "-", so the fallback text is never blank. That matters because
// validate refuses an empty remark.
QString receiptRemarkPrefill(const Json &record)
{
    const QString sourceText = QStringLiteral("来源") + taskSourceLabel(jsonAt(record, "sourceType")) + QStringLiteral("：")
                               + backend::textOrFallback(jsonAt(record, "sourceNo"), QStringLiteral("-"));
    return firstShownText({backend::textOrFallback(jsonAt(record, "remark")), sourceText});
}

// The business date starts as the moment the page is opened and changes only through the pickers,
// so a form left open for an hour still carries its opening time.
ReceiptRegistrationPage::ReceiptRegistrationPage(backend::ApiClientPtr apiClient, Json record, bool desktop)
    : m_apiClient(std::move(apiClient)), m_record(std::move(record)), m_businessDateTime(ui::currentDateTime())
{
    Q_UNUSED(desktop);
    setObjectName(QStringLiteral("receipt-registration-page"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    column->addWidget(collaborationLabelValueRow(
        QStringLiteral("来源单据"), firstShownText({backend::textOrFallback(jsonAt(m_record, "sourceNo")),
                                                    backend::textOrFallback(jsonAt(m_record, "sourceId"), QStringLiteral("-"))})));

    m_accountBox = new QComboBox;
    m_accountBox->setObjectName(QStringLiteral("receipt-account"));
    m_accountBox->setPlaceholderText(QStringLiteral("请选择资金账户"));
    m_accountBox->setStyleSheet(taskInputDecoration());
    m_accountBox->setMinimumHeight(38);
    m_accountBox->setMinimumContentsLength(12);
    m_accountBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_accountField = new TaskFieldBox(QStringLiteral("receipt-account"), QStringLiteral("资金账户"), m_accountBox);
    column->addWidget(m_accountField);
    // The activated signal comes from a user's choice, not from setCurrentIndex, so filling the
    // list in showAccounts does not pass through here. The box index is used directly as an index
    // into m_accounts, which is why both must keep the same order.
    connect(m_accountBox, &QComboBox::activated, this, [this](int index) {
        if (!m_loadingAccounts && index >= 0 && index < m_accounts.size())
            m_selectedAccountId = m_accounts[index].id;
    });

    m_amount = taskNumberEdit(QStringLiteral("receipt-amount"), ui::NumberKind::amount, ui::NumberSign::positive,
                              QStringLiteral("请输入收款金额"), trimmedNumberText(firstPositiveReceiptAmount(m_record)));
    m_amountField = new TaskFieldBox(QStringLiteral("receipt-amount"), QStringLiteral("收款金额"), m_amount);
    column->addWidget(m_amountField);

    m_dateField = new QPushButton;
    m_dateField->setObjectName(QStringLiteral("receipt-business-date"));
    m_dateField->setAccessibleName(QStringLiteral("业务日期"));
    m_dateField->setIcon(ui::materialIcon(QStringLiteral("schedule"), ui::IconStyle::outlined, QColor(0x667085), 18));
    m_dateField->setLayoutDirection(Qt::RightToLeft);
    m_dateField->setMinimumHeight(38);
    m_dateField->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #D0D5DD;border-radius:10px;"
                                              "padding:6px 10px;text-align:right;color:#1D2939;}"
                                              "QPushButton:focus{border:2px solid #2563EB;}"));
    connect(m_dateField, &QPushButton::clicked, this, [this] { pickBusinessDateTime(); });
    column->addWidget(new TaskFieldBox(QStringLiteral("receipt-business-date"), QStringLiteral("业务日期"), m_dateField));
    // The button has no text of its own until this call writes the initial date and time on it.
    showBusinessDateTime();

    m_counterparty = taskLineEdit(QStringLiteral("receipt-counterparty"), QStringLiteral("请输入对方名称"),
                                  firstShownText({displayTextOrDash(jsonAt(m_record, "counterparty"), QString()),
                                                  displayTextOrDash(jsonAt(m_record, "partyName"), QString())}));
    ui::limitTextLength(m_counterparty, ui::kLineTextMax, QStringLiteral("对方名称"));
    m_counterpartyField = new TaskFieldBox(QStringLiteral("receipt-counterparty"), QStringLiteral("对方名称"), m_counterparty);
    column->addWidget(m_counterpartyField);

    m_remark = taskMultiLineEdit(QStringLiteral("receipt-remark"), QStringLiteral("请输入备注"), receiptRemarkPrefill(m_record), 3);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("备注"));
    m_remarkField = new TaskFieldBox(QStringLiteral("receipt-remark"), QStringLiteral("备注"), m_remark);
    column->addWidget(m_remarkField);

    m_submit = new TaskSubmitButton(QStringLiteral("receipt-submit"), receiptActionLabel(m_record));
    connect(m_submit, &QPushButton::clicked, this, [this] { submitReceiptRegistration(); });
    column->addWidget(lostWriteNotice());
    column->addWidget(m_submit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(collaborationSectionCard(QStringLiteral("收款信息"), form));

    // Both calls stay at the end of the constructor. They lead to code that uses the input
    // pointers, and those have no initial value in the class, so running them before the widgets
    // exist would read garbage.
    loadCashierAccountOptions();
    // The key is built exactly as in submitReceiptRegistration, so a page reopened for the same
    // record finds a write that an earlier page left undecided.
    resumeLostWrite(m_apiClient, collaborationChangeKey(u"receipt", m_record), receiptRegistrationReads());
}

QWidget *ReceiptRegistrationPage::create(backend::ApiClientPtr apiClient, Json record, bool desktop)
{
    // The title must be taken before the next statement, which moves the record away.
    const QString title = receiptActionLabel(record);
    auto *body = new ReceiptRegistrationPage(std::move(apiClient), std::move(record), desktop);
    return body->framed(desktop, title, QStringLiteral("登记当前协同事项的实际收款信息"));
}

// Refills the box from m_accounts, one item per account and in the same order, because the
// activated handler looks accounts up by item index.
void ReceiptRegistrationPage::showAccounts()
{
    m_accountBox->clear();
    for (const CashAccountOption &option : m_accounts) {
        const QString text = joinShownParts({option.accountCode, option.accountName, option.account});
        m_accountBox->addItem(text, option.id);
        m_accountBox->setItemData(m_accountBox->count() - 1, ui::plainToolTip(text), Qt::ToolTipRole);
    }
    // Selects the first account to match the id that loadCashierAccountOptions has just stored.
    // With no accounts the index is -1, which shows the placeholder and makes validate report the
    // field.
    m_accountBox->setCurrentIndex(m_accounts.isEmpty() ? -1 : 0);
    // Loading can finish while a lost write is still undecided, so both conditions are tested
    // here; otherwise the end of loading would unlock the box too early.
    m_accountBox->setEnabled(!m_loadingAccounts && !lostWritePending());
}

void ReceiptRegistrationPage::showBusinessDateTime() { m_dateField->setText(formatDateTimeYmdHms(m_businessDateTime)); }

// Loads the accounts in the background and preselects the first one. Until it ends, the box is
// disabled and m_loadingAccounts keeps showLostWrite from enabling it.
QCoro::Task<> ReceiptRegistrationPage::loadCashierAccountOptions()
{
    QPointer<ReceiptRegistrationPage> self = this;
    m_loadingAccounts = true;
    m_accountBox->setEnabled(false);
    QList<CashAccountOption> accounts;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    try {
        // Asks for page 0 with 100 entries and requests no further page, so accounts beyond the
        // first 100 are not offered. The enable filter is applied again to the reply in
        // enabledCashAccounts.
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/financial/cashier/accounts/page"),
                                                     {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("100")},
                                                      {QStringLiteral("enable"), QStringLiteral("true")}});
        accounts = enabledCashAccounts(reply);
    } catch (...) {
        // A failed load is treated like an empty list and shows no message of its own. The user
        // sees the empty box and, on submitting, the error of the account field.
        accounts.clear();
    }
    // From here on members are touched again, so a page destroyed during the request has to end
    // the coroutine first.
    if (!self)
        co_return;
    m_loadingAccounts = false;
    m_accounts = accounts;
    // The id is stored separately from the box, since requestBody sends the id and not the index.
    // It has to agree with the item that showAccounts selects next.
    m_selectedAccountId = m_accounts.isEmpty() ? std::nullopt : std::optional<qint64>(m_accounts.first().id);
    showAccounts();
}

// Asks for the date and then for the time, and stores the two together at the end.
QCoro::Task<> ReceiptRegistrationPage::pickBusinessDateTime()
{
    QPointer<ReceiptRegistrationPage> self = this;
    const std::optional<QDate> date =
        co_await ui::pickDate(this, QDate(2020, 1, 1), m_businessDateTime.date(), QDate(2100, 1, 1));
    // A cancelled date ends the whole pick and leaves the stored value as it was, seconds
    // included.
    if (!date || !self)
        co_return;
    // Then the time of day; a cancelled time keeps the hour and minute shown. Seconds are always 0.
    const QTime shown(m_businessDateTime.time().hour(), m_businessDateTime.time().minute(), 0);
    const std::optional<QTime> picked = co_await ui::showTimeOfDayPicker(this, shown);
    if (!self)
        co_return;
    const QTime time = picked ? QTime(picked->hour(), picked->minute(), 0) : shown;
    // For example, with 09:41:27 stored, choosing 5 March and cancelling the time gives 5 March
    // 09:41:00; picking 14:30 instead gives 14:30:00.
    m_businessDateTime = QDateTime(*date, time);
    showBusinessDateTime();
}

// Sets or clears the error of each checked field before it returns, so the user sees all problems
// at once. The date is not checked, because it has a value from the start.
bool ReceiptRegistrationPage::validate()
{
    m_accountField->setError(m_accountBox->currentIndex() < 0 ? QStringLiteral("请选择资金账户") : QString());
    // The cashier entry's rule: the same endpoint takes the same amounts from either page.
    m_amountField->setError(ui::positiveTypedAmountProblem(m_amount->text()));
    m_counterpartyField->setError(m_counterparty->text().trimmed().isEmpty() ? QStringLiteral("请输入对方名称") : QString());
    m_remarkField->setError(m_remark->toPlainText().trimmed().isEmpty() ? QStringLiteral("请输入备注") : QString());
    // The focus moves only for a bad amount; the other fields just show their error text.
    if (!m_amountField->error().isEmpty())
        m_amount->setFocus(Qt::OtherFocusReason);
    for (const TaskFieldBox *field : {m_accountField, m_amountField, m_counterpartyField, m_remarkField})
        if (!field->error().isEmpty())
            return false;
    return true;
}

// Builds the journal to post. It dereferences the selected account and the typed amount without
// testing them, so it may be called only after the checks in submitReceiptRegistration have
// passed.
Json ReceiptRegistrationPage::requestBody() const
{
    // An absent value is sent as an explicit JSON null, so the key stays in the body.
    const auto nullable = [](const std::optional<QString> &text) {
        return text ? Json(backend::toJsonString(*text)) : Json(nullptr);
    };
    const std::optional<qint64> taskId = collaborationTaskIdOf(m_record);
    Json body = Json::object();
    body["cashAccountId"] = *m_selectedAccountId;
    body["direction"] = "IN";
    body["amount"] = *typedAmount(m_amount->text());
    body["businessDate"] = backend::toJsonString(formatDateTimeYmdHms(m_businessDateTime));
    body["counterparty"] = backend::toJsonString(m_counterparty->text().trimmed());
    body["remark"] = backend::toJsonString(m_remark->toPlainText().trimmed());
    body["status"] = "APPROVED";
    // This is the journal's own source type and is fixed. The kind, id and number of the
    // collaboration record's source travel in the three bizSource fields below.
    body["sourceType"] = "MANUAL";
    body["collaborationTaskId"] = taskId ? Json(*taskId) : Json(nullptr);
    body["bizSourceType"] = nullable(sourceTypeCode(jsonAt(m_record, "sourceType")));
    body["bizSourceId"] = nullable(presentTextOrNull(jsonAt(m_record, "sourceId")));
    body["bizSourceNo"] = backend::toJsonString(displayTextOrDash(jsonAt(m_record, "sourceNo"), QString()));
    return body;
}

// Checks the form, posts the journal and sorts the outcome into saved, refused or unknown.
QCoro::Task<> ReceiptRegistrationPage::submitReceiptRegistration()
{
    // The order matters. A press while busy does nothing, and a press that pressChecksLostWrite
    // takes over must end before the form is validated or sent; the overlong text check runs only
    // on a form that is otherwise valid.
    if (m_submit->isBusy() || pressChecksLostWrite() || !validate() || ui::refuseOverlongTextField(this))
        co_return;
    // validate looks only at the box index. An account whose id could not be read has a valid
    // index but id 0, and it is stopped here.
    if (!m_selectedAccountId || *m_selectedAccountId < 1) {
        showCollaborationSnack(this, QStringLiteral("请选择资金账户"));
        co_return;
    }
    if (const QString problem = ui::positiveTypedAmountProblem(m_amount->text()); !problem.isEmpty()) {
        showCollaborationSnack(this, problem);
        co_return;
    }
    QPointer<ReceiptRegistrationPage> self = this;
    // Set before the first wait, so a second press during the request returns at the top and
    // cannot post the journal twice.
    m_submit->setBusy(true);
    std::optional<QString> failure;
    bool answerLost = false;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    // The key and body are fixed before the request goes out, so the check after a lost answer
    // works with exactly what was sent.
    const QString key = collaborationChangeKey(u"receipt", m_record);
    const Json body = requestBody();
    try {
        backend::ChangeRequest change{{key}, QStringLiteral("登记收款"), this};
        change.listedIn = listOfReads(receiptRegistrationReads());
        co_await backend::postChange(*client, std::move(change), QStringLiteral("/financial/cashier/fund-journals"), {}, body);
    } catch (const backend::AnswerLostError &) {
        // A lost answer is kept apart from a failure, because reporting it as failed would invite
        // the user to register the same money twice.
        answerLost = true;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = kReceiptFailureText;
    }
    if (!self)
        co_return;
    if (answerLost) {
        // The journal may have been written: the form stays locked until the journals show whether.
        m_submit->setBusy(false);
        // The busy state is cleared first, since the lost write handling takes over the button's
        // label and enabled state from here.
        co_await checkLostWrite(client, key, body, receiptRegistrationReads());
        co_return;
    }
    if (failure) {
        showCollaborationSnack(this, *failure);
        m_submit->setBusy(false);
        co_return;
    }
    m_submit->setBusy(false);
    closeWith(true);
}

// Matches the inputs to the lost write state. While a write is undecided the values are locked, so
// the form keeps showing what was sent.
void ReceiptRegistrationPage::showLostWrite()
{
    const bool held = lostWritePending();
    for (QWidget *input : std::initializer_list<QWidget *>{m_amount, m_dateField, m_counterparty, m_remark})
        input->setEnabled(!held);
    m_accountBox->setEnabled(!held && !m_loadingAccounts);
    m_submit->setLabel(lostWriteLabel(receiptActionLabel(m_record)));
    // The button stays usable while the write is undecided, because a press then runs the check
    // instead of a new post. It is disabled only while such a check is running.
    m_submit->setEnabled(!checkingLostWrite());
}

}  // namespace kestrin::business
