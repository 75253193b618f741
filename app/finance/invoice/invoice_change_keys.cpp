#include "app/finance/invoice/invoice_change_keys.h"

namespace kestrin::finance {

using backend::changeKey;

QString deductionKey(const QString &invoiceId) { return changeKey(u"deduction", invoiceId.trimmed()); }

QString deductionStatisticsKey(const QString &taxpayerNum) { return changeKey(u"deduction-statistics", taxpayerNum.trimmed()); }

QString receivedSyncKey(const QString &taxpayerNum) { return changeKey(u"received-sync", taxpayerNum.trimmed()); }

QString redConfirmationKey(const QString &subject) { return changeKey(u"red-confirmation", subject.trimmed()); }

QString redApplicationKey(const QString &serialNo) { return changeKey(u"red-application", serialNo.trimmed()); }

QString redFlushKey(const QString &blueInvoice) { return changeKey(u"red-flush", blueInvoice.trimmed()); }

QString invoiceRequestKey(const QString &serialNo) { return changeKey(u"invoice-request", serialNo.trimmed()); }

std::optional<QString> issueSourceKey(const business::InvoiceIssuePrefill &prefill)
{
    if (prefill.taskId && *prefill.taskId > 0)
        return changeKey(u"invoice-source", QStringLiteral("task-") + QString::number(*prefill.taskId));
    if (prefill.invoiceApplyId && *prefill.invoiceApplyId > 0)
        return changeKey(u"invoice-source", QStringLiteral("application-") + QString::number(*prefill.invoiceApplyId));
    const QString type = prefill.sourceType.value_or(QString()).trimmed();
    const QString id = prefill.sourceId.value_or(QString()).trimmed();
    if (!id.isEmpty())
        return changeKey(u"invoice-source", type + QLatin1Char('-') + id);
    return std::nullopt;
}

QString invoiceApplicationKey(const IssueApplicationDraft &draft)
{
    const QString trade = draft.tradeId ? QString::number(*draft.tradeId) : draft.tradeNo.trimmed();
    return backend::changeKey(u"invoice-application", trade.isEmpty() ? draft.buyerName.trimmed() : trade);
}

QString taxBureauLoginKey(const QString &taxpayerNum, const QString &account)
{
    return changeKey(u"tax-bureau-login", taxpayerNum.trimmed() + QLatin1Char('/') + account.trimmed());
}

void settleWithPrefix(backend::ChangeLedger &ledger, QStringView prefix, quint64 begunAt)
{
    for (const backend::ChangeEntry &entry : ledger.entriesWithPrefix(prefix))
        for (const QString &key : entry.keys)
            if (key.startsWith(prefix) && ledger.settle(key, begunAt))
                break;
}

}  // namespace kestrin::finance
