// The rules of a red-letter confirmation application: the preset tax codes of its line editor, the
// preset and default lines, the recalculation of an edited line, the checks before the tax-bureau
// check (2.36) and the application (2.38), and their payloads.
#pragma once

#include "app/finance/invoice/invoice_records.h"
#include "app/finance/invoice/invoice_item_rows.h"

#include <optional>

namespace kestrin::finance {

// The seven fields that name the blue invoice of an application, as typed.
struct ConfirmationApplicationFields
{
    QString taxpayerNum;  // 税号
    QString serialNo;     // 申请流水号
    QString invoiceCode;
    QString invoiceNo;
    QString allEleInvNo;  // 数电发票号码
    QString blueDate;     // 蓝票日期, yyyyMMdd
    QString account;      // 开票账号
    bool operator==(const ConfirmationApplicationFields &) const = default;
};

struct ApplicationTaxCodePreset
{
    QString code;
    QString category;
    QString rate;
    QString goodsName;
    QString unit;
};

// The line editor's tax codes in their order; the first one makes the line of "新增明细".
const QList<ApplicationTaxCodePreset> &applicationTaxCodePresets();
std::optional<ApplicationTaxCodePreset> applicationTaxCodePreset(const QString &code);

// The line "新增明细" adds: the first preset, quantity "-1.00", no amount.
InvoiceItemRow applicationPresetLine();
// Every field empty, tax-inclusive: what the only line becomes when it is deleted.
InvoiceItemRow blankApplicationLine();
// The line of a fresh application for a blue invoice: its whole total, negative, recalculated.
InvoiceItemRow defaultApplicationLine(const Quantity &blueTotal);

// The line after an edit: the amount to two decimals and the unit price from it (a blank quantity
// counts as -1), or the amount from quantity × unit price when it is missing; then the tax from the
// rate and the tax flag. Values out of range leave the field they would have made as it was.
InvoiceItemRow recalculateApplicationItemRow(InvoiceItemRow row);
// The line with the tax code chosen (blank for none); a preset's code also brings its unit and rate,
// and its goods name when the line has none.
InvoiceItemRow withApplicationTaxCode(InvoiceItemRow row, const QString &code);
// True when the goods name, tax code, amount or rate is blank.
bool isApplicationRowIncomplete(const InvoiceItemRow &row);

// Blank fields take the blue invoice's values (the date as its first eight digits, the serial a new
// one); fields with text keep it.
ConfirmationApplicationFields prefilledApplicationFields(ConfirmationApplicationFields fields, const IssuedInvoiceResult &blue);

// The notice that stops the tax-bureau check, or none.
std::optional<QString> applicationLookupProblem(const ConfirmationApplicationFields &fields);
// The notice that stops the application, or none.
std::optional<QString> applicationSubmitProblem(const ConfirmationApplicationFields &fields, const InvoiceItemRows &rows);

// 2.36: taxpayerNum, applySource "0", then the blue invoice's numbers, date and account when filled.
Json applicationLookupPayload(const ConfirmationApplicationFields &fields);
// 2.38 with the lines of applicationItemList; invoiceKind only when given and not 0.
Json confirmationApplicationPayload(const ConfirmationApplicationFields &fields, const QString &redReason,
                                    std::optional<qint64> invoiceKind, const InvoiceItemRows &rows);

}  // namespace kestrin::finance
