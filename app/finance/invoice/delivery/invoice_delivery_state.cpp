/*
 * Holds what the invoice delivery page shows: the issued result, its preview source and the status
 * of its mail. The start method launches two independent reads, which store their answers and emit
 * changed so that listeners read the getters again. A PDF counts as loading until onPdfLoaded or
 * onPdfFailed reports back, and a failure moves to the page address if there is one. An
 * undelivered mail is polled by a timer up to a limit, and read serials keep late answers from
 * replacing newer ones. Coroutines can outlive this object, so they check a QPointer after waiting
 * before they touch members.
 */
#include "app/finance/invoice/delivery/invoice_delivery_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/files/attachment_opening.h"
#include "app/backend/user_error_text.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace kestrin::finance {

// The serial is read from m_result because the parameter has been moved from by then; m_result
// must therefore be declared before m_serial.
InvoiceDeliveryState::InvoiceDeliveryState(InvoiceRepositoryPtr repository, IssuedInvoiceResult result, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_result(std::move(result)),
      m_serial(m_result.invoiceReqSerialNo.trimmed()), m_pollTimer(new QTimer(this))
{
    // Single shot, because each poll arms the timer again after its own answer; a slow backend
    // thus does not collect a queue of timer polls.
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { pollMailDelivery(); });
    updateInlinePreviewSupport();
}

void InvoiceDeliveryState::start()
{
    // Neither task is awaited, so a slow or failed mail read does not hold up the invoice result.
    refreshMailDeliveryStatus();
    refreshInvoiceResult();
}

bool InvoiceDeliveryState::mailPollPending() const { return m_pollTimer->isActive(); }

QString InvoiceDeliveryState::resultPdfUrl() const { return normalizeInvoiceFileUrl(m_result.pdfUrl); }

QStringList InvoiceDeliveryState::resultPreviewUrls() const
{
    const QString page = normalizeInvoiceFileUrl(m_result.qrCodePath);
    if (page.isEmpty() || normalizeInvoiceFileUrl(page).isEmpty())
        return {};
    // normalizeInvoiceFileUrl can return plain text, so the scheme is tested before the text
    // counts as a page. The list holds one address at most.
    const QUrl url(page, QUrl::StrictMode);
    if (!url.isValid() || !isViewableScheme(url.scheme()))
        return {};
    return {page};
}

bool InvoiceDeliveryState::pdfPreviewAvailable() const { return !m_htmlPreviewMode && !resultPdfUrl().isEmpty(); }

QString InvoiceDeliveryState::previewSourceKey() const
{
    // The prefix keeps a PDF and a page with the same address apart. The reload count is left out,
    // so the key changes with the source and not with a reload.
    if (pdfPreviewAvailable())
        return QStringLiteral("pdf:") + resultPdfUrl();
    const QStringList pages = resultPreviewUrls();
    return pages.isEmpty() ? QString() : QStringLiteral("page:") + pages.first();
}

bool InvoiceDeliveryState::hasPreviewSource() const { return !previewSourceKey().isEmpty(); }

QString InvoiceDeliveryState::invoiceFileAddress() const
{
    // The order is the preference: PDF, page, OFD, XML. The first non-blank entry wins even if it
    // cannot be opened; openInvoiceFile does that check.
    for (const QString &raw : {m_result.pdfUrl, m_result.qrCodePath, m_result.ofdUrl, m_result.xmlUrl}) {
        const QString address = normalizeInvoiceFileUrl(raw);
        if (!address.isEmpty())
            return address;
    }
    return QString();
}

QString InvoiceDeliveryState::pdfIdentity() const
{
    // The count makes a reload of the same address a new identity: going from 1 to 2 changes the
    // ending from ":1" to ":2".
    return QStringLiteral("pdf:") + resultPdfUrl() + QLatin1Char(':') + QString::number(m_pdfReloadCount);
}

void InvoiceDeliveryState::updateInlinePreviewSupport()
{
    // Without a PDF to show, the error is set even when a page address exists, since pages are not
    // displayed inline. Callers emit changed themselves.
    if (pdfPreviewAvailable()) {
        m_previewLoading = true;
        m_previewError.reset();
    } else {
        m_previewLoading = false;
        m_previewError = kInlineHtmlNotSupported;
    }
}

QCoro::Task<> InvoiceDeliveryState::refreshInvoiceResult(bool forceSync, bool notify)
{
    // One refresh at a time; a second call returns at once without waiting for the first.
    if (m_refreshingResult)
        co_return;
    // The object may be deleted during any co_await below. These local copies let the requests go
    // on without reading members.
    QPointer<InvoiceDeliveryState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const QString serial = serialNo();
    const QString notedKey = previewSourceKey();
    const IssuedInvoiceResult shown = m_result;
    m_refreshingResult = true;
    Q_EMIT changed();
    try {
        // An empty reply keeps the result shown when the refresh began.
        IssuedInvoiceResult result = (co_await repository->fetchIssuedResult(serial)).value_or(shown);
        result = mergeInvoiceFileUrls(std::move(result), co_await repository->fetchInvoiceFiles(serial));
        // The automatic sync runs once: the flag is set before the request, so a failed sync is
        // repeated only by forceSync. self is tested first because the flag is a member.
        if (self && (forceSync || (!m_filesSynced && needsFileSync(result)))) {
            m_filesSynced = true;
            result = (co_await repository->syncInvoiceFiles(serial)).value_or(result);
            result = mergeInvoiceFileUrls(std::move(result), co_await repository->fetchInvoiceFiles(serial));
        }
        if (!self)
            co_return;
        // A reply without its serial (read as "-") still shows this page's invoice.
        const QString replySerial = result.invoiceReqSerialNo.trimmed();
        if (replySerial.isEmpty() || replySerial == QLatin1String("-"))
            result.invoiceReqSerialNo = serial;
        // Stored only after every request has succeeded, so a failure leaves the old result on
        // show.
        m_result = std::move(result);
        m_htmlPreviewMode = false;
        // An unchanged source keeps its loading state, so a PDF already displayed does not go back
        // to loading. Page mode was switched off just above, so a result with a PDF moves from a
        // "page:" key to a "pdf:" key and loads again.
        if (previewSourceKey() != notedKey)
            updateInlinePreviewSupport();
    } catch (...) {
        if (self && notify)
            Q_EMIT message(QStringLiteral("发票结果刷新失败：") + backend::userErrorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; a flag left set would block every later refresh.
    m_refreshingResult = false;
    Q_EMIT changed();
}

QCoro::Task<> InvoiceDeliveryState::refreshMailDeliveryStatus(bool notify)
{
    QPointer<InvoiceDeliveryState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const QString serial = serialNo();
    const quint64 readSerial = ++m_mailReadSerial;
    const std::shared_ptr<backend::ChangeLedger> ledger = repository->changes();
    // Taken before the reads start, so that settle is told when this read began and not when it
    // ended.
    const quint64 begunAt = ledger->readBegins();
    std::exception_ptr firstError;
    // The outer optional is empty when the request failed and the old record stays. An empty inner
    // one is a real answer, "no record", and replaces it.
    std::optional<std::optional<InvoiceRequestRecord>> record;
    std::optional<MailDelivery> delivery;
    try {
        record = co_await repository->fetchInvoiceRequest(serial);
    } catch (...) {
        // The error is kept rather than thrown, so the delivery status is still read. If both
        // reads fail, the first error is the one reported.
        firstError = std::current_exception();
    }
    try {
        delivery = co_await repository->fetchMailDelivery(serial);
        // The status read after a mail whose answer was lost shows whether it went.
        ledger->settle(backend::changeKey(u"invoice-mail", serial.trimmed()), begunAt);
    } catch (...) {
        if (!firstError)
            firstError = std::current_exception();
    }
    if (!self)
        co_return;
    if (record)
        m_requestRecord = *record;
    // The delivery is tested first, so a failed read does not claim its serial and shut out an
    // older read that succeeds.
    if (delivery && takeMailStatusOf(readSerial))
        m_mailDelivery = *delivery;
    // The recipient from the backend comes first, then the address already held, and the taker's
    // address from the request last.
    m_recipientEmailText = backend::firstFilledText(
        {m_mailDelivery ? m_mailDelivery->recipientEmail : QString(), m_recipientEmailText,
         m_requestRecord ? m_requestRecord->takerEmail : QString()},
        QString());
    Q_EMIT changed();
    if (notify && firstError)
        Q_EMIT message(QStringLiteral("邮件状态刷新失败：") + backend::errorTextForm(firstError));
    // Polling starts only for a mail that exists and is not delivered. A timer already waiting
    // keeps its attempt count.
    if (m_mailDelivery && m_mailDelivery->id > 0 && m_mailDelivery->status != kMailDeliveredStatus && !mailPollPending()) {
        m_mailPollAttempts = 0;
        scheduleMailPoll();
    }
}

void InvoiceDeliveryState::scheduleMailPoll()
{
    // Stopping first means a new call replaces the pending wait, and that reaching the limit or
    // the delivered status leaves no timer running.
    m_pollTimer->stop();
    if (m_mailPollAttempts >= kMailPollLimit)
        return;
    if (m_mailDelivery && m_mailDelivery->status == kMailDeliveredStatus)
        return;
    m_pollTimer->start(m_pollIntervalMs);
}

QCoro::Task<> InvoiceDeliveryState::pollMailDelivery()
{
    QPointer<InvoiceDeliveryState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    // Counted before the request, so failed polls use up the limit too and a dead backend is not
    // asked forever.
    ++m_mailPollAttempts;
    const quint64 readSerial = ++m_mailReadSerial;
    try {
        const MailDelivery delivery = co_await repository->fetchMailDelivery(serialNo());
        if (!self)
            co_return;
        // A poll that started before a newer status was shown (a mail sent meanwhile, whose own
        // polling already runs) writes nothing and schedules nothing.
        if (!takeMailStatusOf(readSerial))
            co_return;
        m_mailDelivery = delivery;
        if (!delivery.recipientEmail.trimmed().isEmpty())
            m_recipientEmailText = delivery.recipientEmail.trimmed();
        Q_EMIT changed();
    } catch (...) {
        // A failed poll is skipped; the next one still runs.
    }
    // Runs after a failure as well; scheduleMailPoll decides whether another poll is due.
    if (self)
        scheduleMailPoll();
}

bool InvoiceDeliveryState::takeMailStatusOf(quint64 readSerial)
{
    // Serials are given out when reads start. If reads 5 and 6 overlap and 6 answers first, 6 is
    // stored and the late 5 is refused.
    if (readSerial <= m_mailStatusSerial)
        return false;
    m_mailStatusSerial = readSerial;
    return true;
}

// True tells the caller that the dialog is done, which includes a mail whose answer was lost.
// False means nothing was sent, the send failed or this object is gone.
QCoro::Task<bool> InvoiceDeliveryState::submitInvoiceMail(QString address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        Q_EMIT message(QStringLiteral("请填写接收邮箱。"));
        co_return false;
    }
    if (!isValidMailAddress(trimmed)) {
        Q_EMIT message(QStringLiteral("邮箱格式不正确，请重新填写。"));
        co_return false;
    }
    // Before the first status read there is no delivery record, so this check lets the mail
    // through and the backend decides.
    if (m_mailDelivery && !m_mailDelivery->mailEnabled) {
        Q_EMIT message(QStringLiteral("发票邮件服务尚未启用，请联系管理员完成配置。"));
        co_return false;
    }
    // A mail sent before (from this page or one left meanwhile) whose outcome is not known yet:
    // nothing goes until the status read shows it.
    if (!mailHeldText().isEmpty()) {
        Q_EMIT message(mailHeldMessage());
        co_return false;
    }
    QPointer<InvoiceDeliveryState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    try {
        const MailDelivery delivery = co_await repository->sendInvoiceMail(serialNo(), trimmed, this);
        if (!self)
            co_return false;
        m_mailStatusSerial = ++m_mailReadSerial;  // newer than every read started before
        m_mailDelivery = delivery;
        m_recipientEmailText = trimmed;
        Q_EMIT changed();
        Q_EMIT mailSubmitted();
        // A new mail gets the full number of polls, whatever an earlier one has used.
        m_mailPollAttempts = 0;
        scheduleMailPoll();
        co_return true;
    } catch (...) {
        if (!self)
            co_return false;
        const std::exception_ptr failure = std::current_exception();
        if (backend::isAnswerLost(failure)) {
            // The mail may have gone: the dialog closes instead of offering a blind second send, and
            // the status read begun now shows what happened.
            Q_EMIT message(QString::fromUtf8(kMailAnswerLostText));
            (void)settleLostMail();
            co_return true;
        }
        Q_EMIT message(QStringLiteral("邮件发送失败：") + backend::errorTextForm(failure));
    }
    co_return false;
}

QString InvoiceDeliveryState::mailHeldText() const
{
    // The key must match the one refreshMailDeliveryStatus settles, or a status read could not
    // release the mail held here.
    return m_repository->changes()->heldText(backend::changeKey(u"invoice-mail", m_serial));
}

QString InvoiceDeliveryState::mailHeldMessage() const
{
    // Only meaningful while mailHeldText is not empty: an empty text would also give the "unknown"
    // message, so callers test it first.
    return mailHeldText() == backend::kChangeInFlightText ? QString::fromUtf8(kMailInFlightText)
                                                            : QString::fromUtf8(kMailUnknownText);
}

QCoro::Task<> InvoiceDeliveryState::settleLostMail()
{
    QPointer<InvoiceDeliveryState> self = this;
    // Reads quietly, since the sender has already been told that the answer was lost. If the mail
    // is still held afterwards, a second message says its outcome is unknown.
    co_await refreshMailDeliveryStatus(false);
    if (self && !mailHeldText().isEmpty())
        Q_EMIT message(QString::fromUtf8(kMailUnknownText));
}

QCoro::Task<> InvoiceDeliveryState::reloadInvoiceView()
{
    QPointer<InvoiceDeliveryState> self = this;
    co_await refreshInvoiceResult(true, true);
    if (!self)
        co_return;
    // Not awaited, so the preview reloads without waiting for the mail status.
    refreshMailDeliveryStatus(true);
    // Page mode ends here; whenever there is a PDF address it loads again under a new identity
    // (also after a failed refresh that left the page mode on).
    m_htmlPreviewMode = false;
    // The count must rise before changed is emitted, so that listeners see the new identity
    // together with the loading state.
    if (!resultPdfUrl().isEmpty()) {
        ++m_pdfReloadCount;
        m_previewLoading = true;
        m_previewError.reset();
    }
    updateInlinePreviewSupport();
    Q_EMIT changed();
}

void InvoiceDeliveryState::rotatePreview()
{
    // Adding 3 modulo 4 steps back one quarter without going negative: 0, 3, 2, 1, then 0 again.
    m_quarterTurns = (m_quarterTurns + 3) % 4;
    Q_EMIT changed();
}

void InvoiceDeliveryState::onPdfLoaded()
{
    m_previewLoading = false;
    Q_EMIT changed();
}

void InvoiceDeliveryState::onPdfFailed(const QString &description, const QString &errorText)
{
    // The description is preferred and errorText stands in when it is blank. Both may be blank;
    // switchToPagePreview then supplies a default text.
    switchToPagePreview((description.trimmed().isEmpty() ? errorText : description).trimmed());
}

void InvoiceDeliveryState::switchToPagePreview(const QString &text)
{
    // With a page address the failure text is dropped and the source becomes that page. Otherwise
    // the PDF stays the source and its error is shown.
    if (!resultPreviewUrls().isEmpty()) {
        m_htmlPreviewMode = true;
        updateInlinePreviewSupport();
    } else {
        m_previewLoading = false;
        m_previewError = text.isEmpty() ? QStringLiteral("PDF 票面加载失败") : text;
    }
    Q_EMIT changed();
}

void InvoiceDeliveryState::openInvoiceFile(const QString &address)
{
    // Normalizing first lets a Base64-wrapped address pass the web check below.
    const QString url = normalizeInvoiceFileUrl(address);
    if (url.isEmpty()) {
        Q_EMIT message(QStringLiteral("当前没有可打开的票据文件。"));
        return;
    }
    // Only web addresses leave the app: a data:, blob: or other address from the backend is refused.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // The host is required as well, because a scheme alone does not name a place to open. Plain
    // text without a scheme is refused here too.
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Q_EMIT message(QStringLiteral("票据地址无效，暂时无法打开。"));
        return;
    }
    if (!backend::openUrlExternally(url))
        Q_EMIT message(QStringLiteral("当前设备暂时无法打开该票据。"));
}

}  // namespace kestrin::finance
