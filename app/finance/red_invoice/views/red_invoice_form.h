// The quick red invoice's form once a blue invoice is chosen: the chosen invoice, the red issue
// settings, the red lines and the submission.
#pragma once

class QWidget;

namespace kestrin::finance {

class RedInvoicePageState;

// A widget that follows the state by itself (it is kept across state changes, so typing is never
// cut off by a redraw).
QWidget *buildRedInvoiceForm(RedInvoicePageState *state, QWidget *parent);

}  // namespace kestrin::finance
