// A text box that stops at a length, as QLineEdit::setMaxLength does for one line: typed or pasted
// text beyond it is cut off, the caret at the end.
#pragma once

class QPlainTextEdit;

namespace kestrin::ui {

void capPlainTextLength(QPlainTextEdit *edit, int maxLength);

}  // namespace kestrin::ui
