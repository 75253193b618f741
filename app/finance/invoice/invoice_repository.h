// The invoice screens' one road to the invoice service. Screens hold an InvoiceRepository (the
// interface); HttpInvoiceRepository is its implementation over the session's ApiClient, with its
// operations in files by area.
#pragma once

#include "app/backend/change_ledger.h"
#include "app/finance/invoice/delivery/invoice_delivery_records.h"
#include "app/finance/invoice/invoice_issue_records.h"
#include "app/finance/red_invoice/login/tax_bureau_login_records.h"
#include "app/finance/red_invoice/red_confirmation_records.h"
#include "app/finance/red_invoice/red_invoice_payloads.h"
#include "app/finance/invoice/invoice_request_record.h"
#include "app/finance/received_invoice/received_invoice_records.h"

#include <QCoroTask>
#include <QDateTime>

#include <memory>

namespace kestrin::backend {
class SessionStore;
struct LoginResult;
}

namespace kestrin::business {
class BusinessSession;
}

namespace kestrin::finance {

struct IssuedResultQuery
{
    int pageNumber = 0;
    int pageSize = 20;
    QString keyword;
    QString redFlushStatus;
    QString resultStatus;
    std::optional<QDateTime> issueDateStart;
    std::optional<QDateTime> issueDateEnd;
};

inline constexpr const char *kIssueSceneApiNo = "2.9";

class InvoiceRepository
{
public:
    virtual ~InvoiceRepository() = default;

    // Workbench reads.
    virtual QCoro::Task<IssuingStats> fetchIssuingStats() = 0;
    // Drops the cached statistics of this tenant and token (every taxpayer).
    virtual void invalidateIssuingStats() = 0;
    virtual QCoro::Task<SellerAccountPage> fetchSellerAccounts(bool authNeedAction, QString keyword = {}, int pageSize = 20) = 0;
    virtual QCoro::Task<ApplyTaskPage> fetchInvoiceApplyTasks(QString businessStatus, int pageSize) = 0;
    virtual QCoro::Task<IssuedResultPage> fetchIssuedResults(IssuedResultQuery query) = 0;

    // One issued result, its files and its e-mail delivery, by the trimmed serial (sent as one path
    // segment). A blank serial gives none / no files without a request.
    virtual QCoro::Task<std::optional<IssuedInvoiceResult>> fetchIssuedResult(QString serialNo) = 0;
    virtual QCoro::Task<QList<InvoiceFile>> fetchInvoiceFiles(QString serialNo) = 0;
    // Asks the backend to fetch the invoice's number and files from the tax bureau.
    virtual QCoro::Task<std::optional<IssuedInvoiceResult>> syncInvoiceFiles(QString serialNo) = 0;
    virtual QCoro::Task<MailDelivery> fetchMailDelivery(QString serialNo) = 0;
    virtual QCoro::Task<MailDelivery> sendInvoiceMail(QString serialNo, QString address, const QObject *owner = nullptr) = 0;

    // Issuing configuration.
    virtual QCoro::Task<QList<TaxpayerSubject>> fetchTaxpayerSubjects() = 0;
    virtual QCoro::Task<QList<TaxClassificationRecord>> fetchTaxCatalog(QString taxpayerNum) = 0;
    virtual QCoro::Task<QList<GoodsTemplate>> fetchAvailableTemplates(QString taxpayerNum, int kindCode, QString sceneApiNo) = 0;
    virtual QCoro::Task<QList<SellerShop>> fetchSellerShops(QString taxpayerNum) = 0;
    virtual QCoro::Task<QList<SellerTaxAccount>> fetchIssuingAccounts(QString taxpayerNum) = 0;
    virtual QCoro::Task<std::optional<InvoiceApplicationDetail>> fetchInvoiceApplicationDetail(qint64 applicationId) = 0;

    // Issuing.
    virtual QCoro::Task<QString> fetchInvoiceRequestSerialNo() = 0;
    // Drops the cached statistics when the request was accepted.
    virtual QCoro::Task<IssueRequestOutcome> postInvoiceRequest(IssueRequestDraft draft) = 0;
    virtual QCoro::Task<std::optional<qint64>> createInvoiceApplication(IssueApplicationDraft draft) = 0;
    // When the create held under key has an unknown outcome: reads the applications, begun now,
    // for one that shows every field that was sent, and settles the entry. Its id, or 0 when none
    // shows it; nothing (the entry stays) when the read failed or key holds no unknown outcome.
    virtual QCoro::Task<std::optional<qint64>> checkHeldApplication(QString key) = 0;
    // True when nothing needed binding or the bind succeeded; false when it failed (never throws
    // for a failed request).
    virtual QCoro::Task<bool> bindApplicationToSource(qint64 applicationId, InvoiceIssuePrefill prefill) = 0;

    // The issued request of a serial number; none for a blank number (no request) or an empty answer.
    virtual QCoro::Task<std::optional<InvoiceRequestRecord>> fetchInvoiceRequest(QString serialNo) = 0;

    // Received invoices: the list and its totals, deduction selection, tax-bureau synchronisation,
    // its log, the period's deduction statistics and the invoice files.
    virtual QCoro::Task<ReceivedInvoiceSummary> fetchReceivedInvoiceSummary(ReceivedInvoiceFilter filter) = 0;
    virtual QCoro::Task<ReceivedInvoicePageResult> fetchReceivedInvoicePage(ReceivedInvoiceFilter filter, int pageIndex) = 0;
    // Entered in the ledger under deductionKey of every invoice; an accepted selection stays held
    // there after its answer until a read of the statuses begun after it settles it.
    virtual QCoro::Task<ProviderInvokeResult> submitDeductionSelection(QString taxpayerNum, QStringList invoiceIds,
                                                                       const QObject *owner = nullptr) = 0;
    virtual QCoro::Task<ProviderInvokeResult> fetchDeductionSelectResult(QString taxpayerNum, QString requestId) = 0;
    virtual QCoro::Task<ProviderInvokeResult> syncCertificationStatus(QString taxpayerNum, QDateTime startDate, QDateTime endDate) = 0;
    // invoiceDate is sent only in "DAY" mode with a day, invoiceMonth only in "MONTH" mode with a month.
    // Held in the ledger under receivedSyncKey; an outcome after owner went is told over the window.
    virtual QCoro::Task<ReceivedInvoiceSyncResult> startReceivedInvoiceSync(std::optional<QDate> day, std::optional<QDate> month,
                                                                            QString syncMode, QString taxpayerNum,
                                                                            const QObject *owner = nullptr) = 0;
    virtual QCoro::Task<ReceivedInvoiceSyncResult> refreshReceivedInvoiceSync(QString syncLogId) = 0;
    // The log shows whether a collection whose answer was lost began: a read of it settles that one.
    virtual QCoro::Task<ReceivedInvoiceSyncLogPage> fetchReceivedInvoiceSyncLogs(QString taxpayerNum, int pageIndex) = 0;
    virtual QCoro::Task<ProviderInvokeResult> fetchDeductionStatistics(QString taxpayerNum) = 0;
    // action: "APPLY", "CONFIRM" or "CANCEL"; entered in the ledger under deductionStatisticsKey. One
    // the bureau took stays there ("处理中") until a state read begun after its answer settles it.
    virtual QCoro::Task<ProviderInvokeResult> submitDeductionStatisticsAction(QString action, QString taxpayerNum,
                                                                              const QObject *owner = nullptr) = 0;
    // The reply's data map (fileBase64 or fileContent); an empty map when data is no map.
    virtual QCoro::Task<Json> fetchReceivedInvoiceFile(QString format, QString invoiceId) = 0;
    // The changes in flight of the repository's space (the session's ledger for a repository made
    // from the session): they outlive every page.
    virtual std::shared_ptr<backend::ChangeLedger> changes() const = 0;

    // Red invoices and the tax-bureau login. Every call raises the client's errors; a provider
    // answer that reports failure is a result with success false. The account calls give none
    // without a call when a required input is blank; fiscoraAccountId is sent only above 0.
    virtual QCoro::Task<QList<RedConfirmationRecord>> fetchRedConfirmations() = 0;
    virtual QCoro::Task<> fetchAfterSalesPage(QString keyword) = 0;
    // POST /invoice/provider/invoke/<operation>; a successful 2.10, 2.30 or 2.37 drops the cached
    // issuing statistics. An operation that changes something names it in change (a lookup or a
    // download names nothing and goes as a read).
    virtual QCoro::Task<ProviderInvokeResult> invokeInvoiceProvider(QString operation, Json payload, QString taxpayerNum,
                                                                    std::optional<backend::ChangeRequest> change = std::nullopt) = 0;
    // Entered in the ledger under redFlushKey of the source serial number and the blue invoice's
    // other keys (blueInvoiceRedKeys).
    virtual QCoro::Task<> submitAfterSale(AfterSaleRequest request, QStringList blueInvoiceKeys, const QObject *owner = nullptr) = 0;
    virtual QCoro::Task<std::optional<AuthQrCode>> requestAccountAuthQr(QString taxpayerNum, QString account, QString authType,
                                                                        std::optional<qint64> fiscoraAccountId) = 0;
    virtual QCoro::Task<std::optional<AuthQrCode>> fetchAccountAuthQrStatus(QString taxpayerNum, QString account, QString authId,
                                                                            std::optional<qint64> fiscoraAccountId) = 0;
    virtual QCoro::Task<std::optional<LoginQrCode>> requestAccountLoginQr(QString taxpayerNum, QString account,
                                                                          std::optional<qint64> fiscoraAccountId) = 0;
    virtual QCoro::Task<std::optional<LoginQrCode>> submitAccountLoginQr(QString taxpayerNum, QString account, QString taskId,
                                                                         std::optional<qint64> fiscoraAccountId) = 0;
    virtual QCoro::Task<std::optional<TaxBureauLoginStatus>> fetchAccountAuthStatus(QString taxpayerNum, QString accountNo,
                                                                                   std::optional<qint64> fiscoraAccountId) = 0;
    virtual QCoro::Task<ProviderInvokeResult> requestAccountSmsCode(QString taxpayerNum, QString accountNo, QString mobile,
                                                                   std::optional<qint64> fiscoraAccountId) = 0;
    virtual QCoro::Task<ProviderInvokeResult> submitAccountSmsLogin(QString taxpayerNum, QString accountNo, QString smsCode,
                                                                   std::optional<qint64> fiscoraAccountId) = 0;
};

using InvoiceRepositoryPtr = std::shared_ptr<InvoiceRepository>;

// Over the store's current connection (blank token or tenant left out), with the store's ledger;
// a store without a base URL still gives a repository, whose calls fail as the client does.
InvoiceRepositoryPtr createInvoiceRepository(const backend::SessionStore &store);
// The same for a page handed a business session.
InvoiceRepositoryPtr invoiceRepositoryForScreen(const business::BusinessSession &session);

// Refreshes the signed-in session through GET /auth/bootstrap on a one-off client, closed in every
// outcome. Fails with "当前未登录" without a user or token.
QCoro::Task<backend::LoginResult> refreshSessionViaBootstrap(std::shared_ptr<backend::SessionStore> store);

}  // namespace kestrin::finance
