// The ledger keys of what the invoice screens change, so that every page that could send the same
// change again finds it held, wherever it was sent from:
//   "deduction:<invoice id>"                a received invoice's deduction selection
//   "deduction-statistics:<taxpayer>"       the period's deduction statistics (申请统计 / 统计确认 / 撤销确认)
//   "received-sync:<taxpayer>"              collecting received invoices from the tax bureau
//   "red-confirmation:<bill or serial no>"  a red-letter confirmation (review, withdraw, issue from it)
//   "red-application:<serial>"              applying for a red-letter confirmation
//   "red-flush:<blue invoice>"              the quick red flush of a blue invoice
//   "red-of-blue:<number>"                  any red change of a blue invoice (an application, a quick
//                                           flush), by its 数电 number and by its code/number
//   "invoice-request:<serial>"              issuing a blue invoice
//   "invoice-source:<task, application or source>"  the apply task or record a blue invoice is issued for
//   "invoice-application:<trade>"           creating the application of a record
//   "invoice-bind:<application id>"         binding an application to its record
//   "invoice-mail:<serial>"                 mailing an issued invoice
//   "tax-bureau-login:<taxpayer>/<account>" a tax-bureau login step
#pragma once

#include "app/backend/change_ledger.h"
#include "app/business/collaboration/invoice_issue_prefill.h"
#include "app/finance/invoice/invoice_issue_records.h"

namespace kestrin::finance {

QString deductionKey(const QString &invoiceId);
QString deductionStatisticsKey(const QString &taxpayerNum);
QString receivedSyncKey(const QString &taxpayerNum);
QString redConfirmationKey(const QString &subject);
QString redApplicationKey(const QString &serialNo);
QString redFlushKey(const QString &blueInvoice);
// The keys every red change of one blue invoice is also entered under, whatever else it is keyed
// by, so that an application and a quick flush of the same invoice never both go: one per number
// the invoice is known by (the 数电 number; the code with the number). None when it names neither.
QStringList blueInvoiceRedKeys(const QString &invoiceCode, const QString &invoiceNo, const QString &allEleInvNo);
QString invoiceRequestKey(const QString &serialNo);
// None when the form was opened for no task, application or record.
std::optional<QString> issueSourceKey(const business::InvoiceIssuePrefill &prefill);
QString taxBureauLoginKey(const QString &taxpayerNum, const QString &account);
// The application's record: its trade id, else its trade number, else its buyer.
QString invoiceApplicationKey(const IssueApplicationDraft &draft);

// Settles every entry under the prefix whose answer was lost before begunAt: a read begun then has
// shown what they did.
void settleWithPrefix(backend::ChangeLedger &ledger, QStringView prefix, quint64 begunAt);

}  // namespace kestrin::finance
