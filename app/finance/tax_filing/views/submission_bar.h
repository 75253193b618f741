// The bar under the workbench while tasks are selected: what is selected, the tax it is expected
// to cost and the one button that submits it.
#pragma once

#include <QFrame>

#include <functional>

namespace kestrin::finance::tax_filing {

struct WorkbenchFigures;

// Key "desktop-tax-filing-submission-bar": "desktop-tax-filing-submission-summary",
// "desktop-tax-filing-submission-expected" (when shown) and the button "desktop-tax-filing-submit".
// Without onSubmit the button cannot be pressed.
QFrame *submissionBar(const WorkbenchFigures &figures, bool submitting, std::function<void()> onSubmit, QWidget *parent = nullptr);

}  // namespace kestrin::finance::tax_filing
