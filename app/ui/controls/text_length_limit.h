// The length limit of a text field whose text is sent: text beyond it is never cut off (a paste
// keeps every character) but marked at the field as it is typed: a red frame over the field's
// border, the message as its tooltip and accessible description. A form's send asks for the
// first marked field it shows and refuses, naming it. Lengths count characters (code points), as
// the server's text columns do.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kestrin::ui {

// The lengths a sent text takes where its server names no other: a one-line text (a name, a
// title, a number) and a remark or description of several lines.
inline constexpr int kLineTextMax = 100;
inline constexpr int kNoteTextMax = 500;

// The characters of text, a pair of UTF-16 surrogates counted once.
qsizetype textCharacterCount(const QString &text);
// "最多 100 个字，已输入 120 个字" when text has more than maxLength characters; else empty.
QString textLengthProblem(const QString &text, int maxLength);

// label names the field in a refusal ("购买方名称"). A second call replaces the limit.
void limitTextLength(QLineEdit *field, int maxLength, const QString &label);
void limitTextLength(QPlainTextEdit *field, int maxLength, const QString &label);
// The message of a limited field's text now; empty when it is within its limit or has none.
QString textLengthProblemOf(const QWidget *field);

// When a limited field that `form` shows holds more than its limit: focuses the first (in focus
// order) and returns its label and message ("备注：最多 200 个字，已输入 230 个字"); empty when
// none does, and the form may be sent.
QString focusFirstOverlongTextField(const QWidget *form);
// The same check for a form's send press: the refusal is shown as a snack over `form`. True when
// the send is refused and must not go on.
bool refuseOverlongTextField(QWidget *form);

}  // namespace kestrin::ui
