// What the sheets of a viewed confirmation (2.29) and of the confirmations downloaded from the tax
// bureau (2.33) show, read from the operation's reply: the label/value lines, the blue invoice
// numbers, the status of a returned confirmation with its colour, and the prepared download.
#pragma once

#include "app/finance/red_invoice/red_confirmation_records.h"

#include <QColor>
#include <QList>

#include <initializer_list>

namespace kestrin::finance {

// The trimmed text of the first key whose value is non-blank after trimming, else the fallback;
// a missing key or a null value counts as blank.
QString firstFilledField(const Json &map, std::initializer_list<const char *> keys, const QString &fallback);

struct ResultInfoLine
{
    QString label;
    QString value;

    bool operator==(const ResultInfoLine &) const = default;
};

// "成功" (green) when the operation succeeded, else "未完成" (red).
QString providerOutcomeText(bool success);
QColor providerOutcomeColor(bool success);

// blueAllEleInvNo, else blueInvoiceCode/invoiceCode and blueInvoiceNo/invoiceNo joined by "/"
// (each only when filled), else "-".
QString detailBlueNumber(const Json &data);
// The nine lines of a viewed confirmation: the reply's data first, the record asked for second.
QList<ResultInfoLine> confirmationDetailLines(const RedConfirmationRecord &record, const Json &data);
// The data's itemList entries as maps; none when itemList is no list.
QList<Json> confirmationDetailItems(const Json &data);
QList<ResultInfoLine> confirmationItemLines(const Json &item);

// statusMsg, processState or confirmationStatus, else "-".
QString downloadStatusText(const Json &confirmation);
// Red for 失败, 作废 or 异常 (before anything else), green for 成功, 无需确认 or 已确认, else blue.
QColor downloadStatusColor(const QString &text);
// blueAllEleInvNo, else blueInvoiceCode and blueInvoiceNo joined by "/" (each only when filled), else "-".
QString downloadedBlueNumber(const Json &confirmation);
// The lines of a returned confirmation; "明细条数" only when its itemList has entries.
QList<ResultInfoLine> downloadedConfirmationLines(const Json &confirmation);

struct ConfirmationDownloadResult
{
    QString businessSerialText;  // "-" when the reply names none
    QString fileText;            // "-" when the reply has no file
    QList<Json> confirmations;
};

// From the reply's data: the serial (the data's, else its payload's), the file, and the returned
// confirmations (the non-empty maps of redInfoTableList; without any, the data itself when it
// names a redBillNo).
ConfirmationDownloadResult prepareConfirmationDownload(const Json &data);
// "业务流水号", "结果数量" and, with a file, "结果文件".
QList<ResultInfoLine> confirmationDownloadSummary(const ConfirmationDownloadResult &download);

}  // namespace kestrin::finance
