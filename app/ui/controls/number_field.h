// The one field a person types a figure into, on every form: a line edit bound to a kind of
// number (amount, quantity, unit price, rate, count, integer) and a sign rule. It reads its text
// with the shared typed rule as it is typed and, when the text does not read, marks itself with
// the rule's message (a red frame over its border, the message as its tooltip and accessible
// description, and through markChanged for forms that show messages under their fields). Blank text is no mark: whether a figure is required is
// the form's rule. A request takes value(), never text().
#pragma once

#include "app/ui/format/typed_number.h"

#include <QLineEdit>

#include <optional>

namespace kestrin::ui {

class NumberField : public QLineEdit {
    Q_OBJECT

public:
    explicit NumberField(NumberKind kind, QWidget *parent = nullptr);
    NumberField(NumberKind kind, const QString &text, QWidget *parent = nullptr);

    NumberKind kind() const { return m_kind; }
    NumberSign sign() const { return m_sign; }
    void setSign(NumberSign sign);
    // What the form calls the field when it names a marked one ("单价", "住宿天数").
    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }

    // What the text reads as now (also right after a setText with signals blocked).
    NumberFieldReading reading() const { return readNumberField(text(), m_kind, m_sign); }
    // The figure the text reads as; none when blank or marked.
    std::optional<Quantity> value() const { return reading().value; }
    bool isBlank() const;
    bool isMarked() const { return !problemText().isEmpty(); }
    // The rule's message for the text; empty when it reads or is blank.
    QString problemText() const { return reading().problem; }

Q_SIGNALS:
    void markChanged(const QString &problem);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void readText();

    NumberKind m_kind;
    NumberSign m_sign = NumberSign::any;
    QString m_label;
    QString m_shownProblem;  // the mark last told through markChanged
};

// The first marked number field inside `form` in focus order, or null.
NumberField *firstMarkedNumberField(const QWidget *form);
// When a number field inside `form` is marked: focuses the first and returns its label and message
// ("单价：单价最多保留八位小数"); empty when none is, and the form may be sent.
QString focusFirstMarkedNumberField(const QWidget *form);

}  // namespace kestrin::ui
