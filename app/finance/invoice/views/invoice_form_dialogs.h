// The blue-invoice form's dialogs: the invoice kind, the goods templates (dialog or sheet) and the
// two outcomes of an issue request.
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"

#include <QCoroTask>

class QWidget;

namespace kestrin::finance {

// "选择开票类型": 82 or 81, none for "取消" or a close.
QCoro::Task<std::optional<int>> showInvoiceKindDialog(QWidget *context);
QCoro::Task<std::optional<GoodsTemplate>> showGoodsTemplatePickerDialog(QWidget *context, QList<GoodsTemplate> templates);
QCoro::Task<std::optional<GoodsTemplate>> showGoodsTemplatePickerSheet(QWidget *anchor, QList<GoodsTemplate> templates);
// "开票请求提交成功": true for "继续开票"; not closed by a click outside.
QCoro::Task<bool> showIssueAcceptedDialog(QWidget *context, ProviderInvokeResult result);
// "需要完成身份认证" for code 720007, else "开票未完成".
QString issueNotCompletedTitle(const ProviderInvokeResult &result);
// Titled as above; "我知道了" or a click outside closes it.
QCoro::Task<> showIssueNotCompletedDialog(QWidget *context, ProviderInvokeResult result);

}  // namespace kestrin::finance
