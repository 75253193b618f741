// "提交开票": the checks in order, then the application (created once and kept across retries),
// its binding, the issue request, the outcome dialogs, and "继续开票".
#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/finance/invoice/blue_invoice_text_limits.h"
#include "app/finance/invoice/invoice_change_keys.h"

namespace kestrin::finance {

using backend::settleFuture;
using backend::userErrorText;
namespace texts = invoice_form_text;

namespace {

// A failure whose message is shown as it stands after "提交失败：".
class SubmissionFailure : public std::exception
{
public:
    // The text is meant for the user and is read through text(); what() stays a fixed tag, so a
    // handler that only logs what() loses the reason.
    explicit SubmissionFailure(QString text) : m_text(std::move(text)) {}
    const char *what() const noexcept override { return "invoice submission failed"; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Rethrows the stored exception so that its type picks the wording: a SubmissionFailure gives its
// own text, anything else goes through userErrorText(). The pointer must not be null, as
// rethrowing a null exception_ptr is undefined.
QString submissionErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SubmissionFailure &failure) {
        return failure.text();
    } catch (...) {
        return userErrorText(std::current_exception());
    }
}

std::string trimmedText(const QString &text) { return text.trimmed().toStdString(); }

// An absent text becomes JSON null and a present but empty one stays "", so a reader can tell the
// two apart. Unlike trimmedText() it keeps surrounding blanks.
Json textOrNullJson(const std::optional<QString> &text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

// One press of the button. It ends early while another runs or after a lost answer; otherwise it
// runs the checks, takes the ledger hold, runs the submission, settles the hold by what happened,
// and last carries out a leave that was asked for meanwhile.
QCoro::Task<> BlueInvoiceFormState::submit()
{
    if (m_submitting || m_checking)
        co_return;  // a second press while one runs sends nothing
    // Once the answer to an issue is lost, a press only repeats the message. Sending again could
    // issue a second invoice for the same goods.
    if (m_issueAnswerLost) {
        message(texts::issueAnswerLost);
        co_return;
    }
    // With an undecided application the press becomes a check and stops there, even when the
    // application is found. The user presses again to go on.
    if (m_applicationAnswerLost) {
        co_await checkLostApplication();
        co_return;
    }
    // The form can be destroyed while this coroutine is suspended. Each co_await is therefore
    // followed by a test of self before a member is touched again.
    QPointer<BlueInvoiceFormState> self = this;
    // Set before the first suspension, so that a press arriving while the catalogue loads is
    // turned away by the guard at the top.
    m_checking = true;
    auto checking = runSubmissionChecks();
    const std::optional<SubmissionChecks> checks = co_await std::move(checking);
    if (!self)
        co_return;
    // Nothing suspends between here and m_submitting = true, except the early returns that end the
    // press, so no second press can slip in between the two flags.
    m_checking = false;
    if (!checks)
        co_return;
    // The task or record this form issues for is held in the space's ledger while it runs, so
    // that no list, workbench or record opens it for a second issue meanwhile.
    const std::shared_ptr<backend::ChangeLedger> changes = m_inputs.repository->changes();
    // A form opened without a prefill, or with one that has no source key, has nothing to hold and
    // is submitted without a ledger entry.
    const auto prefill = issueFormPrefill();
    const std::optional<QString> sourceKey = prefill ? issueSourceKey(*prefill) : std::nullopt;
    std::optional<quint64> hold;
    if (sourceKey) {
        // The serial goes into the entry beside the source key. An empty result means the source
        // is already held, so this press stops before any request and the status picks which of
        // the two messages explains it.
        hold = changes->enter({{*sourceKey}, QStringLiteral("开具发票"), {}}, Json{{"invoiceReqSerialNo", trimmedText(m_serialNo)}});
        if (!hold) {
            message(changes->statusOf(*sourceKey) == backend::ChangeStatus::inFlight ? backend::kChangeHeldInFlightText
                                                                                    : backend::kChangeHeldUnknownText);
            co_return;
        }
    }
    m_submitting = true;
    Q_EMIT changed();
    auto running = runSubmission(*checks);
    // True means a failure that left nothing issued. False is wider than success: it also covers a
    // lost answer and a form destroyed on the way, which is why the hold below is settled from the
    // flags instead.
    const bool failed = co_await std::move(running);
    // The ledger is kept alive by the local shared pointer, so the hold is settled even when the
    // form is gone. A destroyed form counts as a lost answer, since its flags can no longer be
    // read; self has to be tested first for the same reason.
    if (hold) {
        // An issue whose answer was lost, and one the server took, hold it until a read of the
        // tasks begun after the answer shows what it did: a list read before it still offers it.
        if (!self || m_issueAnswerLost)
            changes->answerLost(*hold);
        else if (m_issueTaken)
            changes->awaitRead(*hold);
        else
            changes->answered(*hold);
    }
    if (!self)
        co_return;
    m_submitting = false;
    Q_EMIT changed();
    // The rest matters only when the user left while the request was running: the host was kept
    // waiting for the outcome.
    if (!m_leaving || !m_host)
        co_return;
    if (!failed) {
        m_host->closeForm(true);
        co_return;
    }
    // The submission failed, so the leave is taken back and the form comes up again with its
    // contents for another try.
    m_leaving = false;
    m_host->reopenForm();
}

// Returns the rows and the amount to send, or nothing after showing one message for the first
// check that fails. The checks on the form's own contents come first and the catalogue is loaded
// only when they pass. If the form is destroyed during that load, it returns nothing without a
// message.
QCoro::Task<std::optional<BlueInvoiceFormState::SubmissionChecks>> BlueInvoiceFormState::runSubmissionChecks()
{
    QPointer<BlueInvoiceFormState> self = this;
    if (!isReadyToSubmit()) {
        message(texts::notReady);
        co_return std::nullopt;
    }
    if (text(InvoiceFormText::buyerName).trimmed().isEmpty()) {
        message(texts::buyerNameMissing);
        co_return std::nullopt;
    }
    // A text beyond what the server takes is refused, never cut: the field shows its mark.
    if (const QString overlong = firstOverlongInvoiceText(*this, m_rows); !overlong.isEmpty()) {
        message(overlong);
        co_return std::nullopt;
    }
    SubmissionChecks checks;
    // The rows are copied here, before the catalogue load suspends, so edits made during the load
    // do not reach the goods lines that are sent.
    checks.rows = itemRowsForSubmission(m_rows);
    if (checks.rows.isEmpty()) {
        message(texts::noItems);
        co_return std::nullopt;
    }
    for (const InvoiceItemRow &row : checks.rows) {
        // These four fields are compulsory in each line that is sent. A missing specification or
        // unit does not stop the submission here.
        if (row.goodsName.isEmpty() || row.taxClassificationCode.isEmpty() || row.invoiceAmount.isEmpty() ||
            row.taxRateValue.isEmpty()) {
            message(texts::itemIncomplete);
            co_return std::nullopt;
        }
    }
    // Searches m_rows rather than checks.rows because the row index goes out in itemRowChanged()
    // and has to fit the form's own list.
    if (const auto unreadable = firstUnreadableItemField(m_rows)) {
        m_markedItemField = unreadable;
        Q_EMIT itemRowChanged(int(unreadable->row));
        Q_EMIT itemRowsChanged();
        Q_EMIT itemFieldMarked();
        message(unreadable->message);
        co_return std::nullopt;
    }
    const auto totalsAtPress = totals();  // over every line as the press found them
    // settleFuture() hands a failed load back as catalog.error instead of throwing, so the failure
    // becomes a message here and submit() gets an ordinary empty result.
    auto catalogLoad = settleFuture(loadTaxCatalog());
    auto catalog = co_await std::move(catalogLoad);
    if (!self)
        co_return std::nullopt;
    if (catalog.error) {
        message(userErrorText(catalog.error));
        co_return std::nullopt;
    }
    if (catalog.value->isEmpty()) {
        message(texts::catalogEmptyForSubmit);
        co_return std::nullopt;
    }
    for (const InvoiceItemRow &row : checks.rows) {
        // Only the catalogue's code is trimmed; the row's is compared as it stands. A record "
        // 1090 " thus matches a row's "1090".
        const auto record = std::find_if(catalog.value->cbegin(), catalog.value->cend(), [&](const TaxClassificationRecord &r) {
            return r.code.trimmed() == row.taxClassificationCode;
        });
        // This test must come before record is dereferenced below, as cend() points at no record.
        if (record == catalog.value->cend()) {
            message(QStringLiteral("税编 ") + row.taxClassificationCode + QStringLiteral(" 已不在税局当前分类目录中，请重新选择。"));
            co_return std::nullopt;
        }
        // A tag with a scenario label marks a code reserved for a special kind of invoice. An
        // empty label lets the line pass.
        if (const QString scenario = scenarioLabelOfTag(record->specialTag); !scenario.isEmpty()) {
            message(QStringLiteral("税编 ") + row.taxClassificationCode + QStringLiteral(" 属于") + scenario +
                    QStringLiteral("，不能用于普通蓝票场景。"));
            co_return std::nullopt;
        }
    }
    // The totals were taken at the press but are judged only now, so a form with both a bad tax
    // code and a bad total hears about the code first. No totals at all and an amount that cannot
    // be written share one message.
    if (!totalsAtPress) {
        message(texts::totalOutOfRange);
        co_return std::nullopt;
    }
    if (!totalsAtPress->amountWithTax.isPositive()) {
        message(texts::totalNotPositive);
        co_return std::nullopt;
    }
    // Only kind 81 makes the buyer's tax number compulsory; the other kinds go through with it
    // empty.
    if (m_kindCode == 81 && text(InvoiceFormText::buyerTaxpayerNum).trimmed().isEmpty()) {
        message(texts::specialNeedsBuyerTaxNo);
        co_return std::nullopt;
    }
    // An account is demanded only when there are some to choose from. With an empty list the
    // request goes out without one.
    if (!m_accounts.isEmpty() && m_account.trimmed().isEmpty()) {
        message(texts::accountMissing);
        co_return std::nullopt;
    }
    // This one amount goes into both the application and the issue request, so the two cannot
    // differ.
    checks.amount = totalsAtPress->amountWithTax;
    if (!checks.amount.isWritable()) {
        message(texts::totalOutOfRange);
        co_return std::nullopt;
    }
    co_return checks;
}

// Creates and binds the application where one is needed, posts the issue request, binds again and
// shows the outcome. Returns true only when the attempt failed with nothing issued, so that
// submit() may reopen the form. It expects rows that passed runSubmissionChecks().
QCoro::Task<bool> BlueInvoiceFormState::runSubmission(SubmissionChecks checks)
{
    QPointer<BlueInvoiceFormState> self = this;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    const auto prefill = issueFormPrefill();
    // Wherever bindable is true, prefill holds a value, so the dereferences of prefill below rest
    // on this test.
    const bool bindable = prefill && isBindablePrefill(*prefill);
    // Is true only across the create call. The handler at the end uses it to tell a lost create,
    // which can be looked up, from a lost answer to anything later.
    bool creatingApplication = false;
    // Belongs to this run alone, while m_issued stays set across runs. It keeps an error after the
    // acceptance from being reported as a failed issue.
    bool issuedNow = false;
    // Cleared for each run: a value left from the previous invoice after "继续开票" would make
    // submit() keep the new hold waiting for a read although nothing was issued.
    m_issueTaken = false;
    try {
        // A form that already carries an application id skips both the create and the first bind.
        std::optional<qint64> applicationId = issueFormApplicationId();
        if (!applicationId && bindable) {
            // An application kept from an earlier press is reused. If the first press created 57
            // and its bind failed, the next one skips the create and binds 57 again.
            if (!m_createdApplicationId) {
                IssueApplicationDraft draft;
                draft.tradeId = issueFormTradeId();
                draft.tradeNo = text(InvoiceFormText::tradeNo);
                draft.buyerName = text(InvoiceFormText::buyerName);
                draft.buyerTaxNo = text(InvoiceFormText::buyerTaxpayerNum);
                // The application names only the first goods line, while amount and quantity cover
                // all of them. first() needs a non-empty list, which the checks have made sure of.
                draft.goodsName = checks.rows.first().goodsName;
                draft.taxClassificationCode = checks.rows.first().taxClassificationCode;
                draft.email = text(InvoiceFormText::takerEmail);
                draft.phone = text(InvoiceFormText::takerTel);
                draft.amount = checks.amount;
                draft.quantity = quantityTotal(checks.rows);
                draft.remark = text(InvoiceFormText::remark);
                // Kept in the form because checkLostApplication() needs the same key on a later
                // press, when this draft is gone.
                m_lostApplicationKey = invoiceApplicationKey(draft);
                if (repository->changes()->statusOf(m_lostApplicationKey) == backend::ChangeStatus::outcomeUnknown) {
                    // An earlier create of this record's application is undecided: it is read, not sent again.
                    m_applicationAnswerLost = true;
                    message(texts::applicationAnswerLost);
                    co_return false;
                }
                creatingApplication = true;
                auto creating = repository->createInvoiceApplication(draft);
                const std::optional<qint64> created = co_await std::move(creating);
                if (!self)
                    co_return false;
                // Cleared as soon as the answer is in. From here on a lost answer takes the other
                // branch of the handler, which blocks further sending.
                creatingApplication = false;
                // A missing id and one of zero or less both count as no application. The throw
                // lands in the handler below and is shown after the common prefix.
                if (!created || *created <= 0)
                    throw SubmissionFailure(texts::noApplication);
                // Kept, so that a retry after a failed bind or issue does not create a second one.
                m_createdApplicationId = created;
            }
            // Bound before the invoice is asked for, so a failed bind stops the run while nothing
            // has been issued yet. It is repeated on each retry, also for an application that an
            // earlier press created.
            auto binding = repository->bindApplicationToSource(*m_createdApplicationId, *prefill);
            const bool bound = co_await std::move(binding);
            if (!self)
                co_return false;
            if (!bound)
                throw SubmissionFailure(texts::bindBeforeFailed);
            applicationId = m_createdApplicationId;
        }

        IssueRequestDraft draft;
        draft.applicationId = applicationId;
        draft.tradeId = issueFormTradeId();
        // This method does not renew the serial: a press after a refusal sends the same one, until
        // clearForNextInvoice() puts in the next.
        draft.invoiceReqSerialNo = m_serialNo;
        draft.taxpayerNum = m_taxpayerNum;
        draft.shopNum = m_shopNum;
        draft.account = m_account;
        draft.invoiceAmount = checks.amount;
        draft.invoiceIssueKindCode = m_kindCode;
        draft.buyerName = text(InvoiceFormText::buyerName);
        draft.buyerTaxpayerNum = text(InvoiceFormText::buyerTaxpayerNum);
        draft.takerEmail = text(InvoiceFormText::takerEmail);
        draft.takerTel = text(InvoiceFormText::takerTel);
        draft.tradeNo = text(InvoiceFormText::tradeNo);
        draft.remark = text(InvoiceFormText::remark);
        draft.qrcodeNo = text(InvoiceFormText::qrcodeNo);
        draft.itemListJson = issueItemListJson(checks.rows);
        // Built from the same rows as the item list, so the snapshot and the request describe the
        // same goods lines.
        draft.requestSnapshotJson = buildIssueRequestSnapshot(checks.rows);
        auto posting = repository->postInvoiceRequest(draft);
        const IssueRequestOutcome outcome = co_await std::move(posting);
        if (!self)
            co_return false;
        // A refusal by the server arrives as an answer, not as an exception.
        // m_createdApplicationId stays set, so the next press reuses the application.
        if (!outcome.result.success) {
            if (m_host) {
                auto dialog = m_host->showIssueNotCompletedDialog(outcome.result);
                co_await std::move(dialog);
            }
            co_return true;
        }
        // All three flags are set before the next suspension, since the bind or the dialog below
        // may still fail or outlive the form: m_issued lasts, issuedNow serves the handler,
        // m_issueTaken tells submit() how to settle the hold.
        m_issued = true;
        issuedNow = true;
        m_issueTaken = true;
        // The application is used up. Keeping its id would tie the next invoice from this form to
        // it.
        m_createdApplicationId.reset();
        const std::optional<qint64> boundId = applicationId ? applicationId
                                              : outcome.applicationId ? outcome.applicationId
                                                                      : issueFormApplicationId();
        // A refused bind only shows a message here, because the invoice already exists and the run
        // must still count as issued.
        if (boundId && bindable) {
            auto binding = repository->bindApplicationToSource(*boundId, *prefill);
            const bool bound = co_await std::move(binding);
            if (!self)
                co_return false;
            if (!bound)
                message(texts::bindAfterFailed);
        }
        if (!m_host)
            co_return false;
        auto accepted = m_host->showIssueAcceptedDialog(outcome.result);
        const bool continueWithNext = co_await std::move(accepted);
        if (!self)
            co_return false;
        if (continueWithNext) {
            auto next = continueIssuing();
            co_await std::move(next);
        } else if (!m_leaving) {
            m_host->closeForm(true);  // left meanwhile: the end of submit() closes
        }
    } catch (...) {
        // C++ allows no co_await inside a handler, so this one only sets flags and shows messages;
        // anything that waits has to happen on a later press.
        if (!self)
            co_return false;
        const std::exception_ptr failure = std::current_exception();
        if (creatingApplication && backend::isAnswerLost(failure)) {
            // The application may exist, while no invoice was asked for.
            m_applicationAnswerLost = true;
            message(texts::applicationAnswerLost);
        } else if (backend::isAnswerLost(failure)) {
            // The request may have been carried out: nothing is sent again from this form, and
            // leaving it reloads the workbench.
            m_issueAnswerLost = true;
            m_issued = true;
            message(texts::issueAnswerLost);
        } else {
            message(texts::submitFailedPrefix + submissionErrorText(failure));
            // After an acceptance, a later error such as a throwing bind still returns false, so
            // submit() does not reopen the form as if nothing had been issued.
            co_return !issuedNow;
        }
    }
    co_return false;
}

// A running submission wins over the other states. The checks of a normal press leave the label as
// it is, since m_checking counts only beside a lost application.
QString BlueInvoiceFormState::submitLabel() const
{
    if (m_submitting)
        return QStringLiteral("提交中...");
    if (m_applicationAnswerLost)
        return m_checking ? QStringLiteral("核对中...") : QStringLiteral("核对申请单");
    return QStringLiteral("提交开票");
}

// Looks up whether the application with the lost answer exists, by the key runSubmission() stored.
// No result means the check itself failed: the flag stays and the next press checks again. A
// positive id is kept, and anything else means it was not found.
QCoro::Task<> BlueInvoiceFormState::checkLostApplication()
{
    QPointer<BlueInvoiceFormState> self = this;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    // Set before the suspension so that further presses are turned away; the signal then switches
    // the label to "核对中...".
    m_checking = true;
    Q_EMIT changed();
    auto checking = repository->checkHeldApplication(m_lostApplicationKey);
    const std::optional<qint64> found = co_await std::move(checking);
    if (!self)
        co_return;
    m_checking = false;
    if (!found) {
        message(texts::applicationCheckFailed);
        Q_EMIT changed();
        co_return;
    }
    // Either answer settles the question, so submit() may take its normal path again. When none
    // was found, m_createdApplicationId is still empty and the next press creates one.
    m_applicationAnswerLost = false;
    if (*found > 0) {
        // The next press binds and issues it, creating nothing.
        m_createdApplicationId = *found;
        message(texts::applicationFound);
    } else {
        message(texts::applicationNotFound);
    }
    Q_EMIT changed();
}

QCoro::Task<> BlueInvoiceFormState::continueIssuing()
{
    QPointer<BlueInvoiceFormState> self = this;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    // A failed fetch comes back as serial.error. Were it thrown, it would reach the handler in
    // runSubmission() and an accepted invoice would be announced as a failed submission.
    auto fetch = settleFuture(repository->fetchInvoiceRequestSerialNo());
    auto serial = co_await std::move(fetch);
    if (!self)
        co_return;
    // The invoice was accepted either way: the form is cleared so it cannot be sent twice; without
    // a new serial it stays not ready until "重新加载".
    clearForNextInvoice(serial.value.value_or(QString()));
    // Needs its own changed(), because clearForNextInvoice() has already sent one before the error
    // text was set.
    if (serial.error) {
        m_optionsError = userErrorText(serial.error);
        Q_EMIT changed();
    }
}

// Empties what belongs to the finished invoice and takes over the next serial, which may be empty.
// Seller, account, invoice kind, payee, reviewer and the handler's details are left alone and
// carry over to the next invoice.
void BlueInvoiceFormState::clearForNextInvoice(QString serialNo)
{
    m_serialNo = std::move(serialNo);
    m_applicationDetail.reset();
    m_naturalPerson = false;
    m_expanded[std::size_t(InvoiceFormSection::buyer)] = false;
    // One blank line is left so that the form has a row to type in; the totals are recomputed
    // after it, or they would still show the old goods.
    m_rows = {blankItemRow()};
    recomputeTotals();
    for (const InvoiceFormText field :
         {InvoiceFormText::buyerName, InvoiceFormText::buyerTaxpayerNum, InvoiceFormText::takerEmail, InvoiceFormText::takerTel,
          InvoiceFormText::buyerAddress, InvoiceFormText::buyerPhone, InvoiceFormText::buyerBankName,
          InvoiceFormText::buyerBankAccount, InvoiceFormText::tradeNo, InvoiceFormText::remark, InvoiceFormText::qrcodeNo,
          InvoiceFormText::transactionNo})
    {
        m_texts[std::size_t(field)].clear();
        // Dropping the edited mark as well makes the field count as untouched again, not as one
        // the user emptied.
        m_edited[std::size_t(field)] = false;
    }
    // The signals come after the last change, so a listener that reads the form back sees it fully
    // cleared.
    Q_EMIT changed();
    Q_EMIT itemRowsReset();
    Q_EMIT itemRowsChanged();
}

// Writes the form as one JSON text to go with the request. It only reads state. Subject, shop and
// account that are not chosen appear as null, whereas blank form texts appear as "".
QString BlueInvoiceFormState::buildIssueRequestSnapshot(const InvoiceItemRows &rows) const
{
    const auto prefill = issueFormPrefill();
    const auto subject = selectedSubject();
    const auto shop = selectedShop();
    const auto account = currentIssuingAccount();
    // A missing id is written as null, so it cannot be mistaken for a real id of 0.
    auto optionalId = [](const std::optional<qint64> &id) { return id ? Json(*id) : Json(nullptr); };
    auto field = [this](InvoiceFormText f) { return trimmedText(text(f)); };

    Json meta = Json::object();
    meta["sceneApiNo"] = kIssueSceneApiNo;
    meta["invoiceReqSerialNo"] = m_serialNo.toStdString();
    meta["invoiceIssueKindCode"] = m_kindCode;
    meta["tradeId"] = optionalId(issueFormTradeId());
    meta["applicationId"] = optionalId(issueFormApplicationId());
    meta["sourceNo"] = prefill ? textOrNullJson(prefill->sourceNo) : Json(nullptr);

    Json buyer = Json::object();
    buyer["buyerName"] = field(InvoiceFormText::buyerName);
    buyer["buyerTaxpayerNum"] = field(InvoiceFormText::buyerTaxpayerNum);
    buyer["takerEmail"] = field(InvoiceFormText::takerEmail);
    buyer["takerTel"] = field(InvoiceFormText::takerTel);
    buyer["isNaturalPerson"] = m_naturalPerson;
    buyer["address"] = field(InvoiceFormText::buyerAddress);
    buyer["phone"] = field(InvoiceFormText::buyerPhone);
    buyer["bankName"] = field(InvoiceFormText::buyerBankName);
    buyer["bankAccount"] = field(InvoiceFormText::buyerBankAccount);

    Json seller = Json::object();
    seller["subjectName"] = subject ? Json(subject->subjectName.toStdString()) : Json(nullptr);
    seller["taxpayerNum"] = m_taxpayerNum.toStdString();
    seller["shopNum"] = m_shopNum.isEmpty() ? Json(nullptr) : Json(m_shopNum.toStdString());
    seller["shopName"] = shop ? Json(shop->shopName.toStdString()) : Json(nullptr);
    seller["account"] = m_account.isEmpty() ? Json(nullptr) : Json(m_account.toStdString());
    seller["accountName"] = account ? Json(account->accountName.toStdString()) : Json(nullptr);
    seller["address"] = sellerAddress().toStdString();
    seller["phone"] = sellerPhone().toStdString();
    seller["bankName"] = sellerBankName().toStdString();
    seller["bankAccount"] = sellerBankAccount().toStdString();

    Json payment = Json::object();
    payment["payChannel"] = m_payChannel.toStdString();
    payment["transactionNo"] = field(InvoiceFormText::transactionNo);

    Json remarkInfo = Json::object();
    remarkInfo["remark"] = field(InvoiceFormText::remark);
    remarkInfo["payee"] = field(InvoiceFormText::payee);
    remarkInfo["reviewer"] = field(InvoiceFormText::reviewer);

    Json handler = Json::object();
    handler["name"] = field(InvoiceFormText::handlerName);
    handler["country"] = field(InvoiceFormText::handlerCountry);
    handler["certType"] = field(InvoiceFormText::certType);
    handler["certNo"] = field(InvoiceFormText::certNo);
    handler["naturalTaxNo"] = field(InvoiceFormText::naturalTaxNo);

    Json items = Json::array();
    // Uses the rows passed in, not m_rows, which the user may have edited since the checks.
    for (const InvoiceItemRow &row : rows)
        items.push_back(issueItemJson(row));

    Json snapshot = Json::object();
    snapshot["version"] = 1;
    snapshot["meta"] = meta;
    snapshot["buyer"] = buyer;
    snapshot["seller"] = seller;
    snapshot["payment"] = payment;
    snapshot["remarkInfo"] = remarkInfo;
    snapshot["handler"] = handler;
    snapshot["itemList"] = items;
    return compactJsonText(snapshot);
}

}  // namespace kestrin::finance
