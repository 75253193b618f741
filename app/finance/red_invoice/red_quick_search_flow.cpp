// The quick red invoice's search: the typed number and date, the system's own issued results and,
// when none of them matches, the tax bureau's answer (2.36).
#include "app/backend/app_errors.h"
#include "app/finance/red_invoice/red_confirmation_records.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/ui/format/clock.h"

#include <QPointer>

namespace kestrin::finance {

namespace {

// Compares with '0' to '9' instead of using QChar::isDigit, which would also accept digits of
// other scripts. The length is not limited, so a timestamp keeps its time digits.
QString asciiDigitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// The date is compared as a prefix because the issue date may carry a time: "2024-03-05 10:20"
// gives "202403051020", which starts with "20240305". A result without an issue date passes on its
// number alone. An empty number would match everything, but checkedSearchInput rejects it
// beforehand.
bool matchesBlueInvoiceSearch(const IssuedInvoiceResult &result, const QString &number, const QString &dateDigits)
{
    const QString issueDigits = asciiDigitsOf(result.issueDate);
    return isRedFlushCandidate(result) && result.electronicInvoiceNo.contains(number) &&
           (issueDigits.isEmpty() || issueDigits.startsWith(dateDigits));
}

}  // namespace

// Sends no signal of its own; clearSearchValidation emits changed() only when a message was
// showing.
void RedInvoicePageState::setElectronicInvoiceNoText(const QString &text)
{
    if (m_closed)
        return;
    m_electronicInvoiceNoText = text;
    clearSearchValidation();
}

void RedInvoicePageState::setBlueInvoiceDateText(const QString &text)
{
    if (m_closed || m_blueInvoiceDateText == text)
        return;
    m_blueInvoiceDateText = text;
    Q_EMIT changed();
}

void RedInvoicePageState::showSearchValidation(const QString &text)
{
    if (m_closed)
        return;
    m_searchValidationText = text;
    Q_EMIT changed();
}

void RedInvoicePageState::clearSearchValidation()
{
    if (m_closed || !m_searchValidationText)
        return;
    m_searchValidationText.reset();
    Q_EMIT changed();
}

// Reports one problem at a time, the number before the date. The date needs exactly eight digits,
// so "2024-3-5", which leaves six, is refused.
std::optional<std::pair<QString, QString>> RedInvoicePageState::checkedSearchInput()
{
    const QString number = m_electronicInvoiceNoText.trimmed();
    const QString dateDigits = asciiDigitsOf(m_blueInvoiceDateText);
    if (number.isEmpty())
        showSearchValidation(QStringLiteral("请输入数电发票号码"));
    else if (dateDigits.size() != 8)
        showSearchValidation(QStringLiteral("请选择蓝字发票开票日期"));
    else
        return std::pair{number, dateDigits};
    return std::nullopt;
}

// Falls back to today when the typed text is incomplete, names no real day such as 20240230, or
// lies in the future.
QDate RedInvoicePageState::initialBlueInvoiceDate() const
{
    const QDate today = ui::currentDateTime().date();
    const QString digits = asciiDigitsOf(m_blueInvoiceDateText);
    if (digits.size() == 8) {
        const QDate typed(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.right(2).toInt());
        if (typed.isValid() && typed <= today)
            return typed;
    }
    return today;
}

QCoro::Task<> RedInvoicePageState::searchBlueInvoice()
{
    // The page state can be destroyed while the coroutine is suspended. After each wait, self must
    // be tested before any member is read, which is why it stands first in the conditions.
    QPointer<RedInvoicePageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const auto input = m_closed ? std::nullopt : checkedSearchInput();
    if (!input)
        co_return;
    const auto &[number, dateDigits] = *input;
    // Raising the number makes each search or bureau lookup still waiting find itself outdated and
    // return without touching the state.
    const quint64 generation = ++m_searchGeneration;
    m_searchValidationText.reset();
    m_searchRunning = true;
    m_searchStarted = true;
    // An older search's bureau lookup is abandoned with it.
    m_taxBureauLookupRunning = false;
    m_externalBlueInvoice.reset();
    clearSelection();
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        IssuedResultQuery query;
        query.keyword = number;
        query.redFlushStatus = QStringLiteral("0");
        query.resultStatus = QStringLiteral("2");
        const IssuedResultPage page = co_await repository->fetchIssuedResults(query);
        if (!self || m_closed || generation != m_searchGeneration)
            co_return;
        // Replaced only after the generation test, so a late answer cannot overwrite the list of a
        // newer search.
        m_systemBlueInvoices.clear();
        for (const IssuedInvoiceResult &result : page.items)
            if (matchesBlueInvoiceSearch(result, number, dateDigits))
                m_systemBlueInvoices.append(result);
        Q_EMIT changed();
        // The bureau is asked only when no system result matches; m_searchRunning stays set during
        // that lookup.
        if (m_systemBlueInvoices.isEmpty())
            co_await lookupBlueInvoiceAtTaxBureau();
    } catch (...) {
        // Kept rather than reported here, so a failure of an outdated search is dropped by the
        // test below.
        failure = std::current_exception();
    }
    // Tested again because the bureau lookup suspended too. An outdated search leaves
    // m_searchRunning alone, as the flag now belongs to the newer one.
    if (!self || m_closed || generation != m_searchGeneration)
        co_return;
    m_searchRunning = false;
    Q_EMIT changed();
    if (failure)
        showInvoiceFeedback(QStringLiteral("查询失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
}

// Reads and checks the form fields itself instead of taking the search's values, so the payload
// carries what the fields hold at this moment.
QCoro::Task<> RedInvoicePageState::lookupBlueInvoiceAtTaxBureau()
{
    QPointer<RedInvoicePageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const auto input = m_closed ? std::nullopt : checkedSearchInput();
    if (!input)
        co_return;
    const auto &[number, dateDigits] = *input;
    const QString taxpayerNum = currentSubjectTaxpayerNum();
    // Returns before the running flag is raised, so there is nothing to lower on this path.
    if (taxpayerNum.isEmpty()) {
        showInvoiceFeedback(QStringLiteral("当前未识别可用开票主体，暂不能继续税局校验"));
        co_return;
    }
    // Owned by the search that runs now: a newer search drops this answer.
    const quint64 generation = m_searchGeneration;
    m_taxBureauLookupRunning = true;
    m_externalBlueInvoice.reset();
    Q_EMIT changed();

    Json payload = Json::object();
    payload["taxpayerNum"] = taxpayerNum.toStdString();
    payload["applySource"] = "0";
    payload["blueAllEleInvNo"] = number.toStdString();
    payload["blueInvoiceDate"] = dateDigits.toStdString();
    std::optional<ProviderInvokeResult> reply;
    std::exception_ptr failure;
    try {
        reply = co_await repository->invokeInvoiceProvider(QStringLiteral("2.36"), payload, taxpayerNum);
    } catch (...) {
        failure = std::current_exception();
    }
    // An outdated lookup need not lower its flag: the newer search already did so when it started.
    if (!self || m_closed || generation != m_searchGeneration)
        co_return;
    m_taxBureauLookupRunning = false;
    QString message;
    if (failure) {
        Q_EMIT changed();
        showInvoiceFeedback(QStringLiteral("税局校验失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
        co_return;
    }
    // The reply can be dereferenced here because the failure branch has returned. An unsuccessful
    // or empty answer shows the bureau's own message, or a fixed text when that is blank.
    if (reply->success && reply->data.is_object() && !reply->data.empty()) {
        const std::optional<ExternalBlueInvoice> found = externalBlueInvoiceResult(reply->data, taxpayerNum);
        // Only an invoice that needs no confirmation becomes a candidate. One whose entry status
        // is not "00", for example, is not kept, and the user sees the eligibility text instead.
        if (!found)
            message = QStringLiteral("税局已返回结果，但未解析到可用蓝票");
        else if (!found->result.needsConfirmation)
            m_externalBlueInvoice = found;
        else
            message = found->result.eligibilityText.trimmed().isEmpty()
                          ? QStringLiteral("税局返回该蓝票需进入确认单流程，本页面不展示该结果")
                          : found->result.eligibilityText;
    } else {
        message = reply->message.trimmed().isEmpty() ? QStringLiteral("税局未返回可用蓝票结果") : reply->message;
    }
    Q_EMIT changed();
    showInvoiceFeedback(message);
}

}  // namespace kestrin::finance
