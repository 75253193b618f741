/*
 * Names each text of the form, gives its length limit and finds the first one that is too long.
 * firstOverlongInvoiceText() ties the parts together: it goes through the form's texts, then the
 * goods lines, and puts the label in front of the wording from ui::textLengthProblem(). It changes
 * nothing, and its empty result is what lets a submission go on.
 */
#include "app/finance/invoice/blue_invoice_text_limits.h"

#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/text_length_limit.h"

namespace kestrin::finance {

// The switch has no default, so a compiler that warns about unhandled enumerators points out a new
// field without a label. A value outside the enum gives an empty label.
QString invoiceFormTextLabel(InvoiceFormText field)
{
    switch (field) {
    case InvoiceFormText::buyerName: return QStringLiteral("购买方名称");
    case InvoiceFormText::buyerTaxpayerNum: return QStringLiteral("购方税号");
    case InvoiceFormText::takerEmail: return QStringLiteral("收票邮箱");
    case InvoiceFormText::takerTel: return QStringLiteral("收票手机号");
    case InvoiceFormText::buyerAddress: return QStringLiteral("购买方地址");
    case InvoiceFormText::buyerPhone: return QStringLiteral("购买方电话");
    case InvoiceFormText::buyerBankName: return QStringLiteral("购方开户银行");
    case InvoiceFormText::buyerBankAccount: return QStringLiteral("购方银行账号");
    case InvoiceFormText::tradeNo: return QStringLiteral("业务单号");
    case InvoiceFormText::remark: return QStringLiteral("备注");
    case InvoiceFormText::qrcodeNo: return QStringLiteral("二维码编号");
    case InvoiceFormText::payee: return QStringLiteral("收款人");
    case InvoiceFormText::reviewer: return QStringLiteral("复核人");
    case InvoiceFormText::transactionNo: return QStringLiteral("交易单号");
    case InvoiceFormText::handlerName: return QStringLiteral("经办人姓名");
    case InvoiceFormText::handlerCountry: return QStringLiteral("国籍（地区）");
    case InvoiceFormText::certType: return QStringLiteral("证件类型");
    case InvoiceFormText::certNo: return QStringLiteral("证件号码");
    case InvoiceFormText::naturalTaxNo: return QStringLiteral("自然人纳税人识别号");
    }
    return QString();
}

int invoiceFormTextMaxLength(InvoiceFormText field)
{
    // Besides the remark, the e-mail address has a limit of its own.
    if (field == InvoiceFormText::remark)
        return kInvoiceRemarkTextMax;
    return field == InvoiceFormText::takerEmail ? kEmailAddressTextMax : kFinanceLineTextMax;
}

QString firstOverlongInvoiceText(const BlueInvoiceFormState &form, const InvoiceItemRows &rows)
{
    // The cast relies on the enumerators running without a gap from 0 to kInvoiceFormTextCount -
    // 1.
    for (int i = 0; i < kInvoiceFormTextCount; ++i) {
        const auto field = InvoiceFormText(i);
        if (const QString problem = ui::textLengthProblem(form.text(field), invoiceFormTextMaxLength(field)); !problem.isEmpty())
            return invoiceFormTextLabel(field) + QStringLiteral("：") + problem;
    }
    // Rows are counted from 1 in the message: index 1 reads "第 2 行". The number fits the screen
    // only if the caller passes the form's full list, as runSubmissionChecks() does.
    for (qsizetype row = 0; row < rows.size(); ++row)
        for (const InvoiceItemText &text : kInvoiceItemTexts)
            if (const QString problem = ui::textLengthProblem(rows[row].*text.member, kFinanceLineTextMax); !problem.isEmpty())
                return QStringLiteral("第 %1 行").arg(row + 1) + QString::fromUtf8(text.label) + QStringLiteral("：") + problem;
    return QString();
}

}  // namespace kestrin::finance
