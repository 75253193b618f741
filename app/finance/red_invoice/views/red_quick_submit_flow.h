// "提交" of the quick red invoice: a system invoice goes to the backend as an after-sale request;
// a tax-bureau invoice is turned red through the platform (2.37 with lines, else 2.10) and the
// answer shown in a result sheet over the window.
#pragma once

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace kestrin::finance {

class RedInvoicePageState;

// A second call while one runs sends nothing. The anchor's window holds the result sheet.
QCoro::Task<> submitQuickRedInvoice(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state);

}  // namespace kestrin::finance
