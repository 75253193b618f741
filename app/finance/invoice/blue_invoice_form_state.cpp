/*
 * Holds the state behind an invoice form: texts, the chosen taxpayer, shop and account, item rows
 * with their sums, and the progress of the loads that fill them. start seeds the texts and then
 * fetches the serial number and the taxpayer subjects side by side; the subjects lead on to the
 * chosen seller's shops, accounts and templates. Views call the methods and learn of changes
 * through signals. Waiting code tests a guarded pointer before using members again, and generation
 * numbers tell the newest options or configuration load from an overtaken one.
 */
#include "app/finance/invoice/blue_invoice_form_state.h"

#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"

namespace kestrin::finance {

using backend::firstFilledText;
using backend::settleFuture;
using backend::SettledResult;
using backend::userErrorText;
namespace texts = invoice_form_text;

namespace {

// A card's "-" for a missing name is no name.
QString realName(const std::optional<QString> &name)
{
    const QString text = name.value_or(QString()).trimmed();
    return text == QLatin1String("-") ? QString() : text;
}

// Takes the place of a load that is not needed, so loadOptions can await the same two tasks
// whichever parts were asked for.
QCoro::Task<> nothingToLoad()
{
    co_return;
}

// The order of the list is the priority: the shop's own value, then the taxpayer's, then "-".
QString sellerValue(const QString &shopValue, const QString &subjectValue)
{
    return firstFilledText({shopValue, subjectValue}, QStringLiteral("-"));
}

// The first failure of settled loads, rethrown once all of them are back.
void rethrowFirstFailure(std::initializer_list<std::exception_ptr> errors)
{
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

}  // namespace

BlueInvoiceFormState::BlueInvoiceFormState(BlueInvoiceFormInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
}

BlueInvoiceFormState::~BlueInvoiceFormState() = default;

QCoro::Task<> BlueInvoiceFormState::start()
{
    m_kindCode = m_inputs.initialKind.value_or(kDefaultInvoiceKind);
    // Writes only into blank fields, so values taken from the apply task below win over those of
    // the prefill.
    auto fillIfBlank = [this](InvoiceFormText field, const QString &value) {
        QString &current = m_texts[std::size_t(field)];
        if (current.trimmed().isEmpty())
            current = value;
    };
    if (const auto &task = m_inputs.applyTask) {
        // A "-" is dropped here as realName does for the prefill, which leaves the field blank for
        // the prefill to fill.
        m_texts[std::size_t(InvoiceFormText::buyerName)] = task->buyerName == QLatin1String("-") ? QString() : task->buyerName;
        m_texts[std::size_t(InvoiceFormText::buyerTaxpayerNum)] = task->buyerTaxNo;
        m_texts[std::size_t(InvoiceFormText::takerEmail)] = task->email;
        m_texts[std::size_t(InvoiceFormText::remark)] = task->remark.trimmed();
    }
    if (const auto prefill = issueFormPrefill()) {
        fillIfBlank(InvoiceFormText::buyerName, firstFilledText({realName(prefill->buyerName), realName(prefill->partyName)}, QString()));
        fillIfBlank(InvoiceFormText::buyerTaxpayerNum, prefill->buyerTaxNo.value_or(QString()));
        fillIfBlank(InvoiceFormText::takerEmail, prefill->email.value_or(QString()));
        fillIfBlank(InvoiceFormText::takerTel, prefill->phone.value_or(QString()));
        fillIfBlank(InvoiceFormText::remark, prefill->remark.value_or(QString()));
    }
    // The seeded texts were written straight into m_texts and not through setText, so they do not
    // count as edited and the application's detail may still replace them.
    Q_EMIT changed();
    co_await loadIssueFormOptions();
}

void BlueInvoiceFormState::setText(InvoiceFormText field, const QString &value)
{
    QString &current = m_texts[std::size_t(field)];
    if (current == value)
        return;
    current = value;
    // Keeps applyApplicationDetail from overwriting what was entered. The mark stays when the
    // field is emptied again, so a deliberately cleared text is not filled back in by the detail.
    m_edited[std::size_t(field)] = true;
    Q_EMIT textChanged(field);
}

std::optional<InvoiceIssuePrefill> BlueInvoiceFormState::issueFormPrefill() const
{
    // A prefill handed in goes before one derived from the apply task; the two are not merged
    // here.
    if (m_inputs.prefill)
        return m_inputs.prefill;
    if (m_inputs.applyTask)
        return prefillFromApplyTask(*m_inputs.applyTask);
    return std::nullopt;
}

// Falls back to the first subject when the chosen number is not in the list, so the result is
// empty only when the list is. The fallback leaves m_taxpayerNum as it is. The shop and account
// lookups below follow the same pattern.
std::optional<TaxpayerSubject> BlueInvoiceFormState::selectedSubject() const
{
    for (const TaxpayerSubject &subject : m_subjects)
        if (subject.taxpayerNum == m_taxpayerNum)
            return subject;
    return m_subjects.isEmpty() ? std::nullopt : std::optional(m_subjects.first());
}

std::optional<SellerShop> BlueInvoiceFormState::selectedShop() const
{
    for (const SellerShop &shop : m_shops)
        if (shop.shopNum == m_shopNum)
            return shop;
    return m_shops.isEmpty() ? std::nullopt : std::optional(m_shops.first());
}

std::optional<SellerTaxAccount> BlueInvoiceFormState::currentIssuingAccount() const
{
    for (const SellerTaxAccount &account : m_accounts)
        if (account.accountNo == m_account)
            return account;
    return m_accounts.isEmpty() ? std::nullopt : std::optional(m_accounts.first());
}

QString BlueInvoiceFormState::sellerAddress() const
{
    // A missing shop or subject is replaced by a default record, so the fields can be read without
    // a test. The other seller getters do the same.
    return sellerValue(selectedShop().value_or(SellerShop{}).address, selectedSubject().value_or(TaxpayerSubject{}).address);
}

QString BlueInvoiceFormState::sellerPhone() const
{
    return sellerValue(selectedShop().value_or(SellerShop{}).contactPhone, selectedSubject().value_or(TaxpayerSubject{}).phone);
}

QString BlueInvoiceFormState::sellerBankName() const
{
    return sellerValue(selectedShop().value_or(SellerShop{}).bankName, selectedSubject().value_or(TaxpayerSubject{}).bankName);
}

QString BlueInvoiceFormState::sellerBankAccount() const
{
    return sellerValue(selectedShop().value_or(SellerShop{}).bankAccount,
                       selectedSubject().value_or(TaxpayerSubject{}).bankAccount);
}

QString BlueInvoiceFormState::totalInCapitals() const
{
    const auto sums = totals();
    try {
        // Missing totals and an overflow during the conversion both end at the last return, so the
        // caller gets a text in either case.
        if (sums)
            return amountInChineseCapitals(sums->amountWithTax.rounded(2));
    } catch (const ui::MoneyOverflow &) {
    }
    return QStringLiteral("超出大写金额范围");
}

QString BlueInvoiceFormState::title() const
{
    const auto prefill = issueFormPrefill();
    // An application id of 1 or more means an existing application is being continued; a missing
    // id counts as 0.
    return prefill && prefill->invoiceApplyId.value_or(0) >= 1 ? QStringLiteral("继续开票") : QStringLiteral("我要开票");
}

// The order is the priority: a running load hides an earlier error, and an error hides the serial
// number.
QString BlueInvoiceFormState::statusLine() const
{
    if (m_loadingOptions || m_loadingConfiguration)
        return QStringLiteral("正在准备开票配置，可先填写购买方和商品信息");
    if (optionsError())
        return QStringLiteral("部分开票配置加载失败，请重试后提交");
    if (!m_serialNo.trimmed().isEmpty())
        return QStringLiteral("开票流水号 ") + m_serialNo;
    return QStringLiteral("填写购买方、销售方和商品明细后提交");
}

// Covers the loads, the serial number and the taxpayer only; buyer texts and item rows are not
// looked at here.
bool BlueInvoiceFormState::isReadyToSubmit() const
{
    // The seller's shop and account belong to its own configuration: none is sent before it loaded.
    return !m_loadingOptions && !m_loadingConfiguration && !optionsError() && !m_serialNo.trimmed().isEmpty() &&
           !m_taxpayerNum.trimmed().isEmpty();
}

std::optional<qint64> BlueInvoiceFormState::issueFormApplicationId() const
{
    if (m_applicationDetail)
        return m_applicationDetail->id;
    if (const auto prefill = issueFormPrefill())
        return prefill->invoiceApplyId;
    return std::nullopt;
}

std::optional<qint64> BlueInvoiceFormState::issueFormTradeId() const
{
    // Unlike the application id above, a loaded detail without a positive trade id does not end
    // the search: the prefill is asked next.
    if (m_applicationDetail && m_applicationDetail->tradeId > 0)
        return m_applicationDetail->tradeId;
    if (const auto prefill = issueFormPrefill(); prefill && prefill->tradeId.value_or(0) > 0)
        return prefill->tradeId;
    return std::nullopt;
}

std::optional<TaxClassificationRecord> BlueInvoiceFormState::findTaxClassificationRecord(const QString &code) const
{
    // Only the code asked for is trimmed; the catalogue's codes are compared as they came. A blank
    // code returns early, so it cannot match a record whose code is empty.
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const TaxClassificationRecord &record : m_taxCatalog)
        if (record.code == wanted)
            return record;
    return std::nullopt;
}

// Actions --------------------------------------------------------------------------------------

QCoro::Task<> BlueInvoiceFormState::chooseKind(std::optional<int> code)
{
    if (submissionRunning()) {
        Q_EMIT changed();  // the view shows the kind as it stays
        co_return;
    }
    m_kindCode = code.value_or(kDefaultInvoiceKind);
    Q_EMIT changed();
    // Templates are fetched for a taxpayer and a kind, so a new kind needs the configuration
    // again. That load also clears the shop and account and chooses their defaults anew.
    if (!m_taxpayerNum.trimmed().isEmpty())
        co_await loadIssuingConfiguration(m_taxpayerNum);
}

QCoro::Task<> BlueInvoiceFormState::chooseSubject(std::optional<QString> taxpayerNum)
{
    const QString number = taxpayerNum.value_or(QString());
    if (number == m_taxpayerNum)
        co_return;
    // A refused choice still sends the signal, so the view can put the former subject back. The
    // test comes after the comparison, so choosing the same subject stays silent.
    if (submissionRunning()) {
        Q_EMIT changed();
        co_return;
    }
    m_taxpayerNum = number;
    Q_EMIT changed();
    co_await loadIssuingConfiguration(number);
}

void BlueInvoiceFormState::chooseShop(std::optional<QString> shopNum)
{
    if (submissionRunning()) {
        Q_EMIT changed();
        return;
    }
    m_shopNum = shopNum.value_or(QString());
    Q_EMIT changed();
}

void BlueInvoiceFormState::choosePayChannel(std::optional<QString> channel)
{
    m_payChannel = channel.value_or(QString());
    Q_EMIT changed();
}

void BlueInvoiceFormState::setNaturalPerson(bool naturalPerson)
{
    m_naturalPerson = naturalPerson;
    Q_EMIT changed();
}

void BlueInvoiceFormState::toggleSection(InvoiceFormSection section)
{
    bool &open = m_expanded[std::size_t(section)];
    open = !open;
    Q_EMIT changed();
}

void BlueInvoiceFormState::toggleBuyerAndSeller()
{
    // With only one of the two open the result is true, so the first call opens both and the next
    // closes both.
    const bool open = !(expanded(InvoiceFormSection::buyer) && expanded(InvoiceFormSection::seller));
    m_expanded[std::size_t(InvoiceFormSection::buyer)] = open;
    m_expanded[std::size_t(InvoiceFormSection::seller)] = open;
    Q_EMIT changed();
}

// Keeps m_rowAmounts in step with m_rows, index by index; updateItemRow depends on it to take a
// line's old amounts out of the sums. Code that replaces m_rows as a whole has to call this before
// it signals.
void BlueInvoiceFormState::recomputeTotals()
{
    m_rowAmounts.clear();
    m_rowAmounts.reserve(m_rows.size());
    for (const InvoiceItemRow &row : std::as_const(m_rows))
        m_rowAmounts.append(sentItemAmounts(row));
    m_totals = itemTotals(m_rows);
}

void BlueInvoiceFormState::storeRows(InvoiceItemRows rows)
{
    // The mark names a row by its index, which means nothing once the rows are replaced.
    m_markedItemField.reset();
    const bool countChanged = rows.size() != m_rows.size();
    m_rows = std::move(rows);
    recomputeTotals();
    // changed goes out only when the number of lines differs; the two row signals are sent either
    // way. Rows, amounts and totals already agree by then, so a listener may read them all.
    if (countChanged)
        Q_EMIT changed();
    Q_EMIT itemRowsReset();
    Q_EMIT itemRowsChanged();
}

void BlueInvoiceFormState::addItemRow()
{
    m_rows.append(blankItemRow(itemsIncludeTax()));
    m_rowAmounts.append(sentItemAmounts(m_rows.last()));  // invalid: adds nothing to the totals
    Q_EMIT changed();
    Q_EMIT itemRowAppended();
    Q_EMIT itemRowsChanged();
}

void BlueInvoiceFormState::removeItemRow(qsizetype index)
{
    // The last remaining line is not simply taken out: withItemRowRemoved decides what is left,
    // and the result is stored as a whole instead of being announced as a removed row.
    if (m_rows.size() == 1) {
        storeRows(withItemRowRemoved(m_rows, index));
        return;
    }
    if (index < 0 || index >= m_rows.size())
        return;
    // The lines below the removed one move up, so a marked index could point at a different line:
    // after row 1 goes, the former row 2 is row 1.
    m_markedItemField.reset();
    m_rows.removeAt(index);
    recomputeTotals();
    Q_EMIT changed();
    Q_EMIT itemRowRemoved(int(index));
    Q_EMIT itemRowsChanged();
}

void BlueInvoiceFormState::updateItemRow(qsizetype index, const InvoiceItemRow &row, ItemField edited)
{
    if (index < 0 || index >= m_rows.size())
        return;
    InvoiceItemRow next = recalculateItemRow(row, edited);
    // Compared after the recalculation, so an edit that leads to the same line sends no signal and
    // keeps the mark.
    if (next == m_rows[index])
        return;
    if (m_markedItemField && m_markedItemField->row == index)
        m_markedItemField.reset();  // the line's own change repaints it
    m_rows[index] = std::move(next);
    // Has to be read before the stored amounts are overwritten, since the sums below need the
    // difference between old and new.
    const ItemAmounts before = m_rowAmounts[index];
    const ItemAmounts after = sentItemAmounts(m_rows[index]);
    m_rowAmounts[index] = after;
    // Exact sums: taking the old line out and the new one in equals summing again.
    try {
        // Sends missing totals down the same path as an overflow. The handler sums all rows again,
        // because the changed line may have brought them back into range, and that also discards
        // sums that were only partly updated.
        if (!m_totals)
            throw ui::MoneyOverflow();
        // With a sum of 300 and a line that goes from 100 to 120 this gives 300 + (120 - 100) =
        // 320.
        m_totals->amountExcludingTax += after.amountExcludingTax - before.amountExcludingTax;
        m_totals->taxAmount += after.taxAmount - before.taxAmount;
        m_totals->amountWithTax += after.totalAmount - before.totalAmount;
    } catch (const ui::MoneyOverflow &) {
        m_totals = itemTotals(m_rows);
    }
    Q_EMIT itemRowChanged(int(index));
    Q_EMIT itemRowsChanged();
}

// The full namespace is needed, as the plain name would find this method and not the free
// function.
void BlueInvoiceFormState::resetItemRows() { storeRows(kestrin::finance::resetItemRows(m_rows)); }

void BlueInvoiceFormState::setItemsIncludeTax(bool includeTax)
{
    storeRows(withItemsIncludeTax(m_rows, includeTax));
    Q_EMIT changed();  // the basis switch and the column titles
}

void BlueInvoiceFormState::applyGoodsTemplate(const GoodsTemplate &goods)
{
    storeRows(rowsOnBasisOf(m_rows, goods.rows));
    Q_EMIT changed();
}

void BlueInvoiceFormState::message(const QString &text)
{
    if (m_host)
        m_host->showFormMessage(text);
}

void BlueInvoiceFormState::close()
{
    // Once m_leaving is set, further calls do nothing, so the host is told only once to leave
    // during a submission.
    if (!m_host || m_leaving)
        return;
    if (m_submitting) {
        m_leaving = true;
        m_host->leaveWhileSubmitting();
        return;
    }
    m_host->closeForm(m_issued || m_applicationAnswerLost);
}

// Loads ------------------------------------------------------------------------------------------

QCoro::Task<> BlueInvoiceFormState::loadIssueFormOptions()
{
    co_await loadOptions(true, true);
}

QCoro::Task<> BlueInvoiceFormState::loadOptions(bool serialNeeded, bool subjectsNeeded)
{
    QPointer<BlueInvoiceFormState> self = this;
    const quint64 generation = ++m_optionsGeneration;
    m_loadingOptions = true;
    m_optionsError.reset();
    Q_EMIT changed();
    // Both tasks are made before either is awaited, so the loads run side by side. settleFuture
    // turns a failure into a value, so a failed serial number does not keep the second result from
    // being awaited.
    auto serial = settleFuture(serialNeeded ? loadIssueSerialNo() : nothingToLoad());
    auto subjects = settleFuture(subjectsNeeded ? loadSubjectsAndApplication() : nothingToLoad());
    const SettledResult<std::monostate> serialResult = co_await std::move(serial);
    const SettledResult<std::monostate> subjectsResult = co_await std::move(subjects);
    // An overtaken call leaves m_loadingOptions set, because the newer call still needs it and
    // clears it itself.
    if (!self || generation != m_optionsGeneration)
        co_return;
    // When both loads fail, the serial number's error is the one shown.
    if (const std::exception_ptr error = serialResult.error ? serialResult.error : subjectsResult.error)
        m_optionsError = userErrorText(error);
    m_loadingOptions = false;
    Q_EMIT changed();
}

QCoro::Task<> BlueInvoiceFormState::retryIssueFormOptions()
{
    QPointer<BlueInvoiceFormState> self = this;
    // Only what is missing is fetched again: a serial number already received is kept, and so are
    // loaded subjects.
    const bool serialMissing = m_serialNo.trimmed().isEmpty();
    if (serialMissing || !m_subjectsLoaded) {
        co_await loadOptions(serialMissing, !m_subjectsLoaded);
        if (!self)
            co_return;
    }
    // The subjects' load brings the seller's configuration along; otherwise only a failed one is read.
    if (!m_optionsError && m_configurationError && !m_loadingConfiguration)
        co_await loadIssuingConfiguration(m_taxpayerNum);
}

QCoro::Task<> BlueInvoiceFormState::loadIssueSerialNo()
{
    QPointer<BlueInvoiceFormState> self = this;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    // A failure is not caught here; it travels to loadOptions, which receives it as a settled
    // result.
    const QString serial = co_await repository->fetchInvoiceRequestSerialNo();
    if (!self)
        co_return;
    m_serialNo = serial;
    Q_EMIT changed();
}

QCoro::Task<> BlueInvoiceFormState::loadSubjectsAndApplication()
{
    QPointer<BlueInvoiceFormState> self = this;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    const auto prefill = issueFormPrefill();
    // An id below 1 stands for no application, and then the subjects are fetched alone.
    const qint64 applicationId = prefill ? prefill->invoiceApplyId.value_or(0) : 0;
    auto subjectsLoad = settleFuture(repository->fetchTaxpayerSubjects());
    // Optional because the second request exists only with an application. It is started before
    // the first is awaited, so the two overlap.
    std::optional<QCoro::Task<SettledResult<std::optional<InvoiceApplicationDetail>>>> detailLoad;
    if (applicationId >= 1)
        detailLoad.emplace(settleFuture(repository->fetchInvoiceApplicationDetail(applicationId)));
    const auto subjects = co_await std::move(subjectsLoad);
    SettledResult<std::optional<InvoiceApplicationDetail>> detail;
    if (detailLoad)
        detail = co_await std::move(*detailLoad);
    if (!self)
        co_return;
    // Throws only after both answers are in and before any member is written, so a failure leaves
    // subjects, detail and m_subjectsLoaded as they were, and a retry can ask again.
    rethrowFirstFailure({subjects.error, detail.error});
    const QList<TaxpayerSubject> list = *subjects.value;
    // Has to come before the configuration load, whose withPrefills reads the stored detail.
    if (detail.value && *detail.value)
        applyApplicationDetail(**detail.value);
    m_subjects = list;
    m_subjectsLoaded = true;
    // A seller chosen before this load stays while the list still offers it.
    const bool chosenListed = std::any_of(list.cbegin(), list.cend(),
                                          [this](const TaxpayerSubject &subject) { return subject.taxpayerNum == m_taxpayerNum; });
    // With no number chosen yet, or one the list no longer has, the preferred subject is taken.
    if (!chosenListed)
        m_taxpayerNum = preferredSubject(list).value_or(TaxpayerSubject{}).taxpayerNum;
    if (list.isEmpty())
        m_taxpayerNum.clear();
    Q_EMIT changed();
    // Awaited within this load, so the options count as loading until the seller's configuration
    // is back. Failed fetches in there end up in m_configurationError and are not thrown, so they
    // do not become the options error.
    co_await loadIssuingConfiguration(m_taxpayerNum);
}

void BlueInvoiceFormState::applyApplicationDetail(const InvoiceApplicationDetail &detail)
{
    m_applicationDetail = detail;
    const std::pair<InvoiceFormText, QString> values[] = {
        {InvoiceFormText::tradeNo, detail.tradeNo},       {InvoiceFormText::buyerName, detail.buyerName},
        {InvoiceFormText::buyerTaxpayerNum, detail.buyerTaxNo}, {InvoiceFormText::takerEmail, detail.email},
        {InvoiceFormText::takerTel, detail.phone},        {InvoiceFormText::remark, detail.remark},
    };
    // A blank value never erases a text, and an edited field keeps what was entered. Writing past
    // setText leaves the field open to a later detail.
    for (const auto &[field, value] : values)
        if (!value.trimmed().isEmpty() && !m_edited[std::size_t(field)])
            m_texts[std::size_t(field)] = value;
}

// The number is taken by value: callers pass m_taxpayerNum, which can change while this coroutine
// waits.
QCoro::Task<> BlueInvoiceFormState::loadIssuingConfiguration(QString taxpayerNum)
{
    QPointer<BlueInvoiceFormState> self = this;
    // Counted up even when the number turns out blank, so clearing the seller also overtakes a
    // load that is still running.
    const quint64 generation = ++m_configGeneration;
    const QString number = taxpayerNum.trimmed();
    // The previous seller's shops and account go at once: they never travel with another taxpayer.
    m_shops.clear();
    m_accounts.clear();
    m_templates.clear();
    m_shopNum.clear();
    m_account.clear();
    m_configurationError.reset();
    m_loadingConfiguration = !number.isEmpty();
    Q_EMIT changed();
    if (number.isEmpty())
        co_return;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    // All three requests are started before the first is awaited, so the wait is about that of the
    // slowest and not the sum.
    auto shopsLoad = settleFuture(repository->fetchSellerShops(number));
    auto accountsLoad = settleFuture(repository->fetchIssuingAccounts(number));
    auto templatesLoad = settleFuture(repository->fetchAvailableTemplates(number, m_kindCode, QString::fromLatin1(kIssueSceneApiNo)));
    const auto shops = co_await std::move(shopsLoad);
    const auto accounts = co_await std::move(accountsLoad);
    const auto templates = co_await std::move(templatesLoad);
    // A later load (another subject or kind) owns the form now: this one writes nothing.
    if (!self || generation != m_configGeneration)
        co_return;
    m_loadingConfiguration = false;
    // One failure discards all three answers, leaving shops, accounts and templates empty as
    // cleared above. The first error in this order is the one shown.
    for (const std::exception_ptr &error : {shops.error, accounts.error, templates.error}) {
        if (error) {
            m_configurationError = userErrorText(error);
            Q_EMIT changed();
            co_return;
        }
    }
    m_shops = *shops.value;
    m_accounts = *accounts.value;
    m_templates = *templates.value;
    m_shopNum = defaultShop(m_shops).value_or(SellerShop{}).shopNum;
    m_account = defaultIssuingAccount(m_accounts).value_or(SellerTaxAccount{}).accountNo;
    InvoiceItemRows rows = m_rows;
    const bool allBlank = std::all_of(rows.cbegin(), rows.cend(), isInvoiceItemRowBlank);
    // The default template comes in only while all rows are blank; a single filled row keeps the
    // present ones. The test also holds for an empty list.
    if (allBlank)
        if (const auto goods = defaultTemplate(m_templates))
            rows = rowsOnBasisOf(rows, goods->rows);
    // Runs after the template step, so the prefills work on the rows the template may have
    // brought.
    m_rows = withPrefills(std::move(rows));
    recomputeTotals();
    Q_EMIT changed();
    Q_EMIT itemRowsReset();
    Q_EMIT itemRowsChanged();
}

// Each prefill is marked as applied only when its helper returned rows. One that could not be
// placed is tried again at the next configuration load; one that was placed is not put in again
// when the seller or kind changes.
InvoiceItemRows BlueInvoiceFormState::withPrefills(InvoiceItemRows rows)
{
    if (!m_prefillAmountApplied && m_inputs.applyTask) {
        if (auto filled = rowsWithPrefillAmount(rows, m_inputs.applyTask->applyAmount)) {
            rows = std::move(*filled);
            m_prefillAmountApplied = true;
        }
    }
    if (!m_prefillGoodsApplied) {
        const auto prefill = issueFormPrefill();
        GoodsPrefillSource source = goodsPrefillSource(
            m_applicationDetail, prefill ? prefill->goodsName.value_or(QString()) : QString(),
            prefill ? prefill->taxClassificationCode.value_or(QString()) : QString(),
            prefill ? prefill->applyAmount : std::nullopt);
        // Uses the catalogue only as far as it is already loaded; nothing is fetched from here,
        // and an unknown code leaves catalogRate untouched.
        if (const auto record = findTaxClassificationRecord(source.taxClassificationCode))
            source.catalogRate = record->taxRate;
        if (auto filled = rowsWithPrefillGoods(rows, source)) {
            rows = std::move(*filled);
            m_prefillGoodsApplied = true;
        }
    }
    return rows;
}

QCoro::Task<QList<TaxClassificationRecord>> BlueInvoiceFormState::loadTaxCatalog()
{
    QPointer<BlueInvoiceFormState> self = this;
    const QString number = m_taxpayerNum.trimmed();
    if (number.isEmpty())
        co_return QList<TaxClassificationRecord>{};
    // The kept catalogue counts only for the same taxpayer and when it has entries, so an empty
    // answer is asked for again next time.
    if (m_catalogTaxpayerNum == number && !m_taxCatalog.isEmpty())
        co_return m_taxCatalog;
    const InvoiceRepositoryPtr repository = m_inputs.repository;
    m_catalogLoading = true;
    Q_EMIT changed();
    auto load = settleFuture(repository->fetchTaxCatalog(number));
    auto loaded = co_await std::move(load);
    // If the form is gone the members are left alone, but the caller still gets the list or the
    // error below.
    if (self) {
        if (loaded.value) {
            // number is the taxpayer the request was made for, so an answer that arrives after a
            // change of seller is filed under the right one.
            m_catalogTaxpayerNum = number;
            m_taxCatalog = *loaded.value;
        }
        m_catalogLoading = false;
        Q_EMIT changed();
    }
    if (loaded.error)
        std::rethrow_exception(loaded.error);
    co_return *loaded.value;
}

QCoro::Task<> BlueInvoiceFormState::pickTaxCodeForRow(qsizetype index)
{
    QPointer<BlueInvoiceFormState> self = this;
    // While a catalogue is loading, another call ends here without a message.
    if (index < 0 || index >= m_rows.size() || m_catalogLoading)
        co_return;
    const QString number = m_taxpayerNum.trimmed();
    if (number.isEmpty()) {
        message(texts::noSubject);
        co_return;
    }
    // A catalogue kept for another taxpayer is treated as none and leads to a fresh load.
    QList<TaxClassificationRecord> records = m_catalogTaxpayerNum == number ? m_taxCatalog : QList<TaxClassificationRecord>{};
    if (records.isEmpty()) {
        auto load = settleFuture(loadTaxCatalog());
        auto loaded = co_await std::move(load);
        if (!self)
            co_return;
        if (loaded.error) {
            message(userErrorText(loaded.error));
            co_return;
        }
        records = *loaded.value;
    }
    if (records.isEmpty()) {
        message(texts::catalogEmpty);
        co_return;
    }
    if (!m_host)
        co_return;
    auto pick = m_host->pickTaxCode(m_rows[index].taxClassificationCode, records);
    const auto record = co_await std::move(pick);
    // Lines can be removed while the picker is open, so the upper bound is tested again. A picker
    // closed without a choice changes nothing.
    if (!self || !record || index >= m_rows.size())
        co_return;
    // The line is read again after the wait, so edits made meanwhile are kept. Code and rate are
    // replaced; the name is filled only if it is blank.
    InvoiceItemRow row = m_rows[index];
    if (row.goodsName.trimmed().isEmpty())
        row.goodsName = record->name;
    row.taxClassificationCode = record->code;
    row.taxRateValue = record->taxRate;
    // No amount field was edited, hence none; updateItemRow then recalculates the line, corrects
    // the totals and sends the signals.
    updateItemRow(index, row, ItemField::none);
}

QCoro::Task<> BlueInvoiceFormState::openGoodsTemplatePicker()
{
    QPointer<BlueInvoiceFormState> self = this;
    // The list is also empty while a configuration load is running or after it failed, so the same
    // message appears then.
    if (m_templates.isEmpty()) {
        message(texts::noTemplates);
        co_return;
    }
    if (!m_host)
        co_return;
    auto pick = m_host->pickGoodsTemplate(m_templates);
    const auto goods = co_await std::move(pick);
    if (self && goods)
        applyGoodsTemplate(*goods);
}

}  // namespace kestrin::finance
