// The spend forms' field kit: a grid of columns by width, a label with its required mark, a text
// input, a read-only value, a drop-down choice and a date. The form pages build these once and
// update them in place, so typing never loses focus or caret.
#pragma once

#include "app/ui/controls/column_grid.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrin::ui {
class DatePickerField;
}

namespace kestrin::finance {

// maxColumns from 650 wide, 2 from 430, else 1; spans set with `setItemSpan`.
int financeGridColumns(int width, int maxColumns);
kestrin::ui::ColumnGrid *newFinanceFieldGrid(int maxColumns, QWidget *parent = nullptr);
// Adds the item covering span columns (0 or less counts as 1).
void addFinanceGridItem(kestrin::ui::ColumnGrid *grid, QWidget *item, int span = 1);

// The label in bold, after a red "* " when required.
class FinanceFieldLabel : public QLabel
{
    Q_OBJECT

public:
    FinanceFieldLabel(const QString &text, bool required, QWidget *parent = nullptr);
    void setRequired(bool required);
    bool required() const { return m_required; }

private:
    QString m_text;
    bool m_required = false;
};

// A one-line text, a figure of the shared number field (amount, quantity, unit price or count), or
// a multi-line text.
enum class FinanceInputKind { text, amount, quantity, unitPrice, count, multiLine };

class FinanceTextField : public QWidget
{
    Q_OBJECT

public:
    // maxLines 1: one-line input; more: a multi-line box that many lines high.
    FinanceTextField(const QString &label, const QString &hint, bool required, int maxLines = 1,
                     std::optional<FinanceInputKind> kind = std::nullopt, QWidget *parent = nullptr);

    QString text() const;
    // Replaces the text only when it differs, so the caret stays where the user left it.
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setRequired(bool required) { m_label->setRequired(required); }
    void setReadOnly(bool readOnly);
    FinanceInputKind kind() const { return m_kind; }
    // The input itself (a QLineEdit, the shared number field for figures, or a QPlainTextEdit).
    QWidget *editor() const;

Q_SIGNALS:
    void edited(const QString &text);

private:
    FinanceFieldLabel *m_label;
    FinanceInputKind m_kind;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_box = nullptr;
    QLabel *m_mark = nullptr;  // a figure's message while it does not read
};

class FinanceReadOnlyField : public QWidget
{
    Q_OBJECT

public:
    FinanceReadOnlyField(const QString &label, const QString &value, bool required, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;

private:
    QLabel *m_value;
};

class FinanceSelectField : public QWidget
{
    Q_OBJECT

public:
    using OptionLabel = std::function<QString(const QString &option)>;

    FinanceSelectField(const QString &label, const QStringList &options, bool required, OptionLabel optionLabel = {},
                       QWidget *parent = nullptr);
    // A value that is no option shows nothing and the hint "请选择" + label.
    void setValue(const QString &value);
    QComboBox *comboBox() const { return m_box; }

Q_SIGNALS:
    // The chosen option itself, never its display text.
    void chosen(const QString &option);

private:
    QStringList m_options;
    QComboBox *m_box;
};

// The label above the shared date box; the picker runs over 2020-01-01 .. 2100-01-01 and starts on
// the value brought into that range.
class FinanceDateField : public QWidget
{
    Q_OBJECT

public:
    FinanceDateField(const QString &label, QDate value, bool required, QWidget *parent = nullptr);
    void setValue(QDate value);
    kestrin::ui::DatePickerField *box() const { return m_box; }

Q_SIGNALS:
    void picked(QDate date);

private:
    kestrin::ui::DatePickerField *m_box;
};

}  // namespace kestrin::finance
