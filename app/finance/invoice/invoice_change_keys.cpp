/*
 * Builds the ledger keys of the invoice changes, each from a fixed kind and a trimmed subject, and
 * settles entries by kind. Two pages find each other's change only if both arrive at the same
 * string, so keys should be made here and not put together elsewhere.
 */
#include "app/finance/invoice/invoice_change_keys.h"

#include "app/business/collaboration/collaboration_rows.h"

namespace kestrin::finance {

using backend::changeKey;

QString deductionKey(const QString &invoiceId) { return changeKey(u"deduction", invoiceId.trimmed()); }

QString deductionStatisticsKey(const QString &taxpayerNum) { return changeKey(u"deduction-statistics", taxpayerNum.trimmed()); }

QString receivedSyncKey(const QString &taxpayerNum) { return changeKey(u"received-sync", taxpayerNum.trimmed()); }

QString redConfirmationKey(const QString &subject) { return changeKey(u"red-confirmation", subject.trimmed()); }

QString redApplicationKey(const QString &serialNo) { return changeKey(u"red-application", serialNo.trimmed()); }

QString redFlushKey(const QString &blueInvoice) { return changeKey(u"red-flush", blueInvoice.trimmed()); }

QStringList blueInvoiceRedKeys(const QString &invoiceCode, const QString &invoiceNo, const QString &allEleInvNo)
{
    // With code "044", number "12" and a blank 数电 number, the only key is for "044/12"; with all
    // three set there are two. A code without a number, or the reverse, adds none.
    QStringList keys;
    if (!allEleInvNo.trimmed().isEmpty())
        keys.append(changeKey(u"red-of-blue", allEleInvNo.trimmed()));
    if (!invoiceCode.trimmed().isEmpty() && !invoiceNo.trimmed().isEmpty())
        keys.append(changeKey(u"red-of-blue", invoiceCode.trimmed() + QLatin1Char('/') + invoiceNo.trimmed()));
    return keys;
}

QString invoiceRequestKey(const QString &serialNo) { return changeKey(u"invoice-request", serialNo.trimmed()); }

std::optional<QString> issueSourceKey(const business::InvoiceIssuePrefill &prefill)
{
    // One spelling with the collaboration rows that show the issue held.
    return business::invoiceIssueSourceKey(prefill);
}

QString invoiceApplicationKey(const IssueApplicationDraft &draft)
{
    // A trade id wins over the number, and the buyer is used only when both are missing: id 42
    // gives "invoice-application:42".
    const QString trade = draft.tradeId ? QString::number(*draft.tradeId) : draft.tradeNo.trimmed();
    return backend::changeKey(u"invoice-application", trade.isEmpty() ? draft.buyerName.trimmed() : trade);
}

QString taxBureauLoginKey(const QString &taxpayerNum, const QString &account)
{
    return changeKey(u"tax-bureau-login", taxpayerNum.trimmed() + QLatin1Char('/') + account.trimmed());
}

void settleWithPrefix(backend::ChangeLedger &ledger, QStringView prefix, quint64 begunAt)
{
    // An entry may also carry keys of other kinds, which are passed over. The inner loop stops at
    // the first key that settles; if none does, the entry stays as it is.
    for (const backend::ChangeEntry &entry : ledger.entriesWithPrefix(prefix))
        for (const QString &key : entry.keys)
            if (key.startsWith(prefix) && ledger.settle(key, begunAt))
                break;
}

}  // namespace kestrin::finance
