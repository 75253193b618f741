// The invoice repository over the backend. Each operation holds the client for its whole run.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/held_write_check.h"
#include "app/finance/invoice/invoice_repository.h"

namespace kestrin::finance {

// Where a bind of an application to its sales order or project shows once made: the source's
// apply tasks, one of which names the application (and the task sent, when one was).
business::StoredDocumentReads invoiceBindReads(const QString &sourceType, const QString &sourceId);

// GET /invoice/config/subject (enable=true): the subjects in the reply's order.
QCoro::Task<QList<TaxpayerSubject>> requestTaxpayerSubjects(backend::ApiClientPtr client);

// Implements the invoice repository on one ApiClient. The asynchronous operations take their
// strings, filters and drafts by value because a coroutine can outlast the caller's arguments; a
// reference to a temporary would dangle after the first suspension. The owner pointer is the
// exception: it is a plain pointer, and holding it does not keep the object alive.
class HttpInvoiceRepository : public InvoiceRepository
{
public:
    // Explicit, so that a client pointer is not silently turned into a repository.
    explicit HttpInvoiceRepository(backend::ApiClientPtr client);

    // A reference to the member, valid only as long as this repository; copy the pointer to keep
    // the client longer.
    const backend::ApiClientPtr &client() const { return m_client; }
    // Tenant id "|" token of the client; the statistics cache keys begin with it.
    QString issuingStatsCacheScope() const;

    // The cached figures are kept apart by issuingStatsCacheScope(): tenant 7 with token abc gives
    // keys that begin with "7|abc", so another tenant or a new token does not meet the old
    // entries.
    QCoro::Task<IssuingStats> fetchIssuingStats() override;
    void invalidateIssuingStats() override;
    // Default arguments follow the static type of the call. A call through InvoiceRepositoryPtr
    // uses the defaults of the base declaration, so the two sets must be kept equal.
    QCoro::Task<SellerAccountPage> fetchSellerAccounts(bool authNeedAction, QString keyword = {}, int pageSize = 20) override;
    QCoro::Task<ApplyTaskPage> fetchInvoiceApplyTasks(QString businessStatus, int pageSize) override;
    QCoro::Task<IssuedResultPage> fetchIssuedResults(IssuedResultQuery query) override;

    // Can come back empty, so test the optional before reading the result.
    QCoro::Task<std::optional<IssuedInvoiceResult>> fetchIssuedResult(QString serialNo) override;
    QCoro::Task<QList<InvoiceFile>> fetchInvoiceFiles(QString serialNo) override;
    // Gives a whole result where fetchInvoiceFiles() gives only the list of files, and it too can
    // be empty.
    QCoro::Task<std::optional<IssuedInvoiceResult>> syncInvoiceFiles(QString serialNo) override;
    QCoro::Task<MailDelivery> fetchMailDelivery(QString serialNo) override;
    // Answers with the same record as fetchMailDelivery(), so one display serves both. A status
    // read started before the send can still finish after it; InvoiceDeliveryState numbers its
    // reads to keep the older answer from replacing the newer.
    QCoro::Task<MailDelivery> sendInvoiceMail(QString serialNo, QString address, const QObject *owner = nullptr) override;

    QCoro::Task<QList<TaxpayerSubject>> fetchTaxpayerSubjects() override;
    QCoro::Task<QList<TaxClassificationRecord>> fetchTaxCatalog(QString taxpayerNum) override;
    QCoro::Task<QList<GoodsTemplate>> fetchAvailableTemplates(QString taxpayerNum, int kindCode, QString sceneApiNo) override;
    QCoro::Task<QList<SellerShop>> fetchSellerShops(QString taxpayerNum) override;
    QCoro::Task<QList<SellerTaxAccount>> fetchIssuingAccounts(QString taxpayerNum) override;
    QCoro::Task<std::optional<InvoiceApplicationDetail>> fetchInvoiceApplicationDetail(qint64 applicationId) override;

    // Fetched by a call of its own, apart from postInvoiceRequest(). The ledger key of an issue is
    // built from the request's serial, see invoiceRequestKey().
    QCoro::Task<QString> fetchInvoiceRequestSerialNo() override;
    QCoro::Task<IssueRequestOutcome> postInvoiceRequest(IssueRequestDraft draft) override;
    // The id it yields is what bindApplicationToSource() needs; an empty optional leaves nothing
    // to bind.
    QCoro::Task<std::optional<qint64>> createInvoiceApplication(IssueApplicationDraft draft) override;
    // Works from a ledger key instead of a draft, and like createInvoiceApplication() yields an
    // optional application id.
    QCoro::Task<std::optional<qint64>> checkHeldApplication(QString key) override;
    // A separate step from creating the application, so an application can exist without being
    // bound. invoiceBindReads() names the reads in which a finished bind shows.
    QCoro::Task<bool> bindApplicationToSource(qint64 applicationId, InvoiceIssuePrefill prefill) override;

    QCoro::Task<std::optional<InvoiceRequestRecord>> fetchInvoiceRequest(QString serialNo) override;

    QCoro::Task<ReceivedInvoiceSummary> fetchReceivedInvoiceSummary(ReceivedInvoiceFilter filter) override;
    QCoro::Task<ReceivedInvoicePageResult> fetchReceivedInvoicePage(ReceivedInvoiceFilter filter, int pageIndex) override;
    QCoro::Task<ProviderInvokeResult> submitDeductionSelection(QString taxpayerNum, QStringList invoiceIds,
                                                               const QObject *owner = nullptr) override;
    // Asks by request id for the outcome of a selection, so that id must be kept after the submit,
    // together with the taxpayer number.
    QCoro::Task<ProviderInvokeResult> fetchDeductionSelectResult(QString taxpayerNum, QString requestId) override;
    QCoro::Task<ProviderInvokeResult> syncCertificationStatus(QString taxpayerNum, QDateTime startDate, QDateTime endDate) override;
    QCoro::Task<ReceivedInvoiceSyncResult> startReceivedInvoiceSync(std::optional<QDate> day, std::optional<QDate> month,
                                                                    QString syncMode, QString taxpayerNum,
                                                                    const QObject *owner = nullptr) override;
    QCoro::Task<ReceivedInvoiceSyncResult> refreshReceivedInvoiceSync(QString syncLogId) override;
    QCoro::Task<ReceivedInvoiceSyncLogPage> fetchReceivedInvoiceSyncLogs(QString taxpayerNum, int pageIndex) override;
    QCoro::Task<ProviderInvokeResult> fetchDeductionStatistics(QString taxpayerNum) override;
    QCoro::Task<ProviderInvokeResult> submitDeductionStatisticsAction(QString action, QString taxpayerNum,
                                                                      const QObject *owner = nullptr) override;
    QCoro::Task<Json> fetchReceivedInvoiceFile(QString format, QString invoiceId) override;
    // Hands out the client's own ledger, so repositories over the same client share one and a
    // change sent from one page is found held on another. The client must not be null here.
    std::shared_ptr<backend::ChangeLedger> changes() const override { return m_client->changes(); }

    QCoro::Task<QList<RedConfirmationRecord>> fetchRedConfirmations() override;
    // Completes without a value: the caller gets no rows back from it.
    QCoro::Task<> fetchAfterSalesPage(QString keyword) override;
    QCoro::Task<ProviderInvokeResult> invokeInvoiceProvider(QString operation, Json payload, QString taxpayerNum,
                                                            std::optional<backend::ChangeRequest> change = std::nullopt) override;
    // The keys are those blueInvoiceRedKeys() builds, up to two for one invoice, under which an
    // application and a quick flush of the same invoice meet. The task carries no value, so a
    // failure can reach the caller only as an exception.
    QCoro::Task<> submitAfterSale(AfterSaleRequest request, QStringList blueInvoiceKeys, const QObject *owner = nullptr) override;
    QCoro::Task<std::optional<AuthQrCode>> requestAccountAuthQr(QString taxpayerNum, QString account, QString authType,
                                                                std::optional<qint64> fiscoraAccountId) override;
    // Takes the authId of the code being followed and answers with the same type as
    // requestAccountAuthQr(). The login pair below works the same way with a taskId.
    QCoro::Task<std::optional<AuthQrCode>> fetchAccountAuthQrStatus(QString taxpayerNum, QString account, QString authId,
                                                                    std::optional<qint64> fiscoraAccountId) override;
    QCoro::Task<std::optional<LoginQrCode>> requestAccountLoginQr(QString taxpayerNum, QString account,
                                                                  std::optional<qint64> fiscoraAccountId) override;
    QCoro::Task<std::optional<LoginQrCode>> submitAccountLoginQr(QString taxpayerNum, QString account, QString taskId,
                                                                 std::optional<qint64> fiscoraAccountId) override;
    QCoro::Task<std::optional<TaxBureauLoginStatus>> fetchAccountAuthStatus(QString taxpayerNum, QString accountNo,
                                                                           std::optional<qint64> fiscoraAccountId) override;
    QCoro::Task<ProviderInvokeResult> requestAccountSmsCode(QString taxpayerNum, QString accountNo, QString mobile,
                                                           std::optional<qint64> fiscoraAccountId) override;
    // Second step after requestAccountSmsCode(): the mobile number is not given again, so both
    // calls must name the same taxpayer and account.
    QCoro::Task<ProviderInvokeResult> submitAccountSmsLogin(QString taxpayerNum, QString accountNo, QString smsCode,
                                                           std::optional<qint64> fiscoraAccountId) override;

private:
    // The only data member. The statistics cache is therefore not part of the object and does not
    // end with it.
    backend::ApiClientPtr m_client;
};

}  // namespace kestrin::finance
