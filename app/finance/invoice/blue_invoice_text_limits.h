// How long each text of the blue-invoice form may be, and what the form calls it when it refuses
// one: the e-invoice's remark box holds kInvoiceRemarkTextMax characters, every other text
// kFinanceLineTextMax. A submission is refused at the first text beyond its limit.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/finance/invoice/invoice_item_rows.h"

#include <QString>

namespace kestrin::finance {

QString invoiceFormTextLabel(InvoiceFormText field);
int invoiceFormTextMaxLength(InvoiceFormText field);

// The goods lines' texts ("项目名称", "规格型号", "单位"), all of kFinanceLineTextMax.
struct InvoiceItemText
{
    QString InvoiceItemRow::*member;
    const char *label;
};
inline constexpr InvoiceItemText kInvoiceItemTexts[] = {
    {&InvoiceItemRow::goodsName, "项目名称"}, {&InvoiceItemRow::variant, "规格型号"}, {&InvoiceItemRow::unit, "单位"}};

// "购买方名称：最多 100 个字，已输入 103 个字" or "第 2 行项目名称：…" for the first text beyond its
// limit; empty when every one is within.
QString firstOverlongInvoiceText(const BlueInvoiceFormState &form, const InvoiceItemRows &rows);

}  // namespace kestrin::finance
