// The quick red invoice's form once a blue invoice is chosen: "返回重选" and "提交", the chosen
// invoice ("已选发票"), the red issue settings and the red lines.
#pragma once

class QWidget;

namespace kestrin::finance {

class RedInvoicePageState;

// A widget that follows the state by itself (it is kept across state changes, so typing is never
// cut off by a redraw). While the lines load it shows a loading view in place of settings and lines.
QWidget *buildRedInvoiceForm(RedInvoicePageState *state, QWidget *parent);

}  // namespace kestrin::finance
