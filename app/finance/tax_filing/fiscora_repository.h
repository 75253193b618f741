// Every call of the tax-service platform after the entry: each runs through withFiscoraSession on
// the shared client and reads its reply into the records. Ids taken from replies go into a path as
// one percent-encoded segment each.
#pragma once

#include "app/finance/tax_filing/filing_records.h"
#include "app/finance/tax_filing/fiscora_client.h"
#include "app/finance/tax_filing/tax_account_records.h"
#include "app/finance/tax_filing/tax_login_records.h"

#include <QStringList>

namespace kestrin::finance::tax_filing {

// The value as one path segment: percent-encoded; a segment of dots only is refused
// (ArgumentError), since the address resolution would climb with it.
QString fiscoraPathSegment(const QString &value);

// The keys of the platform's changes in the space's change ledger:
//   "filing-task:<task id>"                  a declaration or a payment of the task
//   "filing-task-data:<task id>"             the task's 取数
//   "filing-period:<subject>/<period>"       同步清册 of a month
//   "tax-account-default:<subject>"          the default tax account
//   "tax-login:<subject>/<account id>"       an SMS login step
//   "iit-account:<subject>", "social-security-account:<subject>"  an account's verification
// Each change names the object waiting for its outcome (owner); when that has gone, the window is told.
QString filingTaskKey(const QString &taskId);
QString filingTaskDataKey(const QString &taskId);
QString filingPeriodKey(const QString &subjectId, const QString &period);
// Settled by the login overview read (fetchTaxLoginOverview) begun after its answer was lost.
QString taxLoginKey(const QString &subjectId, qint64 accountId);

// Filing tasks, access, refresh jobs.
QCoro::Task<QList<FilingTask>> fetchFilingTasks(FiscoraClientPtr client, QString subjectId, QString period);
QCoro::Task<std::optional<FilingRefreshJob>> fetchLatestRefreshJob(FiscoraClientPtr client, QString subjectId,
                                                                    QString period);
QCoro::Task<FilingBusinessAccess> fetchBusinessAccess(FiscoraClientPtr client, QString subjectId, QString period);
QCoro::Task<FilingRefreshJob> fetchRefreshJob(FiscoraClientPtr client, QString jobId);
QCoro::Task<FilingRefreshJob> requestPeriodRefresh(FiscoraClientPtr client, QString subjectId, QString period,
                                                  const QObject *owner = nullptr);

// Declarations and records.
QCoro::Task<FilingBatch> submitDirectDeclare(FiscoraClientPtr client, QStringList taskIds, bool declarationDataConfirmed,
                                             const QObject *owner = nullptr);
QCoro::Task<QList<FilingRecord>> fetchFilingRecords(FiscoraClientPtr client, QString subjectId, QString submissionMonth);

// Payments.
QCoro::Task<PaymentStart> postPaymentStart(FiscoraClientPtr client, QString taskId, QString agreementNo,
                                           const QObject *owner = nullptr);
QCoro::Task<PaymentProgress> fetchPaymentProgress(FiscoraClientPtr client, QString paymentBatchNo);

// Task initialisation and declaration data.
QCoro::Task<FilingRefreshJob> startTaskInitialization(FiscoraClientPtr client, QString taskId, const QObject *owner = nullptr);
QCoro::Task<FilingRefreshJob> fetchInitializationJob(FiscoraClientPtr client, QString jobId);
QCoro::Task<DeclarationSnapshot> fetchDeclarationSnapshot(FiscoraClientPtr client, QString taskId);

// The enterprise tax login.
QCoro::Task<TaxLoginOverview> fetchTaxLoginOverview(FiscoraClientPtr client, QString subjectId);
QCoro::Task<std::optional<qint64>> fetchDefaultTaxAccountId(FiscoraClientPtr client, QString subjectId);
QCoro::Task<> setDefaultTaxAccount(FiscoraClientPtr client, QString subjectId, qint64 accountId,
                                   const QObject *owner = nullptr);
QCoro::Task<TaxLoginCheckResult> checkSubjectLoginStatus(FiscoraClientPtr client, QString subjectId);
QCoro::Task<TaxLoginCheckResult> checkTaxLoginCache(FiscoraClientPtr client, QString subjectId, qint64 accountId);
QCoro::Task<LoginQrCode> requestLoginQrCode(FiscoraClientPtr client, QString subjectId, qint64 accountId);
QCoro::Task<TaxLoginStepResult> fetchQrLoginStatus(FiscoraClientPtr client, QString subjectId, qint64 accountId);
QCoro::Task<TaxLoginStepResult> sendLoginSmsCode(FiscoraClientPtr client, QString subjectId, qint64 accountId,
                                                 const QObject *owner = nullptr);
QCoro::Task<TaxLoginStepResult> submitLoginSmsCode(FiscoraClientPtr client, QString subjectId, qint64 accountId,
                                                   QString smsCode, const QObject *owner = nullptr);

// The individual income tax and social-security accounts.
QCoro::Task<IitAccount> fetchIitAccount(FiscoraClientPtr client, QString subjectId);
QCoro::Task<IitRegistrationResult> queryIitRegistrations(FiscoraClientPtr client, QString subjectId);
QCoro::Task<> verifyIitAccount(FiscoraClientPtr client, QString subjectId, Json body, const QObject *owner = nullptr);
QCoro::Task<SocialSecurityAccount> fetchSocialSecurityAccount(FiscoraClientPtr client, QString subjectId);
QCoro::Task<SocialSecurityRegistrationResult> querySocialSecurityRegistrations(FiscoraClientPtr client, QString subjectId,
                                                                               QString unitNo);
QCoro::Task<> verifySocialSecurityAccount(FiscoraClientPtr client, QString subjectId, Json body,
                                          const QObject *owner = nullptr);

}  // namespace kestrin::finance::tax_filing
